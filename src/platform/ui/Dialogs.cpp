/*
 * Routes the module's message boxes through show(). It settles the title, then either hands the
 * message to an installed DialogRecorder, or logs it when there is no widget application, or runs
 * a modal QMessageBox with translated button texts. The recorder slot is a function-local static
 * reached through installedRecorder(), which DialogRecorder sets and restores. warning(), error(),
 * information() and confirm() are thin calls to show() with fixed buttons.
 */
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

#include "platform/ui/DialogRecorder.h"

namespace ui {
namespace {

QMessageBox::Icon iconFor(MessageType type)
{
    switch (type) {
    case MessageType::Warning:
        return QMessageBox::Warning;
    case MessageType::Error:
        return QMessageBox::Critical;
    case MessageType::Information:
        return QMessageBox::Information;
    case MessageType::Confirmation:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the enum.
    return QMessageBox::NoIcon;
}

} // namespace

DialogRecorder *&Dialogs::installedRecorder()
{
    // Starts null, so boxes are real until a DialogRecorder is constructed.
    static DialogRecorder *recorder = nullptr;
    // Returned by reference so that DialogRecorder can assign the slot directly.
    return recorder;
}

DialogRecorder *Dialogs::recorder()
{
    return installedRecorder();
}

QString Dialogs::caption(MessageType type)
{
    // The captions are English words on purpose: the report forms' catalogues translate them
    // under this context, like the buttons.
    switch (type) {
    case MessageType::Warning:
        return QCoreApplication::translate("ui::Dialogs", "Warning");
    case MessageType::Error:
        return QCoreApplication::translate("ui::Dialogs", "Error");
    case MessageType::Information:
        return QCoreApplication::translate("ui::Dialogs", "Information");
    case MessageType::Confirmation:
        return QCoreApplication::translate("ui::Dialogs", "Confirm");
    }
    return {};
}

QString Dialogs::buttonText(QMessageBox::StandardButton button)
{
    // English words as well, translated under this context by the same catalogues. The suite's
    // table also has "&All", which no standard button of ours shows.
    switch (button) {
    case QMessageBox::Yes:
        return QCoreApplication::translate("ui::Dialogs", "&Yes");
    case QMessageBox::No:
        return QCoreApplication::translate("ui::Dialogs", "&No");
    case QMessageBox::Ok:
        return QCoreApplication::translate("ui::Dialogs", "OK");
    case QMessageBox::Cancel:
        return QCoreApplication::translate("ui::Dialogs", "Cancel");
    case QMessageBox::Abort:
        return QCoreApplication::translate("ui::Dialogs", "&Abort");
    case QMessageBox::Retry:
        return QCoreApplication::translate("ui::Dialogs", "&Retry");
    case QMessageBox::Ignore:
        return QCoreApplication::translate("ui::Dialogs", "&Ignore");
    case QMessageBox::NoToAll:
        return QCoreApplication::translate("ui::Dialogs", "N&o to All");
    case QMessageBox::YesToAll:
        return QCoreApplication::translate("ui::Dialogs", "Yes to &All");
    case QMessageBox::Help:
        return QCoreApplication::translate("ui::Dialogs", "&Help");
    default:
        return {};
    }
}

QMessageBox::StandardButton Dialogs::show(MessageType type, const QString &text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          const QString &caption)
{
    // The recorder notes this resolved title, not the empty caption that was passed in.
    const QString title = caption.isEmpty() ? Dialogs::caption(type) : caption;
    // Checked before the application test, so tests that record need no QApplication.
    if (DialogRecorder *recorder = installedRecorder()) {
        DialogRecorder::Message message;
        message.type = type;
        message.caption = title;
        message.text = text;
        message.buttons = buttons;
        return recorder->record(message, defaultButton);
    }
    // A core-only application, or none at all, cannot create widgets.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No widgets without an application object; the text still must not be lost.
        qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
        // Ok is returned even when Ok is not offered. For example, confirm() passes Yes|No with no
        // default, gets Ok here, and so returns false.
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    }
    // Held in a QPointer because exec() runs a nested event loop in which the parent window, and
    // with it the box, may be destroyed.
    QPointer<QMessageBox> box = new QMessageBox(iconFor(type), title, text, buttons,
                                                QApplication::activeWindow());
    for (QAbstractButton *button : box->buttons()) {
        const QString text = buttonText(box->standardButton(button));
        // Buttons for which buttonText() is empty keep Qt's own text.
        if (!text.isEmpty())
            button->setText(text);
    }
    // With no default given, QMessageBox chooses its own.
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    box->exec();
    // The box was destroyed during exec(), so no answer can be read.
    if (!box)
        return QMessageBox::NoButton;
    const auto answer = box->standardButton(box->clickedButton());
    delete box;
    // A box closed without a button click has no clicked button, which maps to NoButton and is
    // reported as Cancel.
    return answer == QMessageBox::NoButton ? QMessageBox::Cancel : answer;
}

void Dialogs::warning(const QString &text)
{
    show(MessageType::Warning, text);
}

void Dialogs::error(const QString &text)
{
    show(MessageType::Error, text);
}

void Dialogs::information(const QString &text)
{
    show(MessageType::Information, text);
}

bool Dialogs::confirm(const QString &text)
{
    // Under a recorder with no queued answer, Yes wins because its flag is lower than No's.
    return show(MessageType::Confirmation, text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace ui
