#include "lookup/NumEdit.h"

#include "platform/format/FormatSettings.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

// Control characters that the filter lets through to the standard editing.
constexpr char16_t backspaceCharacter = 8;
constexpr char16_t copyCharacter = 3;
constexpr char16_t pasteCharacter = 22;
constexpr char16_t cutCharacter = 24;
constexpr char16_t returnCharacter = 13;

// The room QLineEdit leaves between its contents rectangle and the text.
constexpr int horizontalTextMargin = 2;
constexpr int verticalTextMargin = 1;

QChar decimalSeparator()
{
    return format::FormatSettings::instance().decimalSeparator();
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The characters the filter handles at all: digits, the sign, the separators and the editing
// commands; anything else is refused with a beep.
bool isFilteredCharacter(QChar character, QChar decimal)
{
    const char16_t code = character.unicode();
    return isDigit(character) || character == u'-' || character == u',' || character == u'.'
           || character == decimal || code == backspaceCharacter || code == copyCharacter
           || code == pasteCharacter || code == cutCharacter;
}

// The character a key stroke types, as the edit's filter sees it, or QChar() for keys that only
// move or edit (arrows, Home, Delete, ...) and go straight to the standard editing.
QChar typedCharacter(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy))
        return QChar(copyCharacter);
    if (event->matches(QKeySequence::Paste))
        return QChar(pasteCharacter);
    if (event->matches(QKeySequence::Cut))
        return QChar(cutCharacter);

    const int key = event->key();
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(backspaceCharacter);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(returnCharacter);
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    default:
        break;
    }

    const Qt::KeyboardModifiers modifiers = event->modifiers()
                                            & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Ctrl with a letter types the letter's control character, whatever text the platform
    // attached to the event.
    if (modifiers == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(char16_t(key - Qt::Key_A + 1));
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};

    const QString text = event->text();
    if (text.isEmpty())
        return {};
    return text.front();
}

QString groupDigits(const QString &digits, QChar separator)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits.at(i);
    }
    return grouped;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent)
    : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

TNumEdit::~TNumEdit() = default;

double TNumEdit::value() const
{
    return parseText(text(), objectName());
}

void TNumEdit::setValue(double value)
{
    setText(formatValue(value, m_decimals, false));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    m_decimals = qBound(0, decimals, 255);
    setValue(value());
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    if (alignment != this->alignment())
        QLineEdit::setAlignment(alignment);
    if (hasFocus())
        selectAll();
}

QString TNumEdit::formattedText() const
{
    return formatValue(value(), m_decimals, m_showSeparator);
}

QString TNumEdit::fixedText() const
{
    return formatValue(value(), m_decimals, false);
}

QString TNumEdit::groupedText() const
{
    return formatValue(value(), m_decimals, true);
}

double TNumEdit::parseText(const QString &text, const QString &objectName)
{
    // The form designer shows the component's name in a control whose value is 0.
    if (text == objectName)
        return 0;

    const QChar decimal = decimalSeparator();
    QString accumulator = QStringLiteral("0");
    bool hasDecimal = false;
    for (const QChar c : text) {
        if (c == decimal) {
            if (!hasDecimal)
                accumulator += u'.';
            hasDecimal = true;
        } else if (isDigit(c)) {
            accumulator += c;
        }
    }

    double result = accumulator.toDouble();
    if (accumulator != u"0" && text.startsWith(u'-'))
        result = -result;
    return result;
}

QString TNumEdit::formatValue(double value, int decimals, bool grouped)
{
    if (!std::isfinite(value))
        value = 0;
    decimals = qBound(0, decimals, 255);

    // Round on the shortest decimal form of the number, so that a value typed as 1,005 rounds
    // like the decimal it was typed as, not like the binary fraction just below it.
    const QString shortest = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = shortest.indexOf(u'.');
    QString integerDigits = point < 0 ? shortest : shortest.left(point);
    QString fraction = point < 0 ? QString() : shortest.mid(point + 1);

    const bool roundUp = fraction.size() > decimals && fraction.at(decimals) >= u'5';
    fraction = fraction.left(decimals).leftJustified(decimals, u'0');
    if (roundUp) {
        QString all = integerDigits + fraction;
        qsizetype i = all.size() - 1;
        while (i >= 0 && all.at(i) == u'9') {
            all[i] = u'0';
            --i;
        }
        if (i < 0)
            all.prepend(u'1');
        else
            all[i] = QChar(char16_t(all.at(i).unicode() + 1));
        integerDigits = all.left(all.size() - decimals);
        fraction = all.right(decimals);
    }

    const QString allDigits = integerDigits + fraction;
    const bool isZero = std::all_of(allDigits.cbegin(), allDigits.cend(),
                                    [](QChar c) { return c == u'0'; });
    const auto &settings = format::FormatSettings::instance();
    QString result;
    if (value < 0 && !isZero)
        result += u'-';
    result += grouped ? groupDigits(integerDigits, settings.thousandSeparator()) : integerDigits;
    if (decimals > 0)
        result += settings.decimalSeparator() + fraction;
    return result;
}

bool TNumEdit::event(QEvent *event)
{
    // The window's menu shortcuts come before the edit's own keys, as on the screens our users
    // know: in the preview Ctrl+Z is the zoom entry, not an undo in the page box.
    if (event->type() == QEvent::ShortcutOverride) {
        event->ignore();
        return false;
    }
    return QLineEdit::event(event);
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    const QPointer<TNumEdit> alive(this);
    Q_EMIT keyDown(event->key(), event->modifiers());
    if (!alive)
        return;

    QChar character = typedCharacter(event);
    if (character.isNull() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    event->accept();
    Q_EMIT keyPress(&character);
    if (!alive || character.isNull())
        return;
    character = filterCharacter(character);
    if (!character.isNull())
        insertCharacter(character);
}

QChar TNumEdit::filterCharacter(QChar character)
{
    const QChar decimal = decimalSeparator();
    // Either separator key types the separator of the settings.
    if (character == u',' || character == u'.')
        character = decimal;
    if (!mayType(character, decimal)) {
        beep();
        return {};
    }
    if (character == u'-')
        return typeMinus(character);
    if (character == decimal)
        return typeSeparator(character);
    if (isDigit(character))
        return typeDigit(character, decimal);
    return character;
}

bool TNumEdit::mayType(QChar character, QChar decimal) const
{
    if (!isFilteredCharacter(character, decimal))
        return false;
    // Nothing may be typed in front of the minus sign, also while the number reads as zero
    // ("-", "-0,00"): the sign counts only in front, and a text such as "5-" would drop it.
    if (text().startsWith(u'-') && caretPosition() == 0 && !hasSelectedText() && character != u'-')
        return false;
    return character != decimal || m_decimals != 0;
}

QChar TNumEdit::typeMinus(QChar minus)
{
    if (wholeTextSelected())
        return minus;
    // Anywhere else '-' toggles the sign and the caret keeps its place among the digits.
    const double current = value();
    if (current == 0)
        return {};
    const QString before = text();
    const int caret = caretPosition();
    setText(current > 0 ? u'-' + before : before.mid(1));
    setCursorPosition(qMax(0, caret + int(text().size() - before.size())));
    return {};
}

QChar TNumEdit::typeSeparator(QChar decimal)
{
    const QString current = text();
    const qsizetype separatorAt = current.indexOf(decimal);
    const bool whole = wholeTextSelected();
    if (separatorAt >= 0 && !whole) {
        setCursorPosition(int(separatorAt + 1));
        return {};
    }
    const int caret = caretPosition();
    if (!whole && caret + m_decimals < current.size()) {
        // Whatever stands behind the new separator becomes its decimals; keep no more of it
        // than fits. The separator replaces a selection, as any typed character does, so the
        // selection goes first: cutting the text would otherwise drop the selection and put
        // the separator in front of what was selected, a minus sign too.
        QString kept = current;
        if (hasSelectedText())
            kept.remove(selectionStart(), selectionLength());
        setText(kept.left(caret + m_decimals));
        setCursorPosition(caret);
    }
    return decimal;
}

QChar TNumEdit::typeDigit(QChar digit, QChar decimal)
{
    const QString current = text();
    const qsizetype separatorAt = current.indexOf(decimal);
    const int caret = cursorPosition();
    const bool decimalsFull = separatorAt >= 0 && caret > separatorAt && !hasSelectedText()
                              && current.size() - separatorAt - 1 >= m_decimals;
    if (!decimalsFull)
        return digit;
    if (caret >= current.size()) {
        beep();
        return {};
    }
    // Typing inside a full decimal part pushes the last decimal out.
    setText(current.left(current.size() - 1));
    setCursorPosition(caret);
    return digit;
}

void TNumEdit::insertCharacter(QChar character)
{
    switch (character.unicode()) {
    case copyCharacter:
        copy();
        return;
    case pasteCharacter:
        paste();
        return;
    case cutCharacter:
        cut();
        return;
    case backspaceCharacter:
        backspace();
        return;
    default:
        break;
    }

    QString candidate = text();
    if (hasSelectedText())
        candidate.replace(selectionStart(), selectionLength(), character);
    else
        candidate.insert(cursorPosition(), character);
    // The box does not scroll: what does not fit its width cannot be typed.
    if (!fitsWidth(candidate))
        return;
    insert(QString(character));
}

bool TNumEdit::fitsWidth(const QString &candidate) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    const int room = contents.width() - 2 * horizontalTextMargin - 1; // 1 for the caret
    return fontMetrics().horizontalAdvance(candidate) <= room;
}

bool TNumEdit::wholeTextSelected() const
{
    // An empty text counts as wholly selected.
    return selectionLength() == text().size();
}

int TNumEdit::caretPosition() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    if (m_editing) {
        // The window came back to the front, or the focus was taken back after a failed range
        // check: the control never really left, so it is not entered again.
        QLineEdit::focusInEvent(event);
        if (m_refocusing)
            selectAll();
        return;
    }

    m_editing = true;
    m_focusedByMouse = event->reason() == Qt::MouseFocusReason;
    // The user always starts editing a normalised number.
    setText(fixedText());
    const QPointer<TNumEdit> alive(this);
    QLineEdit::focusInEvent(event);
    Q_EMIT entered();
    if (alive)
        selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (!m_editing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        // Another window (a message, a menu) in front of this one does not end the editing.
        QLineEdit::focusOutEvent(event);
        update();
        return;
    }
    if (!rangeCheck())
        return;

    m_editing = false;
    m_focusedByMouse = false;
    update();
    const QPointer<TNumEdit> alive(this);
    QLineEdit::focusOutEvent(event);
    if (alive)
        Q_EMIT exited();
}

void TNumEdit::hideEvent(QHideEvent *event)
{
    // A window hidden and shown again starts a new editing when the control gets the focus.
    if (!event->spontaneous()) {
        m_editing = false;
        m_focusedByMouse = false;
    }
    QLineEdit::hideEvent(event);
}

bool TNumEdit::rangeCheck()
{
    if (m_maxValue == 0 && m_minValue == 0)
        return true;
    const double current = value();
    if (m_minValue <= current && current <= m_maxValue)
        return true;

    const QPointer<TNumEdit> alive(this);
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
        Q_EMIT outOfRange(this);
    else
        beep();
    if (!alive)
        return false;

    selectAll();
    m_refocusing = true;
    setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
    return false;
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    // A click that brings the focus in selects the whole number, like tabbing in does.
    const bool selectWhole = m_focusedByMouse && event->button() == Qt::LeftButton;
    m_focusedByMouse = false;
    QLineEdit::mousePressEvent(event);
    if (selectWhole)
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (m_editing) {
        QLineEdit::paintEvent(event);
        return;
    }

    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    // The same text rectangle as the edit's own, so the number does not jump on focus changes.
    QRect area = style()
                     ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                     .marginsRemoved(textMargins());
    area.adjust(horizontalTextMargin, verticalTextMargin, -horizontalTextMargin,
                -verticalTextMargin);
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(),
                                                             alignment()
                                                                 & Qt::AlignHorizontal_Mask);
    painter.drawText(area, int(horizontal | Qt::AlignVCenter), formattedText());
}

void TNumEdit::beep()
{
    QApplication::beep();
}
