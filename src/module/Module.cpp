#include "module/Module.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "forms/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "module/ModuleApplication.h"
#include "platform/db/Connection.h"
#include "platform/format/FormatSettings.h"
#include "platform/report/SharedResources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TranslationDispatcher.h"
#include "reports/framework/U_RelatorioExportar.h"
#include "reports/yield/U_RRendimentoIndustrializados.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_VELTO.h"

namespace module {
namespace {

constexpr qint64 clockToleranceSeconds = 3 * 60 * 60;

int languageParameter(const QString &text)
{
    bool ok = false;
    const int language = text.trimmed().toInt(&ok);
    return ok ? language : int(ui::TranslationDispatcher::Portuguese);
}

// Never destroyed by the runtime: shutDown() does the work while the host is still alive, and
// the unload routine frees the object itself.
Module *&instanceSlot()
{
    static Module *module = nullptr;
    return module;
}

} // namespace

Module &Module::instance()
{
    Module *&module = instanceSlot();
    if (!module)
        module = new Module;
    return *module;
}

void Module::destroyInstance()
{
    delete std::exchange(instanceSlot(), nullptr);
}

Module::~Module() = default;

Module::Module()
{
    // The shared objects in the order the module creates them.
    m_sharedObjects.push_back({
        QStringLiteral("F_PesquisaGlobal"),
        true,
        [] { return F_PesquisaGlobal = new TF_PesquisaGlobal; },
        [] { delete std::exchange(F_PesquisaGlobal, nullptr); },
    });
    m_sharedObjects.push_back({
        QStringLiteral("F_PesquisaGlobal2"),
        true,
        [] { return F_PesquisaGlobal2 = new TF_PesquisaGlobal2; },
        [] { delete std::exchange(F_PesquisaGlobal2, nullptr); },
    });
    m_sharedObjects.push_back({
        QStringLiteral("F_PesquisaGlobal5"),
        true,
        [] { return F_PesquisaGlobal5 = new TF_PesquisaGlobal5; },
        [] { delete std::exchange(F_PesquisaGlobal5, nullptr); },
    });
    m_sharedObjects.push_back({
        QStringLiteral("F_PesquisaGlobal5Report"),
        true,
        [] { return F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report; },
        [] { delete std::exchange(F_PesquisaGlobal5Report, nullptr); },
    });
    m_sharedObjects.push_back({
        QStringLiteral("F_Erro"),
        true,
        [this] {
            F_Erro = new TF_Erro;
            // Translate takes over from DBSync on; it goes with the window at LibExit.
            m_application->setSynchronisedHandler([](QObject *sender, const std::exception &error) {
                if (F_Erro)
                    F_Erro->Translate(sender, error);
                else
                    ui::Dialogs::error(ui::exceptionText(error));
            });
            return F_Erro;
        },
        [this] {
            m_application->setSynchronisedHandler({});
            delete std::exchange(F_Erro, nullptr);
        },
    });
    m_sharedObjects.push_back({
        QStringLiteral("DataModule_Library"),
        false,
        [] { return DataModule_Library = new TDataModule_Library; },
        [] { delete std::exchange(DataModule_Library, nullptr); },
    });
}

void Module::startUp()
{
    if (m_started)
        return;
    m_started = true;
    m_released = false;
    m_application = std::make_unique<ModuleApplication>();
    m_created.assign(m_sharedObjects.size(), false);
    // Here and not by a global of the dialog's unit: the start-up runs while the library loads.
    registerRelatorioExportar();
    // Qt's widgets need no deferred start-up of their own.
    createSharedObjects();
    format::FormatSettings::instance().setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
}

void Module::createSharedObjects()
{
    const bool widgets = ModuleApplication::hasWidgetApplication();
    for (size_t i = 0; i < m_sharedObjects.size(); ++i) {
        const SharedObject &shared = m_sharedObjects[i];
        if (m_created[i])
            continue;
        if (shared.needsWidgets && !widgets) {
            // A host that loads the module before creating its QApplication breaks the host
            // contract; the forms wait for the next entry point instead of crashing the host.
            std::fprintf(stderr, "pcp050: no QApplication yet; %s is created later\n",
                         qPrintable(shared.name));
            continue;
        }
        m_application->adopt(shared.create());
        m_created[i] = true;
    }
}

void Module::requireLive(const char *entryPoint) const
{
    if (!m_started || m_released)
        throw std::logic_error(std::string(entryPoint)
                               + " called while the module is not loaded or after LibExit");
}

void Module::dbSync(QSqlDatabase *database)
{
    requireLive("DBSync");
    if (!database)
        throw std::invalid_argument("DBSync needs the host's database connection");
    createSharedObjects();

    m_application->ensureHiddenWindow();
    ui::setExceptionHandler(m_application->synchronisedHandler());

    db::Connection &database1 = DataModule_Library->Database1();
    database1.close();
    database1.attach(*database);
    const QString parameters = LerParametrosSessao();
    // The parameter list can be replaced only while the connection is detached.
    database1.detach();
    database1.setParameters(parameters.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    database1.attach(*database);

    DataModule_Library->siLangDispatcher_Main()->setActiveLanguage(
        languageParameter(database1.parameter(QStringLiteral("LANGUAGE"))));
}

void Module::exFRRendimentoIndustrializados(bool modal)
{
    requireLive("Ex_F_RRendimentoIndustrializados");
    if (!ModuleApplication::hasWidgetApplication())
        throw std::logic_error("the host must create its QApplication before opening a screen");
    createSharedObjects();

    auto *screen = new TF_RRendimentoIndustrializados;
    m_application->adopt(screen);
    F_RRendimentoIndustrializados = screen;

    // When the server cannot be asked, the screen stays, unshown, until unload.
    const QDateTime server = DataServidor();
    const QDateTime local = localClock();

    if (!modal) {
        // The host runs it from its own event loop: closing it is the last the host hears of
        // it, so it goes then, with the key filter it put on the application.
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        return;
    }
    const QPointer<TF_RRendimentoIndustrializados> modalScreen = screen;
    if (clocksAgree(server, local))
        modalScreen->exec();
    else
        ui::Dialogs::warning(clockWarningText());
    delete modalScreen.data();
}

void Module::libExit()
{
    if (!m_started || m_released)
        return;
    m_released = true;
    // The error dialog goes with the shared objects, so its handler goes first.
    ui::resetExceptionHandler();
    for (size_t i = 0; i < m_sharedObjects.size(); ++i) {
        if (!m_created[i])
            continue;
        m_created[i] = false;
        m_sharedObjects[i].release();
    }
    // The host's Qt keeps nothing of ours: no font substitutes, no post routine whose code
    // goes when the library is unloaded.
    report::releaseSharedResources();
}

void Module::shutDown()
{
    if (!m_started)
        return;
    ui::resetExceptionHandler();
    // A host that ends its application and its process without LibExit unloads us on its way
    // out: the screens can no longer be torn down, and closing the queries they own would call
    // into them. The connection lets go of the host's handle all the same.
    if (!ModuleApplication::hasWidgetApplication() && DataModule_Library)
        DataModule_Library->Database1().forgetOpenQueries();
    // Whatever LibExit did not free goes with the application object: non-modal screens, and
    // everything when the host never called LibExit.
    if (!m_released) {
        for (size_t i = 0; i < m_sharedObjects.size(); ++i) {
            if (m_created[i]
                && (!m_sharedObjects[i].needsWidgets || ModuleApplication::hasWidgetApplication()))
                m_sharedObjects[i].release();
        }
    }
    m_application.reset();
    report::releaseSharedResources();
    FinalizeVelto();
    m_started = false;
    m_released = false;
}

QDateTime Module::localClock() const
{
    return m_localClock ? m_localClock() : QDateTime::currentDateTime();
}

bool Module::clocksAgree(const QDateTime &server, const QDateTime &local)
{
    if (!server.isValid() || !local.isValid())
        return false;
    const QDateTime localSeconds(local.date(),
                                 QTime(local.time().hour(), local.time().minute(),
                                       local.time().second()),
                                 local.timeSpec());
    const qint64 difference = localSeconds.secsTo(server);
    return difference <= clockToleranceSeconds && difference >= -clockToleranceSeconds;
}

QString Module::clockWarningText()
{
    return QStringLiteral("Data/hora do servidor é muito diferente do computador local.");
}

} // namespace module
