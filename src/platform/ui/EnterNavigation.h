#pragma once

class QChar;
class QWidget;

namespace ui {

// What the Enter key does on the suite's forms, which the report forms and the ordinary screens
// share:
// - in a multi-line text box it stays there and makes a new line;
// - in a data grid (ui::DataGrid) it selects the next column, from the last back to the first,
//   and the grid sees the key as well;
// - anywhere else, and with no field focused, it is swallowed and the focus moves on to the next
//   field in tab order, as Tab would.
//
// Applies the rule to `focused` (may be null) on `form`; true when the key is to be swallowed.
bool navigateOnEnter(QWidget *form, QWidget *focused);

// The same for a key shown to `form` by its key preview (ui::KeyPreview): any key but Enter
// (carriage return) is left alone; Enter gets the rule above for the form's focused field, and
// is set to the null character when it is to be swallowed.
void navigateOnEnterKey(QWidget *form, QChar &key);

// True for the multi-line text boxes (QTextEdit, QPlainTextEdit and their subclasses).
bool isMultiLineEdit(const QWidget *widget);

// Moves the focus from `focused` (or, when it is null or not on `form`, from the form itself) to
// the next field of `form` that takes the focus by Tab, wrapping after the last. False when the
// form has no such field.
bool focusNextField(QWidget *form, QWidget *focused);

} // namespace ui
