#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace testsupport {

// Stands in for the user of the module's error window (F_Erro) while it lives: the text of each
// window that shows is noted, and the window is closed again from its own event loop. Windows
// are told apart by name, so this works on a module loaded with dlopen too. Whatever a test
// does, an error window never stays up waiting for someone.
class ErrorWindowUser : public QObject
{
public:
    ErrorWindowUser() { qApp->installEventFilter(this); }
    ~ErrorWindowUser() override { qApp->removeEventFilter(this); }

    QStringList shownTexts;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Show || object->objectName() != QLatin1StringView("F_Erro"))
            return false;
        auto *window = qobject_cast<QDialog *>(object);
        if (!window)
            return false;
        const auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        shownTexts.append(text ? text->toPlainText() : QString());
        QPointer<QDialog> guard = window;
        QTimer::singleShot(0, this, [guard] {
            if (guard && guard->isVisible())
                guard->accept();
        });
        return false;
    }
};

} // namespace testsupport
