#include "platform/ui/DateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "platform/format/FormatSettings.h"

namespace ui {

DateEdit::DateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(format::FormatSettings::instance().shortDateFormat());
    // The minimum stands for "no date": it shows blank.
    setMinimumDate(dayZero().addDays(-1));
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    clear();
}

bool DateEdit::isEmpty() const
{
    return date() <= minimumDate();
}

void DateEdit::clear()
{
    setDate(minimumDate());
}

QDate DateEdit::value() const
{
    return isEmpty() ? QDate() : date();
}

void DateEdit::setValue(const QDate &date)
{
    if (date.isValid() && date > minimumDate())
        setDate(date);
    else
        clear();
}

QString DateEdit::displayedText() const
{
    return isEmpty() ? QString() : date().toString(displayFormat());
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    // Deleting the whole text empties the field, as in the suite's other date fields.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        && lineEdit()->selectedText() == lineEdit()->text()) {
        clear();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

} // namespace ui
