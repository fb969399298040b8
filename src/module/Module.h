#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QSqlDatabase;

namespace module {

class ModuleApplication;

// The module's life as the host sees it: start-up when the library loads, DBSync, any number of
// Ex_F_RRendimentoIndustrializados calls, LibExit, shut-down when the library is unloaded.
// ModuleExports.cpp turns these into the library's exports; tests drive them directly.
class Module
{
public:
    // One shared object of the start-up, in creation order: how to create it (storing it in its
    // module-wide reference) and how to let it go (take it, clear the reference, free it).
    struct SharedObject
    {
        QString name;
        bool needsWidgets = true;
        std::function<QObject *()> create;
        std::function<void()> release;
    };

    using Clock = std::function<QDateTime()>;

    static Module &instance();
    // Frees the instance once the library is on its way out of the process: after dlclose its
    // pointer is gone with the library's memory, so nothing would ever free it.
    static void destroyInstance();

    void startUp();
    void dbSync(QSqlDatabase *database);
    void exFRRendimentoIndustrializados(bool modal);
    void libExit();
    void shutDown();

    bool isStarted() const { return m_started; }
    bool isReleased() const { return m_released; }
    ModuleApplication *application() const { return m_application.get(); }

    // The desktop's clock for the server-clock check; tests put in their own.
    void setLocalClock(Clock clock) { m_localClock = std::move(clock); }
    QDateTime localClock() const;

    // False when the two clocks differ by more than three hours. The desktop's clock is read to
    // the second, as the server gives its own.
    static bool clocksAgree(const QDateTime &server, const QDateTime &local);
    static QString clockWarningText();

private:
    Module();
    ~Module();
    Q_DISABLE_COPY(Module)

    void createSharedObjects();
    void requireLive(const char *entryPoint) const;

    std::vector<SharedObject> m_sharedObjects;
    std::vector<bool> m_created;
    std::unique_ptr<ModuleApplication> m_application;
    Clock m_localClock;
    bool m_started = false;
    bool m_released = false;
};

} // namespace module
