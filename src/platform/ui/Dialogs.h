#pragma once

#include <QMessageBox>
#include <QString>

namespace ui {

class DialogRecorder;

enum class MessageType { Warning, Error, Information, Confirmation };

// The one way the module shows a message box. While a DialogRecorder is installed (in tests) no
// box appears: the recorder notes the message and gives the answer.
class Dialogs
{
public:
    // Shows a modal message box over the active window and returns the button chosen.
    // An empty caption takes the type's own caption ("Warning", "Error", ...).
    static QMessageBox::StandardButton show(
        MessageType type, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
        const QString &caption = {});

    // One OK button each.
    static void warning(const QString &text);
    static void error(const QString &text);
    static void information(const QString &text);
    // Yes and No; true for Yes.
    static bool confirm(const QString &text);

    static QString caption(MessageType type);
    // The text of a standard button as the boxes show it, in the active language ("&Yes",
    // "Cancel", ...). Empty for the buttons that keep Qt's own text.
    static QString buttonText(QMessageBox::StandardButton button);

    // The recorder in place, or null.
    static DialogRecorder *recorder();

private:
    friend class DialogRecorder;
    static DialogRecorder *&installedRecorder();
};

} // namespace ui
