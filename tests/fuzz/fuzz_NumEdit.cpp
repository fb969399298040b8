// The numeric edit's text rules: fuzzed key strokes, caret moves and selections on a TNumEdit
// (off-screen), and the parse and format rules on fuzzed numbers. While typing, the text stays
// digits, one leading minus sign at most and at most one decimal separator with no more than
// decimals() places behind it; a formatted number reads back as itself.

#include "FuzzSupport.h"

#include "lookup/NumEdit.h"
#include "platform/format/FormatSettings.h"

#include <QApplication>
#include <QKeyEvent>

#include <cmath>
#include <cstring>

namespace {

// Refusals are counted by nobody: a beep would only slow the run down.
class SilentNumEdit : public TNumEdit
{
public:
    using TNumEdit::TNumEdit;

protected:
    void beep() override {}
};

// Made once for the whole run, and left for the process's end to take.
SilentNumEdit *edit = nullptr;

void press(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(edit, &event);
}

void typeStroke(FuzzedDataProvider &input)
{
    static const char typed[] = "0123456789-,.a +";
    switch (input.ConsumeIntegralInRange<int>(0, 9)) {
    case 0:
        press(Qt::Key_Backspace);
        break;
    case 1:
        press(Qt::Key_Delete);
        break;
    case 2: {
        static const int moves[] = {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right};
        press(moves[input.ConsumeIntegralInRange<int>(0, 3)], {},
              input.ConsumeBool() ? Qt::ShiftModifier : Qt::NoModifier);
        break;
    }
    case 3:
        // Copy and cut; paste is left out, since it inserts whatever the clipboard holds.
        press(input.ConsumeBool() ? Qt::Key_C : Qt::Key_X, {}, Qt::ControlModifier);
        break;
    case 4: {
        const int size = int(edit->text().size());
        const int start = input.ConsumeIntegralInRange<int>(0, size);
        edit->setSelection(start, input.ConsumeIntegralInRange<int>(-start, size - start));
        break;
    }
    default: {
        const char c = typed[input.ConsumeIntegralInRange<size_t>(0, sizeof typed - 2)];
        const int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : int(c);
        press(key, QString(QLatin1Char(c)));
        break;
    }
    }
}

void checkShape(QChar decimal, const QString &before)
{
    const QString text = edit->text();
    const QString detail = before + QLatin1StringView(" -> ") + text
                           + QLatin1StringView(" decimals ") + QString::number(edit->decimals());
    const qsizetype separatorAt = text.indexOf(decimal);
    for (const QChar c : text) {
        fuzz::check((c >= u'0' && c <= u'9') || c == u'-' || c == decimal,
                    "typing: only digits, sign and separator", detail);
    }
    // The sign the edit takes is one minus in front of the number: parseText() reads no other.
    fuzz::check(text.lastIndexOf(u'-') <= 0, "typing: one sign, in front", detail);
    if (separatorAt < 0)
        return;
    fuzz::check(text.indexOf(decimal, separatorAt + 1) < 0, "typing: one separator", detail);
    fuzz::check(text.size() - separatorAt - 1 <= edit->decimals(),
                "typing: no more places than decimals()", detail);
}

void checkTyping(FuzzedDataProvider &input, QChar decimal)
{
    edit->setDecimals(input.ConsumeIntegralInRange<int>(0, 6));
    edit->setValue(input.ConsumeFloatingPoint<double>());
    edit->setCursorPosition(int(edit->text().size()));
    checkShape(decimal, QString());
    for (int stroke = input.ConsumeIntegralInRange<int>(1, 40); stroke > 0; --stroke) {
        const QString before = edit->text();
        typeStroke(input);
        checkShape(decimal, before);
    }
}

// Digits from the first significant one to the last: more than a double keeps (15) cannot be
// expected to come back.
int significantDigits(const QString &text)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) >= u'1' && text.at(i) <= u'9') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return 0;
    int count = 0;
    for (qsizetype i = first; i <= last; ++i)
        count += text.at(i).isDigit() ? 1 : 0;
    return count;
}

void checkNumbers(FuzzedDataProvider &input)
{
    double value = 0;
    const auto bytes = input.ConsumeBytes<char>(sizeof value);
    if (!bytes.empty())
        std::memcpy(&value, bytes.data(), bytes.size());
    const int decimals = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(0, 20)
                                             : input.ConsumeIntegralInRange<int>(-5, 300);
    const QString fixed = TNumEdit::formatValue(value, decimals, false);
    const QString grouped = TNumEdit::formatValue(value, decimals, true);
    const QString detail = QString::number(value, 'g', 17) + QLatin1StringView(" places ")
                           + QString::number(decimals) + QLatin1StringView(": ") + fixed;
    fuzz::check(TNumEdit::parseText(grouped) == TNumEdit::parseText(fixed),
                "format: grouping reads as the same number",
                detail + QLatin1StringView(" / ") + grouped);
    if (std::isfinite(value) && significantDigits(fixed) <= 15) {
        fuzz::check(TNumEdit::formatValue(TNumEdit::parseText(fixed), decimals, false) == fixed,
                    "format: the fixed text reads back as itself", detail);
    }
    // Any text reads as a number.
    const QString text = fuzz::text(input);
    const double read = TNumEdit::parseText(text);
    fuzz::check(!std::isnan(read), "parse: always a number", text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    edit = new SilentNumEdit;
    edit->setObjectName(QStringLiteral("nedtFuzz"));
    edit->resize(240, 30);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool comma = input.ConsumeBool();
    const QChar decimal = comma ? u',' : u'.';
    auto &settings = format::FormatSettings::instance();
    settings.setDecimalSeparator(decimal);
    settings.setThousandSeparator(comma ? u'.' : u',');
    if (input.ConsumeBool())
        checkTyping(input, decimal);
    else
        checkNumbers(input);
    return 0;
}
