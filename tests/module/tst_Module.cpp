/*
 * Qt Test suite that drives the module singleton through its whole lifecycle: init starts it up, a
 * test may hand it a host connection through dbSync, opens the yield report screen modal or
 * non-modal, and cleanup calls libExit then shutDown. Host builds a fresh plant database on a
 * named connection and seeds velto_session rows that dbSync reads. ScreenWatcher is an
 * application-wide event filter that counts how often the screen appears and rejects modal
 * instances so the opening call can return. The tests check the shared globals the module creates
 * and frees, the language and company parameters, the server clock check and the custom exception
 * handler.
 */
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <stdexcept>

#include "forms/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "lookup/SharedDialog.h"
#include "module/Module.h"
#include "module/ModuleApplication.h"
#include "platform/db/Connection.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/format/FormatSettings.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TranslationDispatcher.h"
#include "reports/yield/U_RRendimentoIndustrializados.h"
#include "session/PlantDatabase.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_VELTO.h"
#include "support/EnvironmentVariable.h"
#include "support/ErrorWindowUser.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

// Connection name the Host registers; dbSyncTakesTheHandshake checks that the module's Database1
// ends up on this very connection, and ~Host removes it.
const char hostConnection[] = "tst-module-host";
// Object name the watcher matches on, and that nonModalIgnoresTheClock expects the screen to
// carry.
const char screenName[] = "F_RRendimentoIndustrializados";

// Watches the screen: counts how often it is shown and, when it runs modally, closes it as soon
// as it is up, as a user would.
class ScreenWatcher : public QObject
{
public:
    // Installing the filter on qApp lets it see events for every object. The destructor removes
    // it, so a watcher on the stack stops counting when its scope ends.
    ScreenWatcher() { qApp->installEventFilter(this); }
    ~ScreenWatcher() override { qApp->removeEventFilter(this); }

    // Counts every Show of the screen; shownModal counts only the modal ones, which are also the
    // ones this watcher closes.
    int shown = 0;
    int shownModal = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Matched by object name, not by class, so any object named like the screen is counted.
        if (event->type() == QEvent::Show
            && object->objectName() == QLatin1StringView(screenName)) {
            auto *dialog = qobject_cast<QDialog *>(object);
            ++shown;
            if (dialog && dialog->isModal()) {
                ++shownModal;
                // The QPointer keeps the deferred reject from touching a dialog already destroyed.
                // The zero-delay timer fires once the modal dialog's own event loop runs, and
                // rejecting it ends that loop so exFRRendimentoIndustrializados(true) returns.
                QPointer<QDialog> guard = dialog;
                QTimer::singleShot(0, this, [guard] {
                    if (guard)
                        guard->reject();
                });
            }
        }
        // Falls through to the base filter, which returns false, so the event is always passed on
        // and the screen still shows.
        return QObject::eventFilter(object, event);
    }
};

// A plant with an open host connection, as the host has it before DBSync.
class Host
{
public:
    // fresh is a member initialised before the body runs, so its location is ready when
    // plant::initialize opens the connection under hostConnection.
    explicit Host(Backend backend)
        : fresh(backend)
    {
        database = plant::initialize(fresh.location(), QLatin1StringView(hostConnection));
    }

    // Order matters: the module's Database1 is closed first, then the host's handle is closed and
    // reset to an empty QSqlDatabase, since removeDatabase expects no handle still in use.
    ~Host()
    {
        // The module lets go of the connection before the host closes it.
        if (DataModule_Library)
            DataModule_Library->Database1().close();
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1StringView(hostConnection));
    }

    // Inserts one velto_session row as name, c_value and n_value. A QVERIFY failure here returns
    // only from this helper, but the failure is still recorded against the test.
    void addRow(const QString &name, const QString &value, double order)
    {
        QSqlQuery query(database);
        QVERIFY(query.prepare(QStringLiteral(
            "INSERT INTO velto.velto_session (name, c_value, n_value) VALUES (?, ?, ?)")));
        query.addBindValue(name);
        query.addBindValue(value);
        query.addBindValue(order);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    // Declared before database so it exists when the constructor opens the connection and is
    // destroyed only after the destructor body has closed it.
    testsupport::FreshDatabase fresh;
    QSqlDatabase database;
};

// The module is a process-wide singleton shared by every test, which is why init and cleanup reset
// its clocks and restart it each time.
module::Module &theModule()
{
    return module::Module::instance();
}

// Reads the language from the data module's dispatcher; the tests expect 1 whenever no usable
// language parameter came from the host.
int activeLanguage()
{
    return DataModule_Library->siLangDispatcher_Main()->activeLanguage();
}

// Collects top-level widgets of the screen's class, so a screen already freed does not appear;
// used to prove a modal run leaves none behind.
QList<TF_RRendimentoIndustrializados *> liveScreens()
{
    QList<TF_RRendimentoIndustrializados *> screens;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *screen = qobject_cast<TF_RRendimentoIndustrializados *>(widget))
            screens.append(screen);
    }
    return screens;
}

} // namespace

class tst_Module : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // init and cleanup run around every test function, each data row included.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startUpCreatesTheSharedObjects();
    void dbSyncTakesTheHandshake_data();
    void dbSyncTakesTheHandshake();
    void languageParameter_data();
    void languageParameter();
    void secondDbSyncFindsNoRows_data();
    void secondDbSyncFindsNoRows();
    void dbSyncNeedsAConnection();
    void exceptionHandlerAfterDbSync();

    void clockCheck_data();
    void clockCheck();
    void clocksAgree_data();
    void clocksAgree();
    void nonModalIgnoresTheClock();
    void twoNonModalScreens();
    void screenBeforeDbSyncUsesTheOwnConnection();

    void libExitTwice();
    void noScreenAfterLibExit();
    void shutDownFreesWhatIsLeft();

private:
    // Holds the configuration files for the run; m_noMachineConfig lives from initTestCase to
    // cleanupTestCase.
    QTemporaryDir m_configDir;
    std::optional<testsupport::EnvironmentVariable> m_noMachineConfig;
};

// Points PCP050_CONFIG at none.ini in the temporary directory, which this suite never writes.
void tst_Module::initTestCase()
{
    // The machine's own configuration must not leak into the tests.
    m_noMachineConfig.emplace("PCP050_CONFIG",
                              QFile::encodeName(m_configDir.filePath(QStringLiteral("none.ini"))));
}

void tst_Module::cleanupTestCase()
{
    m_noMachineConfig.reset();
}

// Resets the server clock offset and clears the local clock function before startUp, so a test
// that failed midway cannot leave a moved clock behind for the next one.
void tst_Module::init()
{
    db::embedded::setClockOffsetSeconds(0);
    theModule().setLocalClock({});
    theModule().startUp();
}

// libExit comes before shutDown, and the clocks are reset afterwards. Tests that call libExit
// themselves rely on a second call doing nothing, which libExitTwice checks.
void tst_Module::cleanup()
{
    theModule().libExit();
    theModule().shutDown();
    theModule().setLocalClock({});
    db::embedded::setClockOffsetSeconds(0);
}

void tst_Module::startUpCreatesTheSharedObjects()
{
    QVERIFY(theModule().isStarted());
    QVERIFY(DataModule_Library);
    QCOMPARE(DataModule_Library->objectName(), QStringLiteral("DataModule_Library"));
    QVERIFY(theModule().application()->ownedObjects().contains(DataModule_Library));
    QVERIFY(F_Erro);
    QCOMPARE(F_Erro->objectName(), QStringLiteral("F_Erro"));
    QVERIFY(!F_Erro->isVisible());
    // The loop below puts F_Erro last among the dialogs, so together these checks require all five
    // dialogs to be created before the data module.
    QVERIFY(theModule().application()->ownedObjects().indexOf(F_Erro)
            < theModule().application()->ownedObjects().indexOf(DataModule_Library));
    // The dialogs in the order they are made, hidden, each under its own name.
    const QList<QWidget *> dialogs{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                   F_PesquisaGlobal5Report, F_Erro};
    const QStringList names{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                            "F_PesquisaGlobal5Report", "F_Erro"};
    const QList<QObject *> owned = theModule().application()->ownedObjects();
    for (int i = 0; i < dialogs.size(); ++i) {
        QVERIFY2(dialogs.at(i), qPrintable(names.at(i)));
        QCOMPARE(dialogs.at(i)->objectName(), names.at(i));
        QVERIFY(!dialogs.at(i)->isVisible());
        if (i > 0)
            QVERIFY(owned.indexOf(dialogs.at(i - 1)) < owned.indexOf(dialogs.at(i)));
    }
    // State before any dbSync: language 1, Database1 not attached to a host, no custom exception
    // handler, and the dd/MM/yyyy short date format.
    QCOMPARE(activeLanguage(), 1);
    QVERIFY(!DataModule_Library->Database1().isAttached());
    QVERIFY(!ui::hasCustomExceptionHandler());
    QCOMPARE(format::FormatSettings::instance().shortDateFormat(), QStringLiteral("dd/MM/yyyy"));
    // A second start-up changes nothing.
    TDataModule_Library *first = DataModule_Library;
    // A repeated startUp must keep the same data module rather than make a new one.
    theModule().startUp();
    QCOMPARE(DataModule_Library, first);
}

void tst_Module::dbSyncTakesTheHandshake_data()
{
    // Runs the test once for each backend row that testsupport provides.
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Module::dbSyncTakesTheHandshake()
{
    QFETCH(Backend, backend);
    Host host(backend);
    // Rows go in with order 2, 1, 3 and 0; the parameters come out in n_value order with every
    // "*BDE*" removed, so "*BDE*USER*BDE* NAME" becomes "USER NAME". The plain "LANGUAGE" row with
    // value 2 neither joins the parameters nor overrides language 3.
    host.addRow(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("5"), 2);
    host.addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    host.addRow(QStringLiteral("*BDE*USER*BDE* NAME"), QStringLiteral("pcp"), 3);
    host.addRow(QStringLiteral("LANGUAGE"), QStringLiteral("2"), 0);

    theModule().dbSync(&host.database);

    db::Connection &database1 = DataModule_Library->Database1();
    QVERIFY(database1.isAttached());
    QCOMPARE(database1.parameters(),
             (QStringList{"LANGUAGE=3", "DEFAULT COMPANY=5", "USER NAME=pcp"}));
    QCOMPARE(activeLanguage(), 3);
    // Consumed, except the row without the marker.
    QCOMPARE(testsupport::sessionRowNames(host.database), QStringList{QStringLiteral("LANGUAGE")});
    // The host's connection is the one the module works on.
    QVERIFY(host.database.isOpen());
    // The attached connection carries the host's name, so the module works on the host's
    // connection instead of opening its own.
    QCOMPARE(database1.database().connectionName(), QLatin1StringView(hostConnection));
}

void tst_Module::languageParameter_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("spanish") << QStringLiteral("2") << 2;
    QTest::newRow("english") << QStringLiteral("3") << 3;
    QTest::newRow("portuguese") << QStringLiteral("1") << 1;
    // A null value means no row is inserted at all, unlike the empty string, which inserts a row
    // with an empty c_value; every row apart from "1", "2" and "3" expects language 1.
    QTest::newRow("missing") << QString() << 1;
    QTest::newRow("empty") << QStringLiteral("") << 1;
    QTest::newRow("not a number") << QStringLiteral("en") << 1;
    QTest::newRow("not whole") << QStringLiteral("2.5") << 1;
}

void tst_Module::languageParameter()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    Host host(Backend::Sqlite);
    // isNull, not isEmpty, separates the "missing" row from the "empty" one.
    if (!value.isNull())
        host.addRow(QStringLiteral("*BDE*LANGUAGE"), value, 1);
    theModule().dbSync(&host.database);
    QCOMPARE(activeLanguage(), expected);
}

void tst_Module::secondDbSyncFindsNoRows_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Module::secondDbSyncFindsNoRows()
{
    QFETCH(Backend, backend);
    Host host(backend);
    host.addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    theModule().dbSync(&host.database);
    QCOMPARE(activeLanguage(), 2);
    // The first dbSync consumed the marked row, so the second finds none: no parameters, language
    // back to 1, while Database1 stays attached.
    theModule().dbSync(&host.database);
    QCOMPARE(DataModule_Library->Database1().parameters(), QStringList());
    QCOMPARE(activeLanguage(), 1);
    QVERIFY(DataModule_Library->Database1().isAttached());
}

void tst_Module::dbSyncNeedsAConnection()
{
    // A null host connection is rejected with std::invalid_argument.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, theModule().dbSync(nullptr));
}

void tst_Module::exceptionHandlerAfterDbSync()
{
    Host host(Backend::Sqlite);
    // The recorder captures message boxes; its count staying at 1 after dbSync shows later errors
    // go to the error window instead.
    ui::DialogRecorder recorder;
    QVERIFY(!ui::hasCustomExceptionHandler());
    // Before DBSync a plain message box shows the raw text.
    ui::handleEvent(nullptr, [] { throw std::runtime_error("ORA-20001: falhou"); });
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("ORA-20001: falhou")});

    theModule().dbSync(&host.database);
    QVERIFY(ui::hasCustomExceptionHandler());
    QVERIFY(F_Erro);
    // From then on the error window shows the database's text for it.
    const testsupport::ErrorWindowUser user;
    ui::handleEvent(nullptr, [] { throw std::runtime_error("ORA-00001: duplicado"); });
    QCOMPARE(user.shownTexts, QStringList{QStringLiteral(
                                  "Registro já cadastrado: a informação não pode ser gravada em "
                                  "duplicidade.")});
    QCOMPARE(recorder.count(), 1);

    // libExit removes the custom handler and frees the error window, leaving F_Erro null.
    theModule().libExit();
    QVERIFY(!ui::hasCustomExceptionHandler());
    QCOMPARE(F_Erro, nullptr);
}

void tst_Module::clockCheck_data()
{
    // The server gives whole seconds. The desktop's clock is read either before the server's
    // (so it lags by up to a second) or after it (so it leads): each case is set up so that the
    // second ticking over between the two reads cannot change the outcome.
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("localBeforeServer");
    QTest::addColumn<bool>("warning");
    QTest::newRow("same time") << qint64(0) << false << false;
    QTest::newRow("exactly three hours ahead") << qint64(10800) << false << false;
    QTest::newRow("exactly three hours behind") << qint64(-10800) << true << false;
    // Local is read before the server here, so in whole seconds the gap cannot drop below 10801
    // and the warning always appears; the "exactly three hours ahead" row reads local after the
    // server, so its gap cannot exceed 10800.
    QTest::newRow("three hours and a second ahead") << qint64(10801) << true << true;
    QTest::newRow("three hours and a second behind") << qint64(-10801) << false << true;
    QTest::newRow("a day ahead") << qint64(86400) << false << true;
}

void tst_Module::clockCheck()
{
    QFETCH(qint64, offset);
    QFETCH(bool, localBeforeServer);
    QFETCH(bool, warning);
    // Only the embedded server's clock can be moved.
    Host host(Backend::Sqlite);
    theModule().dbSync(&host.database);
    // The server offset is set after dbSync; the clock check itself runs inside
    // exFRRendimentoIndustrializados(true).
    db::embedded::setClockOffsetSeconds(offset);
    const QDateTime before = QDateTime::currentDateTime();
    // When localBeforeServer is set, the local clock returns the time captured above, which was
    // read before the server's clock; otherwise it reads the current time when called.
    theModule().setLocalClock(
        [&] { return localBeforeServer ? before : QDateTime::currentDateTime(); });

    ui::DialogRecorder recorder;
    ScreenWatcher watcher;
    // true opens the screen modally; the watcher rejects it so the call returns.
    theModule().exFRRendimentoIndustrializados(true);

    if (warning) {
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.last().type, ui::MessageType::Warning);
        QCOMPARE(recorder.last().text,
                 QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        QCOMPARE(recorder.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // When the clocks disagree the screen is never shown at all.
        QCOMPARE(watcher.shown, 0);
    } else {
        QCOMPARE(recorder.count(), 0);
        QCOMPARE(watcher.shownModal, 1);
    }
    // Freed before the call returned, in both cases.
    QCOMPARE(F_RRendimentoIndustrializados, nullptr);
    // Neither outcome leaves a top-level screen alive.
    QVERIFY(liveScreens().isEmpty());
}

void tst_Module::clocksAgree_data()
{
    QTest::addColumn<QDateTime>("server");
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<bool>("agree");
    // A fixed noon keeps every row independent of the current date.
    const QDateTime noon(QDate(2024, 5, 10), QTime(12, 0, 0));
    QTest::newRow("equal") << noon << noon << true;
    QTest::newRow("server 3h ahead") << noon.addSecs(10800) << noon << true;
    QTest::newRow("server 3h behind") << noon.addSecs(-10800) << noon << true;
    QTest::newRow("server 3h 1s ahead") << noon.addSecs(10801) << noon << false;
    QTest::newRow("server 3h 1s behind") << noon.addSecs(-10801) << noon << false;
    // A gap of 10800.999 seconds still agrees, so the milliseconds are dropped before comparing
    // with the 10800-second limit.
    QTest::newRow("milliseconds do not count")
        << noon.addSecs(-10800) << noon.addMSecs(999) << true;
    // Server 01:30 the next day against local 22:30 is three hours, which agrees, so full
    // date-times are compared, not times of day.
    QTest::newRow("across midnight") << QDateTime(QDate(2024, 5, 11), QTime(1, 30))
                                     << QDateTime(QDate(2024, 5, 10), QTime(22, 30)) << true;
    // An invalid server time never agrees.
    QTest::newRow("no server time") << QDateTime() << noon << false;
}

void tst_Module::clocksAgree()
{
    QFETCH(QDateTime, server);
    QFETCH(QDateTime, local);
    QFETCH(bool, agree);
    QCOMPARE(module::Module::clocksAgree(server, local), agree);
}

void tst_Module::nonModalIgnoresTheClock()
{
    Host host(Backend::Sqlite);
    theModule().dbSync(&host.database);
    // A day's offset would make the modal check warn; the non-modal path shows the screen without
    // any message.
    db::embedded::setClockOffsetSeconds(86400);
    ui::DialogRecorder recorder;
    ScreenWatcher watcher;
    theModule().exFRRendimentoIndustrializados(false);
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(watcher.shown, 1);
    QVERIFY(F_RRendimentoIndustrializados);
    QVERIFY(F_RRendimentoIndustrializados->isVisible());
    QVERIFY(!F_RRendimentoIndustrializados->isModal());
    QCOMPARE(F_RRendimentoIndustrializados->windowTitle(),
             QStringLiteral("PCP050 - Rendimento Industrializados"));
    QCOMPARE(F_RRendimentoIndustrializados->objectName(), QLatin1StringView(screenName));
    // Closing frees it, and the module forgets it.
    QPointer<TF_RRendimentoIndustrializados> screen = F_RRendimentoIndustrializados;
    screen->close();
    // Closing only schedules deletion, so deferred deletes are flushed before checking that the
    // screen and the global pointer are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!screen);
    QCOMPARE(F_RRendimentoIndustrializados, nullptr);
}

void tst_Module::twoNonModalScreens()
{
    Host host(Backend::Sqlite);
    theModule().dbSync(&host.database);
    // Each non-modal call makes a new screen; the global points at the latest, and both stay owned
    // by the application object.
    theModule().exFRRendimentoIndustrializados(false);
    QPointer<TF_RRendimentoIndustrializados> first = F_RRendimentoIndustrializados;
    theModule().exFRRendimentoIndustrializados(false);
    QPointer<TF_RRendimentoIndustrializados> second = F_RRendimentoIndustrializados;
    QVERIFY(first);
    QVERIFY(second);
    QVERIFY(first != second);
    QVERIFY(first->isVisible());
    QVERIFY(second->isVisible());
    const QList<QObject *> owned = theModule().application()->ownedObjects();
    QVERIFY(owned.contains(first.data()));
    QVERIFY(owned.contains(second.data()));
}

void tst_Module::screenBeforeDbSyncUsesTheOwnConnection()
{
    // Without DBSync the module connects by itself, from its deployment configuration.
    theModule().libExit();
    theModule().shutDown();
    testsupport::FreshDatabase fresh(Backend::Sqlite);
    {
        // Prepares the fresh database with a role password, then closes and removes the setup
        // connection, so the module has to open its own.
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("tst-setup"));
        plant::setRolePassword(setUp, QStringLiteral("ROLE0PASSWORD1"));
        setUp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst-setup"));
    const QString config = m_configDir.filePath(QStringLiteral("own.ini"));
    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The server, role_password and default_company keys; the test later expects company 6
        // from them.
        file.write("server=" + fresh.locationText().toUtf8()
                   + "\nrole_password=ROLE0PASSWORD1\ndefault_company=6\n");
    }
    // Points PCP050_CONFIG at own.ini before the module starts again.
    const testsupport::EnvironmentVariable deployment("PCP050_CONFIG", QFile::encodeName(config));
    theModule().startUp();

    ScreenWatcher watcher;
    theModule().exFRRendimentoIndustrializados(true);
    QCOMPARE(watcher.shownModal, 1);
    db::Connection &database1 = DataModule_Library->Database1();
    // Connected but not attached: the connection is the module's own, so no host parameters apply,
    // the language stays 1 and no custom handler is installed.
    QVERIFY(database1.isConnected());
    QVERIFY(!database1.isAttached());
    QCOMPARE(EmpresaAtual().toLongLong(), qint64(6));
    QCOMPARE(activeLanguage(), 1);
    QVERIFY(!ui::hasCustomExceptionHandler());
}

void tst_Module::libExitTwice()
{
    Host host(Backend::Sqlite);
    theModule().dbSync(&host.database);
    theModule().exFRRendimentoIndustrializados(false);
    QPointer<TF_RRendimentoIndustrializados> screen = F_RRendimentoIndustrializados;
    QPointer<TDataModule_Library> dataModule = DataModule_Library;

    // libExit nulls every shared global and destroys the data module.
    theModule().libExit();
    QCOMPARE(DataModule_Library, nullptr);
    QCOMPARE(F_Erro, nullptr);
    QCOMPARE(F_PesquisaGlobal, nullptr);
    QCOMPARE(F_PesquisaGlobal2, nullptr);
    QCOMPARE(F_PesquisaGlobal5, nullptr);
    QCOMPARE(F_PesquisaGlobal5Report, nullptr);
    QVERIFY(!dataModule);
    // A caller that still reaches for a shared pick list is told so, in words.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             sharedDialog(F_PesquisaGlobal5Report, "F_PesquisaGlobal5Report"));
    // The module's named "Data_Base" connection is no longer registered.
    QCOMPARE(db::Connection::find(QStringLiteral("Data_Base")), nullptr);
    // The host's connection stays open: the module only let go of it.
    QVERIFY(host.database.isOpen());
    QSqlQuery stillWorks(host.database);
    QVERIFY(stillWorks.exec(QStringLiteral("SELECT count(*) FROM velto.velto_session")));
    // ...and holds none of the module's routines, whose code goes when the host unloads it.
    QVERIFY(!stillWorks.exec(QStringLiteral("SELECT velto_pkg_velto_get_empresa()")));
    QVERIFY(stillWorks.exec(QStringLiteral("SELECT upper('a')")));
    // The non-modal screen is the application object's, not LibExit's.
    QVERIFY(screen);

    // Snapshot of the owned objects; a second libExit must leave them unchanged and the non-modal
    // screen alive.
    const QList<QObject *> owned = theModule().application()->ownedObjects();
    theModule().libExit();
    QCOMPARE(theModule().application()->ownedObjects(), owned);
    QVERIFY(screen);
    QCOMPARE(DataModule_Library, nullptr);
}

void tst_Module::noScreenAfterLibExit()
{
    theModule().libExit();
    // After libExit the screen cannot open: the call throws std::logic_error and no screen is
    // created.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, theModule().exFRRendimentoIndustrializados(false));
    QVERIFY(liveScreens().isEmpty());
}

void tst_Module::shutDownFreesWhatIsLeft()
{
    Host host(Backend::Sqlite);
    theModule().dbSync(&host.database);
    theModule().exFRRendimentoIndustrializados(false);
    QPointer<TF_RRendimentoIndustrializados> screen = F_RRendimentoIndustrializados;
    // The application object's hidden window exists but is never visible.
    QPointer<QWidget> hidden = theModule().application()->hiddenWindow();
    QVERIFY(hidden);
    QVERIFY(!hidden->isVisible());
    // Sets an active form name so the test can check that shutDown clears it.
    NomeFormularioAtivo = QStringLiteral("F_Something");
    theModule().libExit();
    theModule().shutDown();
    // shutDown frees the leftover screen and the hidden window and clears the form name, while the
    // host connection stays open.
    QVERIFY(!screen);
    QVERIFY(!hidden);
    QCOMPARE(F_RRendimentoIndustrializados, nullptr);
    QCOMPARE(NomeFormularioAtivo, QString());
    QVERIFY(host.database.isOpen());
}

// QTEST_MAIN creates the QApplication the widgets need; the moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Module)
#include "tst_Module.moc"
