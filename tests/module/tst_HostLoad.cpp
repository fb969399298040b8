// A host written from the host contract alone: it knows the library's file and its three C
// entry points, and nothing of the module's code.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <sqlite3.h>

#include "session/PlantDatabase.h"
#include "support/TestDatabases.h"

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
                                                          QLatin1String(hostConnection));
        database.setDatabaseName(QStringLiteral(":memory:"));
        if (!database.open())
            qFatal("%s", qPrintable(database.lastError().text()));
        const QStringList schemas{"velto", "velto_fis", "velto_pcp", "velto_pec", "velto_ven",
                                  "velto_mat"};
        for (const QString &schema : schemas) {
            QSqlQuery attach(database);
            attach.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + schema);
            attach.addBindValue(QString(location.folder + QLatin1Char('/') + schema
                                        + QStringLiteral(".sqlite")));
            if (!attach.exec())
                qFatal("%s", qPrintable(attach.lastError().text()));
        }
        return database;
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                                      QLatin1String(hostConnection));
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
        if (widget->objectName() == QLatin1String(screenName))
            found.append(widget);
    }
    return found;
}

// What the user does: closes a modal screen once it is up, confirms a message box, and counts
// the language changes the application hears of.
class User : public QObject
{
public:
    User() { qApp->installEventFilter(this); }
    ~User() override { qApp->removeEventFilter(this); }

    int modalScreens = 0;
    QStringList messages;
    int languageChanges = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange && object == qApp)
            ++languageChanges;
        if (event->type() != QEvent::Show)
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(object)) {
            messages.append(box->text());
            QPointer<QMessageBox> guard = box;
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    guard->accept();
            });
        } else if (object->objectName() == QLatin1String(screenName)) {
            auto *dialog = qobject_cast<QDialog *>(object);
            if (dialog && dialog->isModal()) {
                ++modalScreens;
                QPointer<QDialog> guard = dialog;
                QTimer::singleShot(0, this, [guard] {
                    if (guard)
                        guard->reject();
                });
            }
        }
        return false;
    }
};

} // namespace

class tst_HostLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void hostSession_data();
    void hostSession();
    void accountingFailureListsAndClears_data();
    void accountingFailureListsAndClears();

private:
    QTemporaryDir m_configDir;
};

void tst_HostLoad::initTestCase()
{
    qputenv("PCP050_CONFIG", QFile::encodeName(m_configDir.filePath(QStringLiteral("none.ini"))));
    QVERIFY2(QFile::exists(libraryPath()), qPrintable(libraryPath()));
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
    {
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("setup"));
        setUp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    QSqlDatabase database = openAsTheHost(fresh);
    addRow(database, QStringLiteral("*BDE*LANGUAGE"), language, 1);
    addRow(database, QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("3"), 2);
    addRow(database, QStringLiteral("HOST OWN ROW"), QStringLiteral("x"), 3);

    User user;
    void *library = dlopen(QFile::encodeName(libraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    const auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    const auto open = reinterpret_cast<OpenFunction>(
        dlsym(library, "Ex_F_RRendimentoIndustrializados"));
    const auto libExit = reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"));
    QVERIFY(dbSync && open && libExit);
    // The module's own code stays inside.
    QCOMPARE(dlsym(library, "_ZN6module6Module8instanceEv"), nullptr);
    QCOMPARE(dlsym(library, "LerParametrosSessao"), nullptr);
    QVERIFY(screens().isEmpty());

    dbSync(nullptr, &database, nullptr);
    QCoreApplication::processEvents();
    QCOMPARE(testsupport::sessionRowNames(database), QStringList{QStringLiteral("HOST OWN ROW")});
    QCOMPARE(user.languageChanges > 0, languageChanges);

    // Non-modal: the call returns with the screen up.
    open(nullptr, 0);
    QCOMPARE(screens().size(), 1);
    QPointer<QWidget> nonModal = screens().first();
    QVERIFY(nonModal->isVisible());
    QCOMPARE(nonModal->windowTitle(), QStringLiteral("PCP050 - Rendimento Industrializados"));

    // Modal: the call returns once the user closed it, and the screen is gone.
    open(nullptr, 1);
    QCOMPARE(user.modalScreens, 1);
    QCOMPARE(screens(), QList<QWidget *>{nonModal.data()});
    QVERIFY(user.messages.isEmpty());

    if (backend == Backend::Sqlite) {
        // The embedded server's clock a day ahead: a warning instead of the screen.
        qputenv("PCP050_SERVER_CLOCK_OFFSET", "86400");
        open(nullptr, 2);
        qunsetenv("PCP050_SERVER_CLOCK_OFFSET");
        QCOMPARE(user.modalScreens, 1);
        QCOMPARE(user.messages, QStringList{QStringLiteral(
                                    "Data/hora do servidor é muito diferente do computador "
                                    "local.")});
        QCOMPARE(screens(), QList<QWidget *>{nonModal.data()});
    }

    libExit();
    libExit();
    QVERIFY(nonModal);
    // The host's connection is still the host's.
    QVERIFY(database.isOpen());
    QCOMPARE(testsupport::sessionRowNames(database), QStringList{QStringLiteral("HOST OWN ROW")});

    // The embedded server's routines live on the host's connection but their code is the
    // library's: the host closes its connection before it unloads the library.
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(hostConnection));

    QCOMPARE(dlclose(library), 0);
    // Unloading frees what the module still owned.
    QVERIFY(!nonModal);
    QVERIFY(screens().isEmpty());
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
        if (window->objectName() != QLatin1String("F_ProcessarContabilizacaoInconsistencia"))
            return false;
        if (auto *grid = window->findChild<QTableView *>(QStringLiteral("cxGrid1"))) {
            const QAbstractItemModel *model = grid->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    if (model->headerData(column, Qt::Horizontal).toString()
                        == QLatin1String("Chave"))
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

void tst_HostLoad::accountingFailureListsAndClears_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// A failure of the accounting integration raised by the server while the screen works: the
// user sees the server's inconsistencies, and once the listing is closed they are gone.
void tst_HostLoad::accountingFailureListsAndClears()
{
    QFETCH(Backend, backend);
    testsupport::FreshDatabase fresh(backend);
    {
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("setup"));
        setUp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    QSqlDatabase database = openAsTheHost(fresh);
    for (int key : {11, 12}) {
        execDirect(database, QStringLiteral(
                                 "INSERT INTO velto_fis.inconsistencia_contabilizacao "
                                 "(codigo_empresa, data, chave, especie, documento, "
                                 "descricao_erro) VALUES (1, '2024-03-01 00:00:00', %1, 'NF', "
                                 "'55', 'Conta contábil sem contrapartida')")
                                 .arg(key));
    }
    execDirect(database, QStringLiteral("INSERT INTO velto_fis.empresa (codigo_empresa, "
                                        "razao_social) VALUES (1, 'Frigorífico Teste')"));
    execDirect(database, QStringLiteral(
                             "INSERT INTO velto.empresas_permitidas (codigo_empresa) VALUES (1)"));
    // The permitted companies, which the screen reads as it opens, now go through a server
    // function that refuses with the accounting marker.
    execDirect(database, QStringLiteral("ALTER TABLE velto.empresas_permitidas "
                                        "RENAME TO empresas_permitidas_base"));
    if (backend == Backend::Sqlite) {
        sqlite3 *handle = *static_cast<sqlite3 *const *>(database.driver()->handle().constData());
        QCOMPARE(sqlite3_create_function_v2(handle, "ctb_online", 0, SQLITE_UTF8, nullptr,
                                            failWithAccountingMarker, nullptr, nullptr, nullptr),
                 SQLITE_OK);
        execDirect(database, QStringLiteral(
                                 "CREATE VIEW velto.empresas_permitidas AS SELECT codigo_empresa "
                                 "FROM empresas_permitidas_base WHERE ctb_online() IS NULL"));
    } else {
        execDirect(database, QStringLiteral("CREATE FUNCTION velto.ctb_online() RETURNS integer "
                                            "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%1'; "
                                            "END $$")
                                 .arg(QLatin1String(accountingText)));
        execDirect(database, QStringLiteral(
                                 "CREATE VIEW velto.empresas_permitidas AS SELECT codigo_empresa "
                                 "FROM velto.empresas_permitidas_base "
                                 "WHERE velto.ctb_online() IS NULL"));
    }

    void *library = dlopen(QFile::encodeName(libraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    const auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    const auto open = reinterpret_cast<OpenFunction>(
        dlsym(library, "Ex_F_RRendimentoIndustrializados"));
    const auto libExit = reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"));
    QVERIFY(dbSync && open && libExit);

    dbSync(nullptr, &database, nullptr);
    {
        ListingReader user;
        open(nullptr, 0);
        QCOMPARE(user.listedKeys, (QStringList{"11", "12"}));
        QCOMPARE(user.footer, QStringLiteral("Total:2"));
        // The listing is all the user sees of this failure.
        QVERIFY2(!user.windows.contains(QStringLiteral("F_Erro")),
                 qPrintable(user.windows.join(QLatin1Char(','))));
    }
    QCOMPARE(inconsistencies(database), 0);
    QVERIFY(QApplication::topLevelWidgets().size() > 0);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(widget->objectName() != QLatin1String("F_ProcessarContabilizacaoInconsistencia"));

    libExit();
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(hostConnection));
    QCOMPARE(dlclose(library), 0);
}

int main(int argc, char *argv[])
{
    // The host creates its application object before it loads the library.
    QApplication app(argc, argv);
    tst_HostLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_HostLoad.moc"
