// A host written from the host contract alone: it knows the library's file and its three C
// entry points, and nothing of the module's code.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>

#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "session/PlantDatabase.h"
#include "support/EnvironmentVariable.h"
#include "support/PdfTools.h"
#include "support/PlantFixture.h"
#include "support/ServerLog.h"
#include "support/TestDatabases.h"
#include "support/XlsxReader.h"

using testsupport::Backend;

namespace {

using DBSyncFunction = void (*)(void *, void *, void *);
using OpenFunction = void (*)(void *, unsigned char);
using LibExitFunction = void (*)();

const char hostConnection[] = "suite-host";
const char screenName[] = "F_RRendimentoIndustrializados";

QString libraryPath()
{
    return QStringLiteral(PCP050_LIB_DIR "/libpcp050.so");
}

QSqlDatabase openAsTheHost(const testsupport::FreshDatabase &fresh)
{
    const db::DatabaseLocation location = fresh.location();
    if (fresh.backend() == Backend::Sqlite) {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                          QLatin1StringView(hostConnection));
        database.setDatabaseName(QStringLiteral(":memory:"));
        if (!database.open())
            qFatal("%s", qPrintable(database.lastError().text()));
        const QStringList schemas{"velto",     "velto_fis", "velto_pcp",
                                  "velto_pec", "velto_ven", "velto_mat"};
        for (const QString &schema : schemas) {
            QSqlQuery attach(database);
            attach.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + schema);
            attach.addBindValue(
                QString(location.folder + QLatin1Char('/') + schema + QStringLiteral(".sqlite")));
            if (!attach.exec())
                qFatal("%s", qPrintable(attach.lastError().text()));
        }
        return database;
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                                      QLatin1StringView(hostConnection));
    database.setHostName(location.host);
    database.setPort(location.port);
    database.setDatabaseName(location.databaseName);
    database.setUserName(location.userName);
    if (!database.open())
        qFatal("%s", qPrintable(database.lastError().text()));
    return database;
}

void addRow(QSqlDatabase &database, const QString &name, const QString &value, double order)
{
    QSqlQuery insert(database);
    insert.prepare(QStringLiteral(
        "INSERT INTO velto.velto_session (name, c_value, n_value) VALUES (?, ?, ?)"));
    insert.addBindValue(name);
    insert.addBindValue(value);
    insert.addBindValue(order);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
}

QList<QWidget *> screens()
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1StringView(screenName))
            found.append(widget);
    }
    return found;
}

// The module's shared windows, as a host sees them among its application's windows.
QStringList sharedWindows()
{
    QStringList names;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const QString name = widget->objectName();
        if (name.startsWith(QLatin1StringView("F_")) && name != QLatin1StringView(screenName))
            names.append(widget->isVisible() ? name + QLatin1StringView(" (shown)") : name);
    }
    names.sort();
    return names;
}

// What the user does: closes a modal screen once it is up, confirms a message box, answers the
// windows the test tells it about, and counts the language changes the application hears of.
class User : public QObject
{
public:
    using Answer = std::function<void(QWidget *window)>;

    User() { qApp->installEventFilter(this); }
    ~User() override { qApp->removeEventFilter(this); }

    // The next time a window named `name` shows, `answer` runs once the window's own event loop
    // is going; whatever the answer leaves open is then closed, so a failure never hangs.
    void answer(const QString &name, Answer answer) { m_answers[name] = std::move(answer); }

    int modalScreens = 0;
    QStringList messages;
    QStringList answered;
    int languageChanges = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange && object == qApp)
            ++languageChanges;
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(object)) {
            messages.append(box->text());
            QPointer<QMessageBox> guard = box;
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    guard->accept();
            });
            return false;
        }
        auto *dialog = qobject_cast<QDialog *>(object);
        const auto found = m_answers.find(object->objectName());
        if (found != m_answers.end()) {
            Answer answer = std::move(found->second);
            m_answers.erase(found);
            QPointer<QDialog> guard = dialog;
            const QString name = object->objectName();
            QTimer::singleShot(0, this, [this, guard, answer, name] {
                if (!guard)
                    return;
                answered.append(name);
                answer(guard);
                if (guard && guard->isVisible())
                    guard->reject();
            });
        } else if (object->objectName() == QLatin1StringView(screenName) && dialog
                   && dialog->isModal()) {
            ++modalScreens;
            QPointer<QDialog> guard = dialog;
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    guard->reject();
            });
        }
        return false;
    }

private:
    std::map<QString, Answer> m_answers;
};

// The library as the host holds it: its handle and its three entry points.
struct Library
{
    void *handle = nullptr;
    DBSyncFunction dbSync = nullptr;
    OpenFunction open = nullptr;
    LibExitFunction libExit = nullptr;
};

Library loadLibrary()
{
    Library library;
    library.handle = dlopen(QFile::encodeName(libraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle)
        return library;
    library.dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library.handle, "DBSync"));
    library.open = reinterpret_cast<OpenFunction>(
        dlsym(library.handle, "Ex_F_RRendimentoIndustrializados"));
    library.libExit = reinterpret_cast<LibExitFunction>(dlsym(library.handle, "LibExit"));
    return library;
}

// The host's plant: its default company 3 has one line with one packing process, two products
// and two shifts, and made a product in January 2024.
const char hostPlantRows[] = R"(
em|3|Frigorifico Tres
emp|3
tu|1|Manhã
tu|2|Tarde
mt|1|A
pc|3|Embalagem
pr|100|10|Pernil|KG|1
pr|200|20|Presunto|KG|1
lp|1|Linha Um|3|I|1
lpp|1|1|3|1|8
tp|10|3|1|2024-01-10 08:00:00|~
itp|1000|10|200|3|80
op|500|10|3|100|KG
pd|500|100|60|1
le|1000|200|75|1|1
)";

// What a host does to pick the session's company: the server's own routine, on its connection.
void setSessionCompany(QSqlDatabase &database, Backend backend, int company)
{
    QSqlQuery call(database);
    call.prepare(backend == Backend::Sqlite
                     ? QStringLiteral("SELECT velto_pkg_velto_set_empresa(?)")
                     : QStringLiteral("SELECT velto.pkg_velto_set_empresa(?)"));
    call.addBindValue(double(company));
    QVERIFY2(call.exec(), qPrintable(call.lastError().text()));
}

// Chooses the row of the pick list's grid that shows `text` and confirms it.
void pickRow(QWidget *pickList, const QString &text)
{
    auto *grid = pickList->findChild<QTableView *>(QStringLiteral("DBGrid1"));
    QVERIFY(grid);
    const QAbstractItemModel *model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() != text)
                continue;
            grid->setCurrentIndex(model->index(row, column));
            QTest::mouseClick(pickList->findChild<QAbstractButton *>(QStringLiteral("B_OK")),
                              Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("the pick list has no row ") + text));
}

// A plant for the host: its schema and, unless `rows` is null, a few rows.
void preparePlant(const testsupport::FreshDatabase &fresh, const char *rows)
{
    {
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("setup"));
        if (rows)
            testsupport::loadFixture(setUp, QString::fromUtf8(rows));
        setUp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
}

// What the host holds while the screen is up: its connection and the library.
struct Host
{
    QSqlDatabase database;
    Library library;
    QPointer<QWidget> screen;
};

// The host's first steps on the small plant: the plant, the host's connection to it and the
// hand-shake row of the default company 3.
void connectHost(const testsupport::FreshDatabase &fresh, Host &host)
{
    preparePlant(fresh, hostPlantRows);
    if (QTest::currentTestFailed())
        return;
    host.database = openAsTheHost(fresh);
    addRow(host.database, QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("3"), 1);
}

// Loads the library, hands it the connection, picks company 3 for the session when
// `pickCompany` and opens the screen non-modally, as the only screen up.
void showScreen(Host &host, Backend backend, bool pickCompany)
{
    host.library = loadLibrary();
    QVERIFY2(host.library.handle, dlerror());
    host.library.dbSync(nullptr, &host.database, nullptr);
    if (pickCompany)
        setSessionCompany(host.database, backend, 3);
    host.library.open(nullptr, 0);
    QCOMPARE(screens().size(), 1);
    host.screen = screens().first();
}

// The host's last steps after LibExit: it closes its connection before it unloads the
// library, and the unloading takes the screen with it.
void unloadLibrary(Host &host)
{
    host.database.close();
    host.database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1StringView(hostConnection));
    QCOMPARE(dlclose(host.library.handle), 0);
    QVERIFY(!host.screen);
}

template<typename Widget>
Widget *child(QWidget *parent, const char *name)
{
    auto *widget = parent->findChild<Widget *>(QLatin1StringView(name));
    if (!widget)
        qWarning("no widget %s", name);
    return widget;
}

// The host's last steps also after a failed one: a screen left behind would be found by the
// next test.
[[nodiscard]] auto unloadWhenDone(Host &host)
{
    return qScopeGuard([&host] {
        if (!host.library.handle)
            return;
        host.library.libExit();
        unloadLibrary(host);
    });
}

// In the export dialog the preview opens next, the user saves the rows as "Excel" at
// `workbook`, then the report as "PDF" at `pdf`.
void saveBothFormats(User &user, const QString &workbook, const QString &pdf)
{
    user.answer(QStringLiteral("F_RelatorioExportar"), [workbook, pdf](QWidget *dialog) {
        auto *format = child<QComboBox>(dialog, "cxComboFormaExportar");
        auto *path = child<QLineEdit>(dialog, "caminho");
        auto *salvar = child<QAbstractButton>(dialog, "B_Localiza");
        if (!format || !path || !salvar)
            return;
        format->setCurrentIndex(0);
        path->setText(workbook);
        QTest::mouseClick(salvar, Qt::LeftButton);
        format->setCurrentIndex(1);
        path->setText(pdf);
        QTest::mouseClick(salvar, Qt::LeftButton);
    });
}

} // namespace

class tst_HostLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void noCodeRunsBeforeStartUp();
    void hostSession_data();
    void hostSession();
    void closedScreenIsFreed_data();
    void closedScreenIsFreed();
    void pickLists_data();
    void pickLists();
    void reportThenUnload_data();
    void reportThenUnload();
    void accountingFailureListsAndClears_data();
    void accountingFailureListsAndClears();
    void lostSessionShowsTheErrorWindow();
    void printSpoolsIntoAPrivateFolder_data();
    void printSpoolsIntoAPrivateFolder();
    void codeFieldKeepsTheSignInFront();
    void handShakeRowsStayWithTheirSession();
    void ownConnectionKeepsTheRolePasswordOutOfTheServerLog();
    void previewExports_data();
    void previewExports();
    void chartInPreviewAndExport_data();
    void chartInPreviewAndExport();

private:
    QTemporaryDir m_configDir;
    std::optional<testsupport::EnvironmentVariable> m_noMachineConfig;
};

void tst_HostLoad::initTestCase()
{
    // The machine's own configuration must not leak into the tests.
    m_noMachineConfig.emplace("PCP050_CONFIG",
                              QFile::encodeName(m_configDir.filePath(QStringLiteral("none.ini"))));
    QVERIFY2(QFile::exists(libraryPath()), qPrintable(libraryPath()));
}

void tst_HostLoad::cleanupTestCase()
{
    m_noMachineConfig.reset();
}

// The start-up runs while the library is being loaded, in an order between its files that no
// one chooses: a global object that needs code to be built (a QString, a QList) may not be built
// yet when the start-up reads it. So no file of the library has such objects. Load-time code
// runs only for Qt's resource registration, which reads nothing of ours, and in U_VELTO.cpp,
// whose one global with a destructor is built at compile time (constinit) and only has that
// destructor registered then.
void tst_HostLoad::noCodeRunsBeforeStartUp()
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("--defined-only"), libraryPath()});
    QVERIFY(nm.waitForFinished(60000));
    QCOMPARE(nm.exitCode(), 0);
    QStringList files;
    const QStringList lines = QString::fromLatin1(nm.readAllStandardOutput()).split('\n');
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(QLatin1StringView("_GLOBAL__sub_I_"));
        if (at < 0)
            continue;
        const QString file = line.mid(at + 15);
        if (!file.startsWith(QLatin1StringView("qrc_")) && file != QLatin1StringView("U_VELTO.cpp"))
            files.append(file);
    }
    QVERIFY2(files.isEmpty(), qPrintable(QStringLiteral("global objects built at load time in: ")
                                         + files.join(QStringLiteral(", "))));
}

void tst_HostLoad::hostSession_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("languageChanges");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        QTest::addRow("spanish:%s", b.constData()) << backend << "2" << true;
        QTest::addRow("portuguese:%s", b.constData()) << backend << "1" << false;
    }
}

void tst_HostLoad::hostSession()
{
    QFETCH(Backend, backend);
    QFETCH(QString, language);
    QFETCH(bool, languageChanges);

    testsupport::FreshDatabase fresh(backend);
    preparePlant(fresh, nullptr);

    QSqlDatabase database = openAsTheHost(fresh);
    addRow(database, QStringLiteral("*BDE*LANGUAGE"), language, 1);
    addRow(database, QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("3"), 2);
    addRow(database, QStringLiteral("HOST OWN ROW"), QStringLiteral("x"), 3);

    User user;
    const Library library = loadLibrary();
    QVERIFY2(library.handle, dlerror());
    QVERIFY(library.dbSync && library.open && library.libExit);
    // The module's own code stays inside.
    QCOMPARE(dlsym(library.handle, "_ZN6module6Module8instanceEv"), nullptr);
    QCOMPARE(dlsym(library.handle, "LerParametrosSessao"), nullptr);
    QVERIFY(screens().isEmpty());
    // Start-up made the shared dialogs, hidden; the pick lists have no export of their own.
    const QStringList shared{"F_Erro", "F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                             "F_PesquisaGlobal5Report"};
    QCOMPARE(sharedWindows(), shared);

    library.dbSync(nullptr, &database, nullptr);
    QCoreApplication::processEvents();
    QCOMPARE(testsupport::sessionRowNames(database), QStringList{QStringLiteral("HOST OWN ROW")});
    QCOMPARE(user.languageChanges > 0, languageChanges);

    // Non-modal: the call returns with the screen up.
    library.open(nullptr, 0);
    QCOMPARE(screens().size(), 1);
    QPointer<QWidget> nonModal = screens().first();
    QVERIFY(nonModal->isVisible());
    QCOMPARE(nonModal->windowTitle(), QStringLiteral("PCP050 - Rendimento Industrializados"));
    // The screen keeps its export button hidden: no path from a host reaches the exports.
    const QWidget *exportButton = nonModal->findChild<QWidget *>(QStringLiteral("B_Exportar"));
    QVERIFY(exportButton);
    QVERIFY(!exportButton->isVisibleTo(nonModal));

    // Modal: the call returns once the user closed it, and the screen is gone.
    library.open(nullptr, 1);
    QCOMPARE(user.modalScreens, 1);
    QCOMPARE(screens(), QList<QWidget *>{nonModal.data()});
    QVERIFY(user.messages.isEmpty());

    if (backend == Backend::Sqlite) {
        // The embedded server's clock a day ahead: a warning instead of the screen.
        {
            const testsupport::EnvironmentVariable clock("PCP050_SERVER_CLOCK_OFFSET", "86400");
            library.open(nullptr, 2);
        }
        QCOMPARE(user.modalScreens, 1);
        QCOMPARE(user.messages,
                 QStringList{QStringLiteral("Data/hora do servidor é muito diferente do computador "
                                            "local.")});
        QCOMPARE(screens(), QList<QWidget *>{nonModal.data()});
    }

    const auto visualiza = [] {
        return QCoreApplication::translate("TF_Print_Form5", "&Visualiza");
    };
    QCOMPARE(visualiza(), language == QLatin1StringView("2") ? QStringLiteral("&Ver")
                                                             : QStringLiteral("&Visualiza"));
    library.libExit();
    QCOMPARE(sharedWindows(), QStringList());
    library.libExit();
    QVERIFY(nonModal);
    // The host's application keeps none of the module's translations.
    QCOMPARE(visualiza(), QStringLiteral("&Visualiza"));
    // The host's connection is still the host's.
    QVERIFY(database.isOpen());
    QCOMPARE(testsupport::sessionRowNames(database), QStringList{QStringLiteral("HOST OWN ROW")});

    // The embedded server's routines live on the host's connection but their code is the
    // library's: the host closes its connection before it unloads the library.
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1StringView(hostConnection));

    QCOMPARE(dlclose(library.handle), 0);
    // Unloading frees what the module still owned.
    QVERIFY(!nonModal);
    QVERIFY(screens().isEmpty());
}

void tst_HostLoad::closedScreenIsFreed_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// A host that opens the screen non-modally for a user who closes it, twenty times over: each
// screen goes when it is closed, by its Sair button or by its close box, instead of staying
// hidden until the library is unloaded.
void tst_HostLoad::closedScreenIsFreed()
{
    QFETCH(Backend, backend);
    testsupport::FreshDatabase fresh(backend);
    Host host;
    connectHost(fresh, host);
    User user;
    host.library = loadLibrary();
    QVERIFY2(host.library.handle, dlerror());
    host.library.dbSync(nullptr, &host.database, nullptr);

    for (int i = 0; i < 20; ++i) {
        host.library.open(nullptr, 0);
        QCOMPARE(screens().size(), 1);
        const QPointer<QWidget> screen = screens().first();
        if (i % 2 == 0)
            QTest::mouseClick(child<QAbstractButton>(screen, "B_Sair"), Qt::LeftButton);
        else
            QVERIFY(screen->close());
        // What the host's event loop does next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(!screen, qPrintable(QStringLiteral("screen %1 is still there").arg(i + 1)));
    }
    QVERIFY(user.messages.isEmpty());
    host.library.libExit();
    unloadLibrary(host);
}

void tst_HostLoad::pickLists_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

namespace {

const char accountingText[] = "CTB_ONLINE: lançamento recusado pela contabilidade";

void failWithAccountingMarker(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_error(context, accountingText, -1);
}

void execDirect(QSqlDatabase &database, const QString &statement)
{
    QSqlQuery query(database);
    QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
}

int inconsistencies(QSqlDatabase &database)
{
    QSqlQuery query(database);
    query.exec(QStringLiteral("SELECT count(*) FROM velto_fis.inconsistencia_contabilizacao"));
    return query.next() ? query.value(0).toInt() : -1;
}

// Notes the windows the user gets to see and closes the inconsistency listing with Esc once it
// is up, after reading its grid.
class ListingReader : public QObject
{
public:
    ListingReader() { qApp->installEventFilter(this); }
    ~ListingReader() override { qApp->removeEventFilter(this); }

    QStringList windows;
    QStringList listedKeys;
    QString footer;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(object);
        if (event->type() != QEvent::Show || !window || !window->isWindow())
            return false;
        windows.append(window->objectName());
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            QPointer<QMessageBox> guard = box;
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    guard->accept();
            });
        }
        if (window->objectName() != QLatin1StringView("F_ProcessarContabilizacaoInconsistencia"))
            return false;
        if (auto *grid = window->findChild<QTableView *>(QStringLiteral("cxGrid1"))) {
            const QAbstractItemModel *model = grid->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    if (model->headerData(column, Qt::Horizontal).toString()
                        == QLatin1StringView("Chave"))
                        listedKeys.append(model->index(row, column).data().toString());
                }
            }
        }
        if (auto *label = window->findChild<QLabel *>(QStringLiteral("cxGrid1Footer")))
            footer = label->text();
        QPointer<QWidget> guard = window;
        QTimer::singleShot(0, this, [guard] {
            if (guard)
                QTest::keyClick(guard, Qt::Key_Escape);
        });
        return false;
    }
};

} // namespace

// Each pick list of the screen opens through the host, by its button and by F3, and hands back
// the chosen code. After LibExit a screen that outlived it answers with a message.
void tst_HostLoad::pickLists()
{
    QFETCH(Backend, backend);
    testsupport::FreshDatabase fresh(backend);
    Host host;
    connectHost(fresh, host);
    if (QTest::currentTestFailed())
        return;
    User user;
    showScreen(host, backend, false);
    if (QTest::currentTestFailed())
        return;
    QWidget *screen = host.screen;

    struct Pick
    {
        const char *field;
        const char *button; // null: F3 in the field
        const char *row;
        const char *code;
        const char *caption;
        const char *captionLabel;
    };
    const Pick picks[] = {
        {"edtProduto", "btnProduto", "Presunto", "20", "Presunto", "txtProduto"},
        {"edtProduto", nullptr, "Pernil", "10", "Pernil", "txtProduto"},
        {"nedtTurnoProducao", "btnTurnoProducao", "Tarde", "2", "Tarde", "txtTurnoProducao"},
        {"nedtTurnoProducao", nullptr, "Manhã", "1", "Manhã", "txtTurnoProducao"},
    };
    for (const Pick &pick : picks) {
        const QString how = pick.button ? QString::fromLatin1(pick.button)
                                        : QStringLiteral("F3 in ") + QLatin1StringView(pick.field);
        auto *field = child<QLineEdit>(screen, pick.field);
        QVERIFY(field);
        const QString row = QString::fromUtf8(pick.row);
        user.answer(QStringLiteral("F_PesquisaGlobal5"),
                    [row](QWidget *pickList) { pickRow(pickList, row); });
        user.answered.clear();
        if (pick.button) {
            QTest::mouseClick(child<QAbstractButton>(screen, pick.button), Qt::LeftButton);
        } else {
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, Qt::Key_F3);
        }
        QVERIFY2(user.answered == QStringList{"F_PesquisaGlobal5"}, qPrintable(how));
        QVERIFY2(user.messages.isEmpty(),
                 qPrintable(how + QStringLiteral(": ") + user.messages.join(QLatin1Char('\n'))));
        QCOMPARE(field->text(), QString::fromLatin1(pick.code));
        QCOMPARE(child<QLabel>(screen, pick.captionLabel)->text(), QString::fromUtf8(pick.caption));
    }

    host.library.libExit();
    // The non-modal screen lives on until the library is unloaded; its pick list is gone.
    QVERIFY(host.screen);
    QTest::mouseClick(child<QAbstractButton>(screen, "btnProduto"), Qt::LeftButton);
    QCOMPARE(user.messages.size(), 1);
    QVERIFY2(user.messages.first().contains(QStringLiteral("F_PesquisaGlobal5")),
             qPrintable(user.messages.first()));

    unloadLibrary(host);
}

// A code field of the screen takes one minus sign, in front: a digit typed in front of a lone
// "-" is refused, where it made "5-", which reads as 5.
void tst_HostLoad::codeFieldKeepsTheSignInFront()
{
    testsupport::FreshDatabase fresh(Backend::Sqlite);
    Host host;
    connectHost(fresh, host);
    if (QTest::currentTestFailed())
        return;
    User user;
    showScreen(host, Backend::Sqlite, false);
    if (QTest::currentTestFailed())
        return;
    QString afterSign;
    QString afterDigit;
    if (auto *field = child<QLineEdit>(host.screen, "nedtTurnoProducao")) {
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QTest::keyClick(field, '-');
        afterSign = field->text();
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, '5');
        afterDigit = field->text();
    }
    const QStringList messages = user.messages;
    // The library goes before the checks, so that a failure leaves nothing of it behind.
    host.library.libExit();
    unloadLibrary(host);

    QCOMPARE(afterSign, QStringLiteral("-"));
    QCOMPARE(afterDigit, QStringLiteral("-"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

void tst_HostLoad::reportThenUnload_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("hostLikeCaseSensitive");
    QTest::newRow("sqlite:host LIKE ignores case") << Backend::Sqlite << false;
    QTest::newRow("sqlite:host LIKE heeds case") << Backend::Sqlite << true;
    QTest::newRow("postgres") << Backend::Postgres << false;
}

// A host that shows a report, calls LibExit and unloads the library gets back its Qt and its
// connection as they were: no font substitutes, no post routine whose code went with the
// library (the application object's end would run it: this program's exit status shows it),
// LIKE with the letter-case rule the host had given it.
void tst_HostLoad::reportThenUnload()
{
    QFETCH(Backend, backend);
    QFETCH(bool, hostLikeCaseSensitive);
    QVERIFY(QFont::substitutes(QStringLiteral("Arial")).isEmpty());

    testsupport::FreshDatabase fresh(backend);
    Host host;
    connectHost(fresh, host);
    if (QTest::currentTestFailed())
        return;
    QSqlDatabase &database = host.database;
    const auto likeHeedsCase = [&database] {
        QSqlQuery probe(database);
        return probe.exec(QStringLiteral("SELECT 'a' LIKE 'A'")) && probe.next()
               && !probe.value(0).toBool();
    };
    if (backend == Backend::Sqlite) {
        QSqlQuery pragma(database);
        QVERIFY(pragma.exec(hostLikeCaseSensitive
                                ? QStringLiteral("PRAGMA case_sensitive_like = ON")
                                : QStringLiteral("PRAGMA case_sensitive_like = OFF")));
        QCOMPARE(likeHeedsCase(), hostLikeCaseSensitive);
    }

    User user;
    showScreen(host, backend, true);
    if (QTest::currentTestFailed())
        return;
    QWidget *screen = host.screen;

    // January 2024, per production order: the preview draws its first page.
    child<QDateEdit>(screen, "edtInicial")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(screen, "edtFinal")->setDate(QDate(2024, 1, 31));
    QString status;
    user.answer(QStringLiteral("F_Preview"), [&status](QWidget *preview) {
        preview->grab();
        if (auto *label = preview->findChild<QLabel *>(QStringLiteral("L_Status")))
            status = label->text();
    });
    QTest::mouseClick(child<QAbstractButton>(screen, "B_Visualiza"), Qt::LeftButton);
    QVERIFY2(user.messages.isEmpty(), qPrintable(user.messages.join(QLatin1Char('\n'))));
    QCOMPARE(user.answered, QStringList{QStringLiteral("F_Preview")});
    QCOMPARE(status, QStringLiteral("Página 1 de 1"));

    host.library.libExit();
    QVERIFY(QFont::substitutes(QStringLiteral("Arial")).isEmpty());
    if (backend == Backend::Sqlite)
        QCOMPARE(likeHeedsCase(), hostLikeCaseSensitive);

    unloadLibrary(host);
}

// The server ends the host's session while the screen is up (an administrator, a restart): the
// next "Visualiza" shows the error window, which says the connection was lost although the
// server's table of texts is out of reach, and the host can still unload the module.
void tst_HostLoad::lostSessionShowsTheErrorWindow()
{
    testsupport::FreshDatabase fresh(Backend::Postgres);
    Host host;
    connectHost(fresh, host);
    if (QTest::currentTestFailed())
        return;
    User user;
    showScreen(host, Backend::Postgres, true);
    if (QTest::currentTestFailed())
        return;
    QWidget *screen = host.screen;
    child<QDateEdit>(screen, "edtInicial")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(screen, "edtFinal")->setDate(QDate(2024, 1, 31));

    QSqlQuery backend(host.database);
    QVERIFY2(backend.exec(QStringLiteral("SELECT pg_backend_pid()")) && backend.next(),
             qPrintable(backend.lastError().text()));
    // From another connection; the call returns once the session is gone.
    testsupport::administer(QStringLiteral("SELECT pg_terminate_backend(%1, 60000)")
                                .arg(backend.value(0).toLongLong()));
    backend.finish();

    QString shown;
    user.answer(QStringLiteral("F_Erro"), [&shown](QWidget *window) {
        if (auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
            shown = text->toPlainText();
    });
    QTest::mouseClick(child<QAbstractButton>(screen, "B_Visualiza"), Qt::LeftButton);
    QCOMPARE(user.answered, QStringList{QStringLiteral("F_Erro")});
    QCOMPARE(shown, QStringLiteral("A conexão com o banco de dados foi perdida. "
                                   "Feche o sistema e entre novamente."));
    QVERIFY2(user.messages.isEmpty(), qPrintable(user.messages.join(QLatin1Char('\n'))));
    QVERIFY(host.screen && screen->isVisible());

    host.library.libExit();
    unloadLibrary(host);
}

void tst_HostLoad::printSpoolsIntoAPrivateFolder_data()
{
    QTest::addColumn<bool>("linkInPlace");
    QTest::newRow("no spool folder yet") << false;
    QTest::newRow("a link in its place") << true;
}

// A host on a machine without a printer: "Imprime" writes the report into the user's spool
// folder, which only the user may enter, and a link that someone put in its place leads nowhere.
void tst_HostLoad::printSpoolsIntoAPrivateFolder()
{
    QFETCH(bool, linkInPlace);
    QTemporaryDir home;
    const testsupport::EnvironmentVariable data("XDG_DATA_HOME", QFile::encodeName(home.filePath(
                                                                     QStringLiteral("data"))));
    // No print server to ask, so no printer, whatever the machine running the test has.
    const testsupport::EnvironmentVariable cups("CUPS_SERVER",
                                                QFile::encodeName(home.filePath(
                                                    QStringLiteral("no-print-server"))));
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed: the report would be printed on it");
    const QString spool = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                          + QStringLiteral("/spool");
    QVERIFY(spool.startsWith(home.path()));
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    if (linkInPlace) {
        QVERIFY(QDir().mkpath(QFileInfo(spool).absolutePath()));
        QVERIFY(QFile::link(elsewhere, spool));
    }

    testsupport::FreshDatabase fresh(Backend::Sqlite);
    Host host;
    connectHost(fresh, host);
    if (QTest::currentTestFailed())
        return;
    User user;
    showScreen(host, Backend::Sqlite, true);
    const auto unload = unloadWhenDone(host);
    if (QTest::currentTestFailed())
        return;
    QWidget *screen = host.screen;
    child<QDateEdit>(screen, "edtInicial")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(screen, "edtFinal")->setDate(QDate(2024, 1, 31));
    QString shown;
    user.answer(QStringLiteral("F_Erro"), [&shown](QWidget *window) {
        if (auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
            shown = text->toPlainText();
    });
    QTest::mouseClick(child<QAbstractButton>(screen, "B_Imprime"), Qt::LeftButton);

    if (linkInPlace) {
        QCOMPARE(user.answered, QStringList{QStringLiteral("F_Erro")});
        QVERIFY2(shown.contains(QStringLiteral("\"%1\": ela é um link simbólico").arg(spool)),
                 qPrintable(shown));
        QVERIFY2(user.messages.isEmpty(), qPrintable(user.messages.join(QLatin1Char('\n'))));
        QVERIFY(QDir(elsewhere).isEmpty());
    } else {
        QVERIFY(user.answered.isEmpty());
        const QStringList spooled = QDir(spool).entryList(QDir::Files);
        QCOMPARE(spooled.size(), 1);
        QCOMPARE(user.messages,
                 QStringList{QStringLiteral("Não há impressora instalada. O relatório foi gravado "
                                            "em \"%1\".")
                                 .arg(QDir(spool).filePath(spooled.first()))});
        struct stat status
        {};
        QVERIFY(::stat(QFile::encodeName(spool).constData(), &status) == 0);
        QCOMPARE(status.st_mode & 0777, mode_t(0700));
    }
}

void tst_HostLoad::accountingFailureListsAndClears_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<bool>("clearRefused");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        QTest::addRow("%s", b.constData()) << backend << false;
        QTest::addRow("clear refused:%s", b.constData()) << backend << true;
    }
}

// A failure of the accounting integration raised by the server while the screen works: the
// user sees the server's inconsistencies, and once the listing is closed they are gone. When
// the server refuses to clear them, they all stay, and the error window says why next to the
// failure that started it all.
void tst_HostLoad::accountingFailureListsAndClears()
{
    QFETCH(Backend, backend);
    QFETCH(bool, clearRefused);
    testsupport::FreshDatabase fresh(backend);
    preparePlant(fresh, nullptr);

    QSqlDatabase database = openAsTheHost(fresh);
    QStringList keys{"11", "12"};
    if (clearRefused)
        keys.append(QStringLiteral("13"));
    for (const QString &key : std::as_const(keys)) {
        execDirect(database,
                   QStringLiteral("INSERT INTO velto_fis.inconsistencia_contabilizacao "
                                  "(codigo_empresa, data, chave, especie, documento, "
                                  "descricao_erro) VALUES (%1, '2024-03-01 00:00:00', %2, 'NF', "
                                  "'55', 'Conta contábil sem contrapartida')")
                       .arg(key == QLatin1StringView("13") ? 2 : 1)
                       .arg(key));
    }
    if (clearRefused) {
        // The rows of company 2 may not be deleted.
        if (backend == Backend::Sqlite) {
            execDirect(database,
                       QStringLiteral("CREATE TRIGGER velto_fis.recusa_exclusao BEFORE DELETE ON "
                                      "inconsistencia_contabilizacao WHEN old.codigo_empresa = 2 "
                                      "BEGIN SELECT RAISE(ABORT, 'exclusão recusada'); END"));
        } else {
            execDirect(database,
                       QStringLiteral("CREATE FUNCTION velto_fis.recusa_exclusao() RETURNS "
                                      "trigger LANGUAGE plpgsql AS $$ BEGIN IF "
                                      "OLD.codigo_empresa = 2 THEN RAISE EXCEPTION 'exclusão "
                                      "recusada'; END IF; RETURN OLD; END $$"));
            execDirect(database,
                       QStringLiteral("CREATE TRIGGER recusa_exclusao BEFORE DELETE ON %1 FOR "
                                      "EACH ROW EXECUTE FUNCTION velto_fis.recusa_exclusao()")
                           .arg(testsupport::rowTable(
                               database,
                               QStringLiteral("velto_fis.inconsistencia_contabilizacao"))));
        }
    }
    execDirect(database, QStringLiteral("INSERT INTO velto_fis.empresa (codigo_empresa, "
                                        "razao_social) VALUES (1, 'Frigorífico Teste')"));
    execDirect(database,
               QStringLiteral("INSERT INTO velto.empresas_permitidas (codigo_empresa) VALUES (1)"));
    // The permitted companies, which the screen reads as it opens, now go through a server
    // function that refuses with the accounting marker.
    execDirect(database, QStringLiteral("ALTER TABLE velto.empresas_permitidas "
                                        "RENAME TO empresas_permitidas_base"));
    if (backend == Backend::Sqlite) {
        sqlite3 *handle = *static_cast<sqlite3 *const *>(database.driver()->handle().constData());
        QCOMPARE(sqlite3_create_function_v2(handle, "ctb_online", 0, SQLITE_UTF8, nullptr,
                                            failWithAccountingMarker, nullptr, nullptr, nullptr),
                 SQLITE_OK);
        execDirect(database,
                   QStringLiteral("CREATE VIEW velto.empresas_permitidas AS SELECT codigo_empresa "
                                  "FROM empresas_permitidas_base WHERE ctb_online() IS NULL"));
    } else {
        execDirect(database, QStringLiteral("CREATE FUNCTION velto.ctb_online() RETURNS integer "
                                            "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%1'; "
                                            "END $$")
                                 .arg(QString::fromUtf8(accountingText)));
        execDirect(database,
                   QStringLiteral("CREATE VIEW velto.empresas_permitidas AS SELECT codigo_empresa "
                                  "FROM velto.empresas_permitidas_base "
                                  "WHERE velto.ctb_online() IS NULL"));
    }

    const Library library = loadLibrary();
    QVERIFY2(library.handle, dlerror());
    QVERIFY(library.dbSync && library.open && library.libExit);

    // A failed check below must not leave the module loaded for the next row.
    auto unload = qScopeGuard([&library, &database] {
        library.libExit();
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1StringView(hostConnection));
        dlclose(library.handle);
    });
    library.dbSync(nullptr, &database, nullptr);
    // The session works for company 1.
    if (clearRefused)
        setSessionCompany(database, backend, 1);
    {
        ListingReader user;
        User errorReader;
        QString shown;
        QString copied;
        errorReader.answer(QStringLiteral("F_Erro"), [&shown, &copied](QWidget *window) {
            if (auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
                shown = text->toPlainText();
            if (auto *copy = window->findChild<QAction *>(
                    QStringLiteral("Copiarinformaestcnicas1")))
                copy->trigger();
            copied = QApplication::clipboard()->text();
        });
        library.open(nullptr, 0);
        QCOMPARE(user.listedKeys, keys);
        QCOMPARE(user.footer, QStringLiteral("Total:%1").arg(keys.size()));
        if (!clearRefused) {
            // The listing is all the user sees of this failure.
            QVERIFY2(!user.windows.contains(QStringLiteral("F_Erro")),
                     qPrintable(user.windows.join(QLatin1Char(','))));
        } else {
            QCOMPARE(errorReader.answered, QStringList{QStringLiteral("F_Erro")});
            for (const QString &text : {shown, copied}) {
                QVERIFY2(text.contains(QStringLiteral("exclusão recusada")), qPrintable(text));
                QVERIFY2(text.contains(QString::fromUtf8(accountingText)), qPrintable(text));
            }
        }
    }
    QCOMPARE(inconsistencies(database), clearRefused ? 3 : 0);
    QVERIFY(QApplication::topLevelWidgets().size() > 0);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(widget->objectName()
                != QLatin1StringView("F_ProcessarContabilizacaoInconsistencia"));

    unload.dismiss();
    library.libExit();
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1StringView(hostConnection));
    QCOMPARE(dlclose(library.handle), 0);
}

// Another host on the same server leaves its hand-shake rows at the moment this host starts: the
// module reads this host's rows only (its company and language) and leaves the other's alone.
void tst_HostLoad::handShakeRowsStayWithTheirSession()
{
    testsupport::FreshDatabase fresh(Backend::Postgres);
    preparePlant(fresh, nullptr);
    const QString otherName = QStringLiteral("other-host");
    QSqlDatabase other = db::openDatabase(fresh.location(), otherName);
    addRow(other, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    addRow(other, QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("9"), 2);

    QSqlDatabase database = openAsTheHost(fresh);
    addRow(database, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("1"), 1);
    addRow(database, QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("3"), 2);

    User user;
    const Library library = loadLibrary();
    QVERIFY2(library.handle, dlerror());
    const auto unload = qScopeGuard([&] {
        library.libExit();
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1StringView(hostConnection));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(otherName);
        dlclose(library.handle);
    });
    library.dbSync(nullptr, &database, nullptr);
    QCoreApplication::processEvents();
    // Portuguese stays: the other host's Spanish never reached this module.
    QCOMPARE(user.languageChanges, 0);
    QCOMPARE(testsupport::sessionRowNames(database), QStringList());
    QCOMPARE(testsupport::sessionRowNames(other),
             (QStringList{"*BDE*DEFAULT COMPANY", "*BDE*LANGUAGE"}));
}

// A host that opens the screen without handing over its connection: the module connects by
// itself and switches its role on with the deployment file's password, which is wrong here.
// The server logs the refused statement, and no password with it.
void tst_HostLoad::ownConnectionKeepsTheRolePasswordOutOfTheServerLog()
{
    testsupport::FreshDatabase fresh(Backend::Postgres);
    preparePlant(fresh, nullptr);
    testsupport::LoginRole login;
    const QString password = testsupport::ServerLog::uniqueSecret();
    const QString configPath = m_configDir.filePath(QStringLiteral("wrong-role.ini"));
    {
        QFile config(configPath);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("server = " + fresh.locationText().toUtf8() + "\nuser = "
                     + login.name().toUtf8() + "\nrole_password = " + password.toUtf8() + "\n");
    }
    const testsupport::EnvironmentVariable deployment("PCP050_CONFIG",
                                                      QFile::encodeName(configPath));

    const testsupport::ServerLog log;
    User user;
    const Library library = loadLibrary();
    QVERIFY2(library.handle, dlerror());
    const auto unload = qScopeGuard([&library] {
        library.libExit();
        dlclose(library.handle);
    });
    QString failure;
    try {
        library.open(nullptr, 0);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    failure += user.messages.join(QLatin1Char('\n'));
    QVERIFY2(failure.contains(QLatin1StringView("ORA-01979")), qPrintable(failure));
    QVERIFY(!failure.contains(password));

    const QString written = log.written();
    QVERIFY2(written.contains(QLatin1StringView("ORA-01979")), qPrintable(written));
    QVERIFY2(!written.contains(password), qPrintable(written));
}

void tst_HostLoad::previewExports_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// A host's user takes the report out of its preview: "Exportar" beside "Imprime" opens the
// export dialog, whose "Excel" writes the rows the report read and whose "PDF" writes the report.
void tst_HostLoad::previewExports()
{
    QFETCH(Backend, backend);
    testsupport::FreshDatabase fresh(backend);
    Host host;
    connectHost(fresh, host);
    if (QTest::currentTestFailed())
        return;
    User user;
    showScreen(host, backend, true);
    const auto unload = unloadWhenDone(host);
    if (QTest::currentTestFailed())
        return;
    QWidget *screen = host.screen;
    child<QDateEdit>(screen, "edtInicial")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(screen, "edtFinal")->setDate(QDate(2024, 1, 31));
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("rendimento.xlsx"));
    const QString pdf = dir.filePath(QStringLiteral("rendimento"));

    bool exportShown = false;
    user.answer(QStringLiteral("F_Preview"), [&](QWidget *preview) {
        auto *exportar = child<QAbstractButton>(preview, "B_Exportar");
        if (!exportar)
            return;
        exportShown = exportar->isVisible();
        saveBothFormats(user, workbook, pdf);
        QTest::mouseClick(exportar, Qt::LeftButton);
    });
    QTest::mouseClick(child<QAbstractButton>(screen, "B_Visualiza"), Qt::LeftButton);

    QVERIFY(exportShown);
    QCOMPARE(user.answered,
             (QStringList{QStringLiteral("F_Preview"), QStringLiteral("F_RelatorioExportar")}));
    // The question whether to open the workbook is closed unanswered: nothing is opened.
    QCOMPARE(user.messages,
             (QStringList{QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                          QStringLiteral("Relatório exportado com sucesso")}));
    const QList<testsupport::XlsxSheet> sheets = testsupport::readWorkbook(workbook);
    QCOMPARE(testsupport::sheetNames(sheets),
             (QStringList{QStringLiteral("Relatório"), QStringLiteral("Sheet2")}));
    // The data set of the January report, accumulated: the titles, then the input and the
    // output of product 20. The order is NULL on every row: PostgreSQL types the column as a
    // number, written as 0; the embedded plant cannot tell a type from NULLs alone.
    const QString noOrder = backend == Backend::Sqlite ? QString() : QStringLiteral("n|0");
    const QList<QStringList> rows{
        {"s|TIPO", "s|P_PRODUTO_QUEBRA", "s|ID_TABELA_PCP", "s|CODIGO_PRODUTO_FILTRO",
         "s|DESCRICAO_PRODUTO_FILTRO", "s|CODIGO_PRODUTO", "s|DESCRICAO_PRODUTO",
         "s|PESO_PROGRAMADO_E", "s|PESO_CONSUMIDO_E", "s|PESO_PROGRAMADA_S", "s|PESO_PRODUZIDO_S",
         "s|PESO_DESVIO_E", "s|PESO_DESVIO_S", "s|PERCENTUAL_RENDIMENTO_OP",
         "s|PERCENTUAL_RENDIMENTO_PRODUTO", "s|PERCENTUAL_RENDIMENTO_GERAL"},
        {"s|E", "s|20 - Presunto", noOrder, "n|20", "s|Presunto", "n|10", "s|Pernil", "n|100",
         "n|60", "n|0", "n|0", "n|40", "n|0", "n|125", "n|125", "n|125"},
        {"s|S", "s|20 - Presunto", noOrder, "n|20", "s|Presunto", "n|20", "s|Presunto", "n|0",
         "n|0", "n|80", "n|75", "n|0", "n|5", "n|125", "n|125", "n|125"},
    };
    QCOMPARE(sheets.value(0).rows, rows);
    const QString content = pdftools::pageTexts(pdf + QStringLiteral(".pdf")).join(u'\f');
    for (const QString &expected :
         {QStringLiteral("Rendimento Embalagem (Acumulado)"),
          QStringLiteral("Empresa: 03 - Frigorifico Tres"),
          QStringLiteral("Produto: 20 - Presunto"), QStringLiteral("01/01/2024 à 31/01/2024")}) {
        QVERIFY2(content.contains(expected),
                 qPrintable(expected + QStringLiteral(" in\n") + content));
    }
}

void tst_HostLoad::chartInPreviewAndExport_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// With "Gráfico" ticked the preview shows the loss chart after the report, its legend giving
// the plant's yield_tolerance, and the preview's "Excel" writes the chart's table as a second
// sheet "Resumo"; the "PDF" holds the chart as shown.
void tst_HostLoad::chartInPreviewAndExport()
{
    QFETCH(Backend, backend);
    const QString config = m_configDir.filePath(QStringLiteral("tolerance.ini"));
    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("yield_tolerance = 5\n");
    }
    const testsupport::EnvironmentVariable deployment("PCP050_CONFIG", QFile::encodeName(config));
    testsupport::FreshDatabase fresh(backend);
    Host host;
    connectHost(fresh, host);
    if (QTest::currentTestFailed())
        return;
    User user;
    showScreen(host, backend, true);
    const auto unload = unloadWhenDone(host);
    if (QTest::currentTestFailed())
        return;
    QWidget *screen = host.screen;
    child<QDateEdit>(screen, "edtInicial")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(screen, "edtFinal")->setDate(QDate(2024, 1, 31));
    auto *grafico = child<QAbstractButton>(screen, "chkGrafico");
    QVERIFY(grafico);
    QCOMPARE(grafico->text(), QStringLiteral("Gráfico"));
    QVERIFY(grafico->isVisible());
    QVERIFY(!grafico->isChecked());
    QTest::mouseClick(grafico, Qt::LeftButton);
    QVERIFY(grafico->isChecked());

    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("rendimento.xlsx"));
    const QString pdf = dir.filePath(QStringLiteral("rendimento"));
    QString status;
    user.answer(QStringLiteral("F_Preview"), [&](QWidget *preview) {
        preview->grab();
        if (auto *label = preview->findChild<QLabel *>(QStringLiteral("L_Status")))
            status = label->text();
        auto *exportar = child<QAbstractButton>(preview, "B_Exportar");
        if (!exportar)
            return;
        saveBothFormats(user, workbook, pdf);
        QTest::mouseClick(exportar, Qt::LeftButton);
    });
    QTest::mouseClick(child<QAbstractButton>(screen, "B_Visualiza"), Qt::LeftButton);

    QCOMPARE(user.answered,
             (QStringList{QStringLiteral("F_Preview"), QStringLiteral("F_RelatorioExportar")}));
    // The report's page, then the loss chart's and the yield over the period's.
    QCOMPARE(status, QStringLiteral("Página 1 de 3"));
    const QList<testsupport::XlsxSheet> sheets = testsupport::readWorkbook(workbook);
    QCOMPARE(testsupport::sheetNames(sheets),
             (QStringList{QStringLiteral("Relatório"), QStringLiteral("Resumo")}));
    QCOMPARE(sheets.value(0).rows.size(), 3);
    // Product 20 consumed 60 of the 100 programmed and produced 75 of the 80 programmed.
    const QList<QStringList> summary{
        {"s|Código", "s|Descrição", "s|Kg Entrada", "s|Kg Saída", "s|Perda Kg", "s|Rendimento %",
         "s|Rendimento Previsto %", "s|Desvio (pontos)"},
        {"n|20", "s|Presunto", "n|60", "n|75", "n|-15", "n|125", "n|80", "n|45"},
    };
    QCOMPARE(sheets.value(1).rows, summary);
    const QStringList pages = pdftools::pageTexts(pdf + QStringLiteral(".pdf"));
    QCOMPARE(pages.size(), 3);
    for (const QString &expected : {QStringLiteral("Onde os quilos foram perdidos"),
                                    QStringLiteral("Fora da tolerância: desvio além de 5"),
                                    QStringLiteral("Presunto"), QStringLiteral("125")}) {
        QVERIFY2(pages.at(1).contains(expected),
                 qPrintable(expected + QStringLiteral(" in\n") + pages.at(1)));
    }
    QVERIFY2(pages.last().contains(QStringLiteral("Rendimento no período, por dia")),
             qPrintable(pages.last()));
}

int main(int argc, char *argv[])
{
    // The host creates its application object before it loads the library.
    QApplication app(argc, argv);
    tst_HostLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_HostLoad.moc"
