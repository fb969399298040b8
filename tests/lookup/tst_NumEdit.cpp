/*
 * Exercises TNumEdit, a numeric line edit, through a subclass that counts beep() calls instead of
 * sounding them. The subclass sits in a real window beside a plain QLineEdit, so focus can move in
 * and out. initTestCase fixes ',' as the decimal separator and '.' as the thousand separator, so
 * every expected text uses those. init rebuilds the window for each test with focus on the other
 * edit. enterWith focuses the numeric edit, sets text and caret or selection, and zeroes the beep
 * count so only the keys under test are counted. The tests cover parsing, formatting, the
 * unfocused face, the rewrite on focus-in, key filtering and the range check on leaving.
 */
#include "lookup/NumEdit.h"
#include "platform/format/FormatSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// Counts the beeps instead of sounding them.
class CountingNumEdit : public TNumEdit
{
public:
    using TNumEdit::TNumEdit;
    // Cleared by enterWith; tests read it after typing to count how many inputs the edit refused.
    int beeps = 0;

protected:
    // Overrides the edit's sound hook, so every refusal the edit signals by beeping shows up in
    // the count.
    void beep() override { ++beeps; }
};

// One key stroke per character; '\b' is Backspace and '\r' is Enter.
void typeKeys(QWidget *widget, const QString &keys)
{
    // Any other character is sent as its Latin-1 char through QTest::keyClick; the keys used in
    // these tests are all ASCII.
    for (const QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(widget, Qt::Key_Backspace);
        else if (c == u'\r')
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::keyClick(widget, c.toLatin1());
    }
}

} // namespace

class tst_NumEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void parseRule_data();
    void parseRule();
    void textEqualToNameReadsZero();
    void formatValue_data();
    void formatValue();

    void unfocusedFace_data();
    void unfocusedFace();
    void focusEnterNormalises_data();
    void focusEnterNormalises();
    void decimalsRewriteText_data();
    void decimalsRewriteText();
    void leavingKeepsTypedText();

    void typing_data();
    void typing();
    void keyPressHandlerChangesCharacter();
    void keyDownSeesEveryKey();
    void readOnlyTakesNoTyping();
    void textBeyondWidthCannotBeTyped();
    void copyAndPasteGoThrough();
    void windowShortcutsWinOverEditKeys();

    void rangeCheck_data();
    void rangeCheck();
    void outOfRangeWithoutHandlerBeeps();

    void clickIntoControlSelectsAll();
    void windowShownAgainEntersAgain();

private:
    void enterWith(const QString &text, int decimals, int caret, int selectionStart,
                   int selectionLength);

    // Owns the window; the numeric edit and the other line edit are its children and are deleted
    // with it, so cleanup only clears the raw pointers.
    std::unique_ptr<QWidget> m_window;
    CountingNumEdit *m_edit = nullptr;
    QLineEdit *m_other = nullptr;
};

void tst_NumEdit::initTestCase()
{
    // The separators of a Brazilian desktop, whatever the machine says.
    auto &settings = format::FormatSettings::instance();
    settings.setDecimalSeparator(u',');
    settings.setThousandSeparator(u'.');
}

void tst_NumEdit::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_edit = new CountingNumEdit(m_window.get());
    m_edit->setObjectName(QStringLiteral("nedt12"));
    m_edit->setMinimumWidth(240);
    m_other = new QLineEdit(m_window.get());
    m_other->setObjectName(QStringLiteral("edtOutro"));
    layout->addWidget(m_edit);
    layout->addWidget(m_other);
    // Focus starts on the other edit, so that a test moving focus into m_edit produces a real
    // focus-in.
    m_other->setFocus();
    m_window->show();
    m_window->activateWindow();
    // Waits for activation; until the window is active, focus changes are not reported and
    // hasFocus stays false.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(m_other->hasFocus());
}

void tst_NumEdit::cleanup()
{
    m_window.reset();
    m_edit = nullptr;
    m_other = nullptr;
}

// Focuses the control, then puts `text` in it with the caret or selection given (a selection
// length of 0 means just the caret).
void tst_NumEdit::enterWith(const QString &text, int decimals, int caret, int selectionStart,
                            int selectionLength)
{
    // Decimals are set first, because setDecimals rewrites the current text and would otherwise
    // change the text given below.
    m_edit->setDecimals(decimals);
    m_edit->setFocus();
    QVERIFY(m_edit->hasFocus());
    // The text is set after focusing, so the rewrite the edit does on focus-in does not touch it,
    // and the test starts from exactly this text.
    m_edit->setText(text);
    if (selectionLength > 0)
        m_edit->setSelection(selectionStart, selectionLength);
    else
        m_edit->setCursorPosition(caret);
    // Beeps caused by anything above are discarded.
    m_edit->beeps = 0;
}

void tst_NumEdit::parseRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("empty") << QStringLiteral("") << 0.0;
    QTest::newRow("minus alone") << QStringLiteral("-") << 0.0;
    QTest::newRow("negative half") << QStringLiteral("-0,5") << -0.5;
    // A minus that is not the first character is dropped and the digits on both sides join, so
    // 12-3 reads 123.
    QTest::newRow("minus inside") << QStringLiteral("12-3") << 123.0;
    QTest::newRow("minus behind") << QStringLiteral("5-") << 5.0;
    // Only the first separator counts and later ones are skipped, so 1,2,3 reads 1.23.
    QTest::newRow("second separator skipped") << QStringLiteral("1,2,3") << 1.23;
    // Other non-digits, such as the currency sign, the blank and the grouping dots, are ignored.
    QTest::newRow("currency and grouping") << QStringLiteral("R$ 1.234,56") << 1234.56;
    QTest::newRow("letters only") << QStringLiteral("abc") << 0.0;
    QTest::newRow("separator first") << QStringLiteral(",5") << 0.5;
    // The minus counts only as the very first character; behind a blank it is dropped and 7 stays
    // positive.
    QTest::newRow("leading blank hides minus") << QStringLiteral(" -7") << 7.0;
    QTest::newRow("fixed text") << QStringLiteral("-1234,50") << -1234.5;
    QTest::newRow("grouped negative") << QStringLiteral("-1.234.567,8") << -1234567.8;
    // With '.' as the grouping separator, 1.5 reads 15, not one and a half.
    QTest::newRow("dot is grouping here") << QStringLiteral("1.5") << 15.0;
}

void tst_NumEdit::parseRule()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    m_edit->setText(text);
    // The edit's value() and the static parseText must agree on each text.
    QCOMPARE(m_edit->value(), value);
    QCOMPARE(TNumEdit::parseText(text), value);
}

void tst_NumEdit::textEqualToNameReadsZero()
{
    // The name holds digits, so only the name rule can make it read 0.
    m_edit->setText(QStringLiteral("nedt12"));
    QCOMPARE(m_edit->value(), 0.0);
    // nedt123 differs from the object name set in init, so its digits are parsed and it reads 123.
    m_edit->setText(QStringLiteral("nedt123"));
    QCOMPARE(m_edit->value(), 123.0);
}

void tst_NumEdit::formatValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << 2 << false << QStringLiteral("0,00");
    QTest::newRow("grouped") << 1234.5 << 2 << true << QStringLiteral("1.234,50");
    QTest::newRow("fixed") << 1234.5 << 2 << false << QStringLiteral("1234,50");
    // 1.005 has no exact binary form, yet the expected 1,01 shows that a half, as written, rounds
    // up.
    QTest::newRow("typed half rounds up") << 1.005 << 2 << false << QStringLiteral("1,01");
    // Halves round away from zero for both signs: 2.5 gives 3 and -2.5 gives -3.
    QTest::newRow("half away from zero") << 2.5 << 0 << false << QStringLiteral("3");
    QTest::newRow("negative half away") << -2.5 << 0 << false << QStringLiteral("-3");
    QTest::newRow("below half") << 2.49 << 0 << false << QStringLiteral("2");
    // Rounding can carry into a new digit and a new group: 999.995 becomes 1000,00, shown as
    // 1.000,00.
    QTest::newRow("carry into new digit") << 999.995 << 2 << true << QStringLiteral("1.000,00");
    QTest::newRow("millions") << 1234567.0 << 0 << true << QStringLiteral("1.234.567");
    QTest::newRow("negative grouped")
        << -1234567.891 << 1 << true << QStringLiteral("-1.234.567,9");
    // Grouping starts only past three integer digits: 123 gets no separator, 1000 gets one.
    QTest::newRow("three digits no group") << 123.0 << 0 << true << QStringLiteral("123");
    QTest::newRow("thousand") << 1000.0 << 0 << true << QStringLiteral("1.000");
    // A value that rounds to zero prints no minus: -0.001 at two places is 0,00.
    QTest::newRow("tiny negative is zero") << -0.001 << 2 << false << QStringLiteral("0,00");
    QTest::newRow("padding") << 0.1 << 4 << false << QStringLiteral("0,1000");
}

void tst_NumEdit::formatValue()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, grouped);
    QFETCH(QString, text);
    QCOMPARE(TNumEdit::formatValue(value, decimals, grouped), text);
}

void tst_NumEdit::unfocusedFace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("showSeparator");
    QTest::addColumn<QString>("shown");

    // An empty text is shown as zero padded to the decimals.
    QTest::newRow("empty") << QStringLiteral("") << 2 << true << QStringLiteral("0,00");
    QTest::newRow("with separator")
        << QStringLiteral("1234,5") << 2 << true << QStringLiteral("1.234,50");
    QTest::newRow("without separator")
        << QStringLiteral("1234,5") << 2 << false << QStringLiteral("1234,50");
    // Extra places are rounded for display only: 1,256 shows as 1,26.
    QTest::newRow("more places than decimals")
        << QStringLiteral("1,256") << 2 << false << QStringLiteral("1,26");
    QTest::newRow("code field") << QStringLiteral("42") << 0 << false << QStringLiteral("42");
}

void tst_NumEdit::unfocusedFace()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(bool, showSeparator);
    QFETCH(QString, shown);

    m_edit->setDecimals(decimals);
    m_edit->setShowSeparator(showSeparator);
    m_edit->setText(text);
    QVERIFY(!m_edit->isEditing());
    // formattedText is the face of an unfocused edit, built from the parsed value with the current
    // decimals and separator setting.
    QCOMPARE(m_edit->formattedText(), shown);
    // The text underneath stays as it was set.
    QCOMPARE(m_edit->text(), text);
    // grab() paints the widget, so the unfocused painting runs at least once.
    QVERIFY(!m_edit->grab().isNull());
}

void tst_NumEdit::focusEnterNormalises_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("editing");

    QTest::newRow("empty") << QStringLiteral("") << 2 << QStringLiteral("0,00");
    // On focus-in the text is parsed and rewritten without grouping and with fixed places, so
    // 1.234,5 becomes 1234,50.
    QTest::newRow("value") << QStringLiteral("1.234,5") << 2 << QStringLiteral("1234,50");
    QTest::newRow("rounded") << QStringLiteral("1,256") << 2 << QStringLiteral("1,26");
    // In x-7y the minus is not first and is dropped with the letters, leaving 7.
    QTest::newRow("garbage") << QStringLiteral("x-7y") << 0 << QStringLiteral("7");
    QTest::newRow("negative") << QStringLiteral("-3") << 1 << QStringLiteral("-3,0");
}

void tst_NumEdit::focusEnterNormalises()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, editing);

    QSignalSpy entered(m_edit, &TNumEdit::entered);
    m_edit->setDecimals(decimals);
    m_edit->setText(text);
    QTest::keyClick(m_other, Qt::Key_Backtab); // the edit is the first in the chain
    QVERIFY(m_edit->hasFocus());
    QVERIFY(m_edit->isEditing());
    // entered fires once per focus-in.
    QCOMPARE(entered.count(), 1);
    QCOMPARE(m_edit->text(), editing);
    // The rewritten text is then selected whole, so the first key typed replaces it.
    QCOMPARE(m_edit->selectedText(), editing);
}

void tst_NumEdit::decimalsRewriteText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("rewritten");

    // Even with zero places, setDecimals rewrites an empty text to 0.
    QTest::newRow("fresh control, no decimals") << QStringLiteral("") << 0 << QStringLiteral("0");
    // setDecimals rewrites the text even when the number of places is the same as before.
    QTest::newRow("same places still rewrite")
        << QStringLiteral("1,256") << 2 << QStringLiteral("1,26");
    // Going to one place rounds half away from zero: 1,25 becomes 1,3.
    QTest::newRow("fewer places") << QStringLiteral("1,25") << 1 << QStringLiteral("1,3");
    QTest::newRow("more places") << QStringLiteral("7") << 3 << QStringLiteral("7,000");
}

void tst_NumEdit::decimalsRewriteText()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, rewritten);

    m_edit->setText(text);
    m_edit->setDecimals(decimals);
    QCOMPARE(m_edit->text(), rewritten);
}

void tst_NumEdit::leavingKeepsTypedText()
{
    QSignalSpy exited(m_edit, &TNumEdit::exited);
    m_edit->setFocus();
    QTest::keyClicks(m_edit, QStringLiteral("1,5"));
    QCOMPARE(m_edit->text(), QStringLiteral("1,5"));
    QTest::keyClick(m_edit, Qt::Key_Tab);
    QVERIFY(m_other->hasFocus());
    QCOMPARE(exited.count(), 1);
    QVERIFY(!m_edit->isEditing());
    // Leaving keeps the typed text as it is; only the unfocused face adds the missing place.
    QCOMPARE(m_edit->text(), QStringLiteral("1,5"));
    QCOMPARE(m_edit->formattedText(), QStringLiteral("1,50"));
    QCOMPARE(m_edit->value(), 1.5);
}

void tst_NumEdit::typing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("resultCaret");
    QTest::addColumn<int>("beeps");

    // Sign.
    QTest::newRow("minus at end adds sign")
        << QStringLiteral("12") << 0 << 2 << 0 << 0 << QStringLiteral("-") << QStringLiteral("-12")
        << 3 << 0;
    // A minus toggles the sign from any caret position, and the caret keeps its place among the
    // digits: adding the sign moves it right by one, removing it moves it left by one.
    QTest::newRow("minus again removes it")
        << QStringLiteral("-12") << 0 << 3 << 0 << 0 << QStringLiteral("-") << QStringLiteral("12")
        << 2 << 0;
    QTest::newRow("minus twice") << QStringLiteral("12") << 0 << 2 << 0 << 0 << QStringLiteral("--")
                                 << QStringLiteral("12") << 2 << 0;
    // From the middle of 123 the sign still goes in front: the caret moves from 1 to 2 in -123.
    QTest::newRow("minus in the middle") << QStringLiteral("123") << 0 << 1 << 0 << 0
                                         << QStringLiteral("-") << QStringLiteral("-123") << 2 << 0;
    // Nothing can be typed in front of a leading minus: the digit is refused with a beep and the
    // caret stays at 0.
    QTest::newRow("digit in front of minus")
        << QStringLiteral("-12") << 0 << 0 << 0 << 0 << QStringLiteral("5") << QStringLiteral("-12")
        << 0 << 1;
    // A text that reads as zero keeps its minus in front too.
    QTest::newRow("digit in front of a lone minus")
        << QStringLiteral("-") << 0 << 0 << 0 << 0 << QStringLiteral("5") << QStringLiteral("-")
        << 0 << 1;
    QTest::newRow("digit in front of minus zero")
        << QStringLiteral("-0,00") << 2 << 0 << 0 << 0 << QStringLiteral("5")
        << QStringLiteral("-0,00") << 0 << 1;
    QTest::newRow("separator in front of a lone minus")
        << QStringLiteral("-") << 2 << 0 << 0 << 0 << QStringLiteral(",") << QStringLiteral("-")
        << 0 << 1;
    // A minus with the caret in front of the sign still removes it; the caret stays at 0.
    QTest::newRow("minus at start removes sign")
        << QStringLiteral("-12") << 0 << 0 << 0 << 0 << QStringLiteral("-") << QStringLiteral("12")
        << 0 << 0;
    // Zero takes no sign: a minus on 0 changes nothing and does not beep.
    QTest::newRow("minus on zero") << QStringLiteral("0") << 0 << 1 << 0 << 0 << QStringLiteral("-")
                                   << QStringLiteral("0") << 1 << 0;
    // With a selection, the minus is typed over it instead of toggling, so selecting all of 12 and
    // typing -5 gives -5.
    QTest::newRow("minus replaces whole text")
        << QStringLiteral("12") << 0 << 0 << 0 << 2 << QStringLiteral("-5") << QStringLiteral("-5")
        << 2 << 0;
    // In an empty text the minus is kept as the first character and the 5 follows it.
    QTest::newRow("minus in empty text") << QStringLiteral("") << 0 << 0 << 0 << 0
                                         << QStringLiteral("-5") << QStringLiteral("-5") << 2 << 0;
    // Once the leading minus is selected, a digit may replace it: -12 becomes 512.
    QTest::newRow("digit in front of minus, selected")
        << QStringLiteral("-12") << 0 << 0 << 0 << 1 << QStringLiteral("5") << QStringLiteral("512")
        << 1 << 0;

    // Filter.
    QTest::newRow("comma without decimals")
        << QStringLiteral("12") << 0 << 2 << 0 << 0 << QStringLiteral(",") << QStringLiteral("12")
        << 2 << 1;
    // With zero decimals both separator keys are refused with a beep, as are letters, the blank,
    // plus and Enter.
    QTest::newRow("dot without decimals") << QStringLiteral("12") << 0 << 2 << 0 << 0
                                          << QStringLiteral(".") << QStringLiteral("12") << 2 << 1;
    QTest::newRow("letter") << QStringLiteral("12") << 0 << 2 << 0 << 0 << QStringLiteral("a")
                            << QStringLiteral("12") << 2 << 1;
    QTest::newRow("space") << QStringLiteral("12") << 0 << 2 << 0 << 0 << QStringLiteral(" ")
                           << QStringLiteral("12") << 2 << 1;
    QTest::newRow("plus") << QStringLiteral("12") << 0 << 2 << 0 << 0 << QStringLiteral("+")
                          << QStringLiteral("12") << 2 << 1;
    // Enter reaches the filter as a character and is refused like any other non-number.
    QTest::newRow("enter is not a number")
        << QStringLiteral("12") << 0 << 2 << 0 << 0 << QStringLiteral("\r") << QStringLiteral("12")
        << 2 << 1;
    QTest::newRow("digits") << QStringLiteral("") << 0 << 0 << 0 << 0 << QStringLiteral("907")
                            << QStringLiteral("907") << 3 << 0;

    // Decimal separator.
    QTest::newRow("dot becomes comma") << QStringLiteral("12") << 2 << 2 << 0 << 0
                                       << QStringLiteral(".") << QStringLiteral("12,") << 3 << 0;
    // The separator replaces the selection before the text behind it is cut to the decimals.
    QTest::newRow("separator replaces a selection over the sign")
        << QStringLiteral("-12345") << 2 << 0 << 0 << 2 << QStringLiteral(",")
        << QStringLiteral(",23") << 1 << 0;
    // Selecting "23" (start 2, length 2) in -12345 and typing ',' gives -1,45; the two digits
    // behind fit two places, and the caret is left at 3.
    QTest::newRow("separator replaces a selection inside")
        << QStringLiteral("-12345") << 2 << 0 << 2 << 2 << QStringLiteral(",")
        << QStringLiteral("-1,45") << 3 << 0;
    // A separator typed among digits keeps only as many digits behind it as there are decimals:
    // 1|2345 becomes 1,23 with the caret at 2.
    QTest::newRow("separator cuts to decimals")
        << QStringLiteral("12345") << 2 << 1 << 0 << 0 << QStringLiteral(",")
        << QStringLiteral("1,23") << 2 << 0;
    // When a separator already exists, typing another only moves the caret past it: 1|,50 is
    // unchanged and the caret goes to 2.
    QTest::newRow("second separator moves caret")
        << QStringLiteral("1,50") << 2 << 1 << 0 << 0 << QStringLiteral(".")
        << QStringLiteral("1,50") << 2 << 0;
    QTest::newRow("separator replaces whole text")
        << QStringLiteral("1,23") << 2 << 0 << 0 << 4 << QStringLiteral(",") << QStringLiteral(",")
        << 1 << 0;
    // Typed key by key, 1.234 becomes 1,23: the dot becomes the separator, and the last digit
    // finds both places full and beeps.
    QTest::newRow("typed beyond decimals")
        << QStringLiteral("") << 2 << 0 << 0 << 0 << QStringLiteral("1.234")
        << QStringLiteral("1,23") << 4 << 1;

    // Decimal places.
    QTest::newRow("digit after full decimals")
        << QStringLiteral("1,23") << 2 << 4 << 0 << 0 << QStringLiteral("4")
        << QStringLiteral("1,23") << 4 << 1;
    // A digit inserted among full decimals pushes the last one out instead of being refused: 1,|23
    // plus 9 gives 1,92.
    QTest::newRow("digit pushes last decimal out")
        << QStringLiteral("1,23") << 2 << 2 << 0 << 0 << QStringLiteral("9")
        << QStringLiteral("1,92") << 3 << 0;
    QTest::newRow("backspace at end") << QStringLiteral("1,23") << 2 << 4 << 0 << 0
                                      << QStringLiteral("\b") << QStringLiteral("1,2") << 3 << 0;
    // A selected decimal is replaced: selecting the 3 in 1,23 and typing 9 gives 1,29 with the
    // caret at the end.
    QTest::newRow("digit replaces selected decimal")
        << QStringLiteral("1,23") << 2 << 0 << 3 << 1 << QStringLiteral("9")
        << QStringLiteral("1,29") << 4 << 0;
    // The decimals limit only the places behind the separator; the integer part may grow freely.
    QTest::newRow("integer part is free")
        << QStringLiteral("1,23") << 2 << 1 << 0 << 0 << QStringLiteral("5")
        << QStringLiteral("15,23") << 2 << 0;
    // With zero decimals, a digit behind a separator already in the text is refused, and the
    // separator itself stays.
    QTest::newRow("no decimals, pasted separator")
        << QStringLiteral("1,") << 0 << 2 << 0 << 0 << QStringLiteral("5") << QStringLiteral("1,")
        << 2 << 1;
}

void tst_NumEdit::typing()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(int, caret);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, keys);
    QFETCH(QString, result);
    QFETCH(int, resultCaret);
    QFETCH(int, beeps);

    enterWith(text, decimals, caret, selectionStart, selectionLength);
    typeKeys(m_edit, keys);
    QCOMPARE(m_edit->text(), result);
    QCOMPARE(m_edit->cursorPosition(), resultCaret);
    QCOMPARE(m_edit->beeps, beeps);
}

void tst_NumEdit::keyPressHandlerChangesCharacter()
{
    // keyPress passes a pointer to each typed character before filtering; the handler may swap it
    // (x to 7) or clear it to a null QChar, which is expected to drop the key with no beep.
    connect(m_edit, &TNumEdit::keyPress, this, [](QChar *character) {
        if (*character == u'x')
            *character = u'7';
        else if (*character == u'9')
            *character = QChar();
    });
    enterWith(QStringLiteral(""), 0, 0, 0, 0);
    typeKeys(m_edit, QStringLiteral("x9y"));
    QCOMPARE(m_edit->text(), QStringLiteral("7"));
    QCOMPARE(m_edit->beeps, 1); // only 'y' reached the filter as a refused character
}

void tst_NumEdit::keyDownSeesEveryKey()
{
    QList<int> keys;
    connect(m_edit, &TNumEdit::keyDown, this,
            [&keys](int key, Qt::KeyboardModifiers) { keys.append(key); });
    enterWith(QStringLiteral("12"), 0, 2, 0, 0);
    QTest::keyClick(m_edit, Qt::Key_Left);
    QCOMPARE(m_edit->cursorPosition(), 1);
    QTest::keyClick(m_edit, Qt::Key_A);
    QTest::keyClick(m_edit, Qt::Key_End, Qt::ShiftModifier);
    // The Shift key goes down on its own before End.
    QCOMPARE(keys, (QList<int>{Qt::Key_Left, Qt::Key_A, Qt::Key_Shift, Qt::Key_End}));
    // 'a' was refused; Shift+End still selected up to the end.
    QCOMPARE(m_edit->selectedText(), QStringLiteral("2"));
    QCOMPARE(m_edit->text(), QStringLiteral("12"));
    QCOMPARE(m_edit->cursorPosition(), 2);
    QCOMPARE(m_edit->beeps, 1);
}

void tst_NumEdit::readOnlyTakesNoTyping()
{
    enterWith(QStringLiteral("12"), 0, 2, 0, 0);
    m_edit->setReadOnly(true);
    // Read-only refuses the sign toggle, digits and Backspace alike.
    typeKeys(m_edit, QStringLiteral("-5\b"));
    QCOMPARE(m_edit->text(), QStringLiteral("12"));
}

void tst_NumEdit::textBeyondWidthCannotBeTyped()
{
    m_edit->setMinimumWidth(0);
    m_edit->setFixedWidth(50);
    enterWith(QStringLiteral(""), 0, 0, 0, 0);
    const QString keys = QStringLiteral("12345678901234567890");
    // At 50 pixels wide, digits are expected to stop going in once the text no longer fits,
    // silently: the text stays a non-empty prefix of what was typed and nothing beeps.
    typeKeys(m_edit, keys);
    QVERIFY(!m_edit->text().isEmpty());
    QVERIFY(m_edit->text().size() < keys.size());
    QVERIFY(keys.startsWith(m_edit->text()));
    QCOMPARE(m_edit->beeps, 0);
}

void tst_NumEdit::copyAndPasteGoThrough()
{
    enterWith(QStringLiteral("1,25"), 2, 0, 0, 4);
    // Clipboard shortcuts pass the filter: Ctrl+C copies the selection, Ctrl+V pastes it back into
    // the emptied text, and Ctrl+X empties it again, with no beep.
    QTest::keyClick(m_edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1,25"));
    m_edit->setCursorPosition(4);
    // With the caret at the end, four Backspaces remove the four characters of 1,25 one by one.
    QTest::keyClick(m_edit, Qt::Key_Backspace);
    QTest::keyClick(m_edit, Qt::Key_Backspace);
    QTest::keyClick(m_edit, Qt::Key_Backspace);
    QTest::keyClick(m_edit, Qt::Key_Backspace);
    QCOMPARE(m_edit->text(), QStringLiteral(""));
    QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_edit->text(), QStringLiteral("1,25"));
    m_edit->selectAll();
    QTest::keyClick(m_edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(m_edit->text(), QStringLiteral(""));
    QCOMPARE(m_edit->beeps, 0);
}

void tst_NumEdit::windowShortcutsWinOverEditKeys()
{
    auto *zoom = new QAction(m_window.get());
    // The window's action on Ctrl+Z must fire even while the edit has focus, where a line edit
    // would take Ctrl+Z as undo, and the key must not beep as a refused character.
    zoom->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_window->addAction(zoom);
    QSignalSpy triggered(zoom, &QAction::triggered);
    enterWith(QStringLiteral("12"), 0, 2, 0, 0);
    QTest::keyClick(m_edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(m_edit->beeps, 0);
}

void tst_NumEdit::rangeCheck_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");

    QTest::newRow("above") << 1.0 << 10.0 << QStringLiteral("11") << false;
    QTest::newRow("below") << 1.0 << 10.0 << QStringLiteral("0") << false;
    QTest::newRow("lower bound") << 1.0 << 10.0 << QStringLiteral("1") << true;
    QTest::newRow("upper bound") << 1.0 << 10.0 << QStringLiteral("10") << true;
    // With a zero minimum and a nonzero maximum, the range still applies, so -1 is out of range.
    QTest::newRow("negative with zero minimum") << 0.0 << 10.0 << QStringLiteral("-1") << false;
    // A range of 0 to 0 puts no limit on the value, negative ones included.
    QTest::newRow("no range") << 0.0 << 0.0 << QStringLiteral("1000000") << true;
    QTest::newRow("no range, negative") << 0.0 << 0.0 << QStringLiteral("-5") << true;
}

void tst_NumEdit::rangeCheck()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, text);
    QFETCH(bool, passes);

    QSignalSpy exited(m_edit, &TNumEdit::exited);
    QSignalSpy entered(m_edit, &TNumEdit::entered);
    QList<TNumEdit *> senders;
    connect(m_edit, &TNumEdit::outOfRange, this,
            [&senders](TNumEdit *sender) { senders.append(sender); });
    m_edit->setMinValue(minValue);
    m_edit->setMaxValue(maxValue);
    // The caret goes to the end of the text; zero decimals keep the text from being rewritten.
    enterWith(text, 0, int(text.size()), 0, 0);

    // Tab tries to leave. Out of range, the edit keeps focus and editing, sends outOfRange with
    // itself instead of exited, and reselects its unchanged text; with a handler connected, no
    // beep sounds.
    QTest::keyClick(m_edit, Qt::Key_Tab);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(m_edit->beeps, 0);
    if (passes) {
        QVERIFY(m_other->hasFocus());
        QCOMPARE(exited.count(), 1);
        QVERIFY(senders.isEmpty());
    } else {
        QVERIFY(m_edit->hasFocus());
        QVERIFY(m_edit->isEditing());
        QCOMPARE(exited.count(), 0);
        QCOMPARE(senders, QList<TNumEdit *>{m_edit});
        QCOMPARE(m_edit->selectedText(), text);
        // Being kept in the control is not entering it again.
        QCOMPARE(entered.count(), 1);
        QCOMPARE(m_edit->text(), text);
    }
}

void tst_NumEdit::outOfRangeWithoutHandlerBeeps()
{
    QSignalSpy exited(m_edit, &TNumEdit::exited);
    m_edit->setMinValue(1);
    m_edit->setMaxValue(10);
    enterWith(QStringLiteral("11"), 0, 2, 0, 0);
    // With no outOfRange handler, the refused exit beeps, and even a focus move made from code is
    // undone.
    m_other->setFocus();
    QCOMPARE(m_edit->beeps, 1);
    QVERIFY(m_edit->hasFocus());
    QCOMPARE(exited.count(), 0);
    QCOMPARE(m_edit->selectedText(), QStringLiteral("11"));

    // Corrected, the value leaves normally.
    m_edit->selectAll();
    typeKeys(m_edit, QStringLiteral("7"));
    m_other->setFocus();
    QVERIFY(m_other->hasFocus());
    QCOMPARE(exited.count(), 1);
}

void tst_NumEdit::clickIntoControlSelectsAll()
{
    m_edit->setDecimals(0);
    m_edit->setText(QStringLiteral("12345"));
    // A point near the left edge, where a plain click would only place the caret, so any selection
    // comes from the click that brings focus in.
    const QPoint nearLeft(8, m_edit->height() / 2);
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, nearLeft);
    QVERIFY(m_edit->hasFocus());
    // The click that brings focus in selects the whole text.
    QCOMPARE(m_edit->selectedText(), QStringLiteral("12345"));

    // A click into the focused control only places the caret.
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, nearLeft);
    QVERIFY(!m_edit->hasSelectedText());
}

void tst_NumEdit::windowShownAgainEntersAgain()
{
    QSignalSpy entered(m_edit, &TNumEdit::entered);
    QSignalSpy exited(m_edit, &TNumEdit::exited);
    m_edit->setFocus();
    // In the active window, setFocus enters the edit at once.
    QCOMPARE(entered.count(), 1);

    m_window->hide();
    // Hiding the window ends editing without firing exited.
    QVERIFY(!m_edit->isEditing());
    QCOMPARE(exited.count(), 0);
    m_window->show();
    // The offscreen platform keeps its focus window through the hide and so never reports the
    // activation again; hand it to the widgets the way a desktop's window manager would.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(m_edit->hasFocus());
    // Showing and activating the window again gives the edit focus and counts as a second entry.
    QCOMPARE(entered.count(), 2);
    QVERIFY(m_edit->isEditing());
}

QTEST_MAIN(tst_NumEdit)
#include "tst_NumEdit.moc"
