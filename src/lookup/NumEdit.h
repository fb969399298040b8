#pragma once

#include <QLineEdit>

class QFocusEvent;
class QHideEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

// The single-line edit in which the suite's forms take numbers (codes, page numbers).
//
// Focused, the user edits plain text and every typed character is filtered so that the text
// stays a number with at most decimals() places. Unfocused, the control paints the number itself,
// with exactly decimals() places and, with showSeparator(), grouped digits; the text underneath
// stays as typed. The number is never kept apart from the text: value() parses the text on every
// read.
//
// The separators are those of format::FormatSettings, read at each use.
class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY(TNumEdit)
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ value WRITE setValue)

public:
    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    // The number the text reads as (see parseText()).
    double value() const;
    // Rewrites the text as the fixed text of `value`; selects it all when focused.
    void setValue(double value);

    int decimals() const { return m_decimals; }
    // 0 to 255. Rewrites the text with the new number of places, even when it did not change.
    void setDecimals(int decimals);

    // The range checked on leaving the control; both 0 means no range.
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }

    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    // Hides QLineEdit::setAlignment so that a change while editing leaves the text selected.
    void setAlignment(Qt::Alignment alignment);

    // What the unfocused face shows: grouped text with showSeparator(), else the fixed text.
    QString formattedText() const;
    // The value rounded to decimals() places (halves away from zero), exactly that many places,
    // no grouping.
    QString fixedText() const;
    QString groupedText() const;

    // True between entering the control and leaving it with a value in range: the raw text is
    // being edited.
    bool isEditing() const { return m_editing; }

    // The parse rule: every digit and the first decimal separator are kept, everything else is
    // skipped; a leading '-' negates. A text equal to `objectName` reads as 0.
    static double parseText(const QString &text, const QString &objectName = {});
    // `value` rounded to `decimals` places and written out, optionally with digit grouping.
    static QString formatValue(double value, int decimals, bool grouped);

Q_SIGNALS:
    // The control took the focus; the text has just been normalised.
    void entered();
    // The control lost the focus with a value in range.
    void exited();
    // The value was out of range on leaving. While something is connected here it replaces the
    // beep; the focus stays in the control either way.
    void outOfRange(TNumEdit *sender);
    // A key went down in the control, before the control handles it. The key is not swallowed.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    // A character was typed, before it is filtered. A handler may change it, or set it to
    // QChar() to cancel it.
    void keyPress(QChar *character);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // A refused character or a failed range check. Virtual so that tests can count them.
    virtual void beep();

private:
    // Runs the filter, sign, separator and decimal-place steps on a typed character; returns
    // the character that the standard editing should still insert, or QChar() when it was
    // cancelled (with or without a beep).
    QChar filterCharacter(QChar character);
    // Whether `character` passes at all: an editing command or a number's character, not in
    // front of the minus sign, and no separator when there are no decimals.
    bool mayType(QChar character, QChar decimal) const;
    // The steps per character: each edits the text where it must and returns what the
    // standard editing still inserts, or QChar().
    QChar typeMinus(QChar minus);
    QChar typeSeparator(QChar decimal);
    QChar typeDigit(QChar digit, QChar decimal);
    void insertCharacter(QChar character);
    bool fitsWidth(const QString &text) const;
    bool rangeCheck();
    bool wholeTextSelected() const;
    int caretPosition() const;

    int m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;
    bool m_editing = false;
    bool m_refocusing = false;
    bool m_focusedByMouse = false;
};
