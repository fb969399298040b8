#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/ui/EventGuard.h"

namespace module {

// What the module has instead of an application object of its own: it owns every form and the
// data module the module creates, frees whatever is still alive when the library is unloaded,
// and knows the exception handler that takes over once the host has handed its connection over.
class ModuleApplication : public QObject
{
    Q_OBJECT

public:
    ModuleApplication();
    // Frees the owned objects still alive, newest first. Widgets are left alone when the host's
    // QApplication is already gone: destroying them then would crash the host on its way out.
    ~ModuleApplication() override;
    Q_DISABLE_COPY(ModuleApplication)

    // Takes ownership of an object created without a parent.
    void adopt(QObject *object);
    QList<QObject *> ownedObjects() const;

    // The hidden top-level window the module gets on its first DBSync; later calls keep it.
    void ensureHiddenWindow();
    QWidget *hiddenWindow() const { return m_hiddenWindow; }

    // The handler DBSync installs. The error dialog registers its Translate here; until it does,
    // the exception's text is shown through the dialogs service.
    void setSynchronisedHandler(ui::ExceptionHandler handler);
    ui::ExceptionHandler synchronisedHandler() const;

    static bool hasWidgetApplication();

private:
    QList<QPointer<QObject>> m_owned;
    QPointer<QWidget> m_hiddenWindow;
    ui::ExceptionHandler m_synchronisedHandler;
};

} // namespace module
