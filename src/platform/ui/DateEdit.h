#pragma once

#include <QDateEdit>

namespace ui {

// A date field in the module's short date format that can also be empty. Empty shows no text and
// reads as a date before day 0 of the day count (30/12/1899), so "is a date given?" is simply
// "is it after day 0?".
class DateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    static QDate dayZero() { return QDate(1899, 12, 30); }

    bool isEmpty() const;
    void clear() override;
    // The date shown, or an invalid date when empty.
    QDate value() const;
    void setValue(const QDate &date);
    // The text as the field shows it ("" when empty).
    QString displayedText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace ui
