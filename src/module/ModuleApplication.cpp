/*
 * Keeps QPointer references to adopted objects, so any object deleted elsewhere reads as null and
 * is skipped. The destructor frees the survivors, the hidden window is made on demand, and the
 * exception handler falls back to a plain error dialog.
 */
#include "module/ModuleApplication.h"

#include <QApplication>
#include <QWidget>

#include "platform/ui/Dialogs.h"

namespace module {

ModuleApplication::ModuleApplication()
{
    setObjectName(QStringLiteral("Application"));
}

ModuleApplication::~ModuleApplication()
{
    const bool widgetsAllowed = hasWidgetApplication();
    for (auto it = m_owned.crbegin(); it != m_owned.crend(); ++it) {
        QObject *object = it->data();
        if (!object)
            continue;
        if (object->isWidgetType() && !widgetsAllowed)
            continue;
        delete object;
    }
    if (m_hiddenWindow && widgetsAllowed)
        delete m_hiddenWindow.data();
}

void ModuleApplication::adopt(QObject *object)
{
    // Drops the entries whose objects are already gone, so the list does not fill up with dead
    // pointers across repeated screens.
    m_owned.removeAll(nullptr);
    m_owned.append(object);
}

QList<QObject *> ModuleApplication::ownedObjects() const
{
    QList<QObject *> alive;
    for (const QPointer<QObject> &object : m_owned) {
        if (object)
            alive.append(object.data());
    }
    return alive;
}

void ModuleApplication::ensureHiddenWindow()
{
    if (m_hiddenWindow || !hasWidgetApplication())
        return;
    m_hiddenWindow = new QWidget;
    m_hiddenWindow->setObjectName(QStringLiteral("ApplicationWindow"));
    // Never shown, and never the reason the host's event loop keeps running or stops.
    m_hiddenWindow->setAttribute(Qt::WA_QuitOnClose, false);
}

void ModuleApplication::setSynchronisedHandler(ui::ExceptionHandler handler)
{
    m_synchronisedHandler = std::move(handler);
}

ui::ExceptionHandler ModuleApplication::synchronisedHandler() const
{
    if (m_synchronisedHandler)
        return m_synchronisedHandler;
    // Returned fresh on each call while no handler is set, so DBSync installs this fallback until
    // the error dialog registers its own.
    return [](QObject *, const std::exception &error) {
        ui::Dialogs::error(ui::exceptionText(error));
    };
}

bool ModuleApplication::hasWidgetApplication()
{
    // False for a QCoreApplication or QGuiApplication host, and when no application object exists.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace module
