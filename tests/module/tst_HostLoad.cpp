// A host written from the host contract alone: it knows the library's file and its three C
// entry points, and nothing of the module's code.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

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
    // The screen keeps its export button hidden: no path from a host reaches the exports.
    const QWidget *exportButton = nonModal->findChild<QWidget *>(QStringLiteral("B_Exportar"));
    QVERIFY(exportButton);
    QVERIFY(!exportButton->isVisibleTo(nonModal));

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

int main(int argc, char *argv[])
{
    // The host creates its application object before it loads the library.
    QApplication app(argc, argv);
    tst_HostLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_HostLoad.moc"
