// Faults from outside the module: plant files that are missing, unreadable or not databases, and
// a plant another writer holds. Each ends in a message the user acts on, naming what is wrong,
// and nothing written.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

#include "forms/U_Erro.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/EventGuard.h"
#include "reports/yield/YieldDataSets.h"
#include "session/PlantDatabase.h"
#include "support/CommandRun.h"
#include "support/ErrorWindowUser.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

const QString plantConnection = QStringLiteral("tst-faults-plant");
const QString writerConnection = QStringLiteral("tst-faults-writer");
const QString lockedText = QStringLiteral(
    "O banco de dados está em uso por outro usuário. Tente novamente em instantes.");

// The file the yield data sets read most; any of the six would do.
QString brokenFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("velto_pcp.sqlite"));
}

enum class Fault { Missing, Folder, Unreadable, NotADatabase };

void inflict(Fault fault, const QString &file)
{
    switch (fault) {
    case Fault::Missing:
        QVERIFY(QFile::remove(file));
        break;
    case Fault::Folder:
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
        break;
    case Fault::Unreadable:
        QVERIFY(QFile::setPermissions(file, {}));
        break;
    case Fault::NotADatabase: {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("Pedidos de janeiro: ver a planilha do Marcos.\n");
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class tst_Faults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void plantFile_data();
    void plantFile();
    void lockedPlant_data();
    void lockedPlant();

private:
    struct Shown
    {
        QStringList texts; // what the user read
        QString technical; // what the window keeps for the help desk
    };
    // Runs `action` as an event handler of the module and shows its failure as the module does,
    // through the error window.
    Shown shownToTheUser(const std::function<void()> &action);

    std::unique_ptr<testsupport::FreshDatabase> m_fresh;
    // Stands in for any plain message box, which would otherwise wait for a user.
    std::unique_ptr<ui::DialogRecorder> m_dialogs;
};

void tst_Faults::init()
{
    m_dialogs = std::make_unique<ui::DialogRecorder>();
    m_fresh = std::make_unique<testsupport::FreshDatabase>(Backend::Sqlite);
    QSqlDatabase database = plant::initialize(m_fresh->location(), plantConnection);
    database.close();
}

void tst_Faults::cleanup()
{
    db::setEmbeddedBusyTimeoutMs(db::defaultEmbeddedBusyTimeoutMs);
    db::Connection::remove(db::DataBaseAlias);
    testsupport::dropConnection(writerConnection);
    testsupport::dropConnection(plantConnection);
    m_fresh.reset();
    if (m_dialogs)
        QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join(u'\n')));
    m_dialogs.reset();
}

tst_Faults::Shown tst_Faults::shownToTheUser(const std::function<void()> &action)
{
    TF_Erro window;
    const ui::ExceptionHandler previous = ui::setExceptionHandler(
        [&window](QObject *sender, const std::exception &error) {
            window.Translate(sender, error);
        });
    const auto restore = qScopeGuard([&previous] { ui::setExceptionHandler(previous); });
    testsupport::ErrorWindowUser user;
    ui::handleEvent(nullptr, action);
    return {user.shownTexts, window.sMensagemTecnica()};
}

void tst_Faults::plantFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("command");

    const QStringList period{"--from", "01/01/2024", "--to", "31/01/2024"};
    const QStringList dataset = QStringList{"dataset", "--mode",    "single", "--company",
                                            "1",       "--process", "3"}
                                + period;
    const QStringList report = QStringList{"report", "--company", "1", "--process", "3"} + period
                               + QStringList{"--pdf"};
    const QStringList open{"open", "--smoke"};
    const struct
    {
        const char *name;
        Fault fault;
        const char *reason;
    } faults[] = {
        {"missing", Fault::Missing, "does not exist"},
        {"a folder in its place", Fault::Folder, "is not a file"},
        {"unreadable", Fault::Unreadable, "unable to open database"},
        {"not a database", Fault::NotADatabase, "file is not a database"},
    };
    for (const auto &row : faults) {
        for (const QStringList &command : {dataset, report, open}) {
            QTest::addRow("%s, pcp050 %s", row.name, qPrintable(command.first()))
                << row.fault << QString::fromLatin1(row.reason) << command;
        }
    }
}

// `pcp050 dataset`, `report` and `open` on a plant with one bad file: the message names that
// file and says what is wrong with it, the command ends with status 1, and nothing is written.
void tst_Faults::plantFile()
{
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    QFETCH(QStringList, command);

    const QString folder = m_fresh->locationText();
    const QString file = brokenFile(folder);
    inflict(fault, file);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir output;
    const QString pdf = output.filePath(QStringLiteral("rendimento.pdf"));
    QStringList arguments = command;
    arguments.insert(1, QStringLiteral("--db"));
    arguments.insert(2, folder);
    if (arguments.last() == QLatin1StringView("--pdf"))
        arguments.append(pdf);

    QString program = testsupport::pcp050Program();
    // The file's owner cannot read it either, unless it is root, who reads a file whatever its
    // mode: as root the command runs as nobody.
    if (fault == Fault::Unreadable && ::geteuid() == 0) {
        // Another user may go through the folders; only the file is closed to them. The plant's
        // parent is the fixture's own temporary folder, never the system's, whose sticky bit
        // these rights would take away.
        const QString parent = QFileInfo(folder).path();
        QVERIFY2(QFileInfo(parent).canonicalFilePath()
                     != QFileInfo(QDir::tempPath()).canonicalFilePath(),
                 qPrintable(parent));
        for (const QString &path : {parent, folder, output.path()}) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner
                                                    | QFile::ExeOwner | QFile::ReadOther
                                                    | QFile::WriteOther | QFile::ExeOther));
        }
        arguments = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups"), program}
                    + arguments;
        program = QStringLiteral("setpriv");
    }
    const testsupport::CommandRun run = testsupport::runProgram(program, arguments);
    const QString error = run.errText();
    QVERIFY2(run.status == 1, qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!QFile::exists(pdf));
}

void tst_Faults::lockedPlant_data()
{
    QTest::addColumn<bool>("lockedBeforeOpening");
    QTest::newRow("locked while the data set is read") << false;
    QTest::newRow("locked when the connection opens") << true;
}

// Another program holds the embedded plant for writing: the module waits for it a while, then
// tells the user the plant is in use, and never hangs. The wait is cut short here.
void tst_Faults::lockedPlant()
{
    QFETCH(bool, lockedBeforeOpening);
    db::setEmbeddedBusyTimeoutMs(100);

    QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerConnection);
    writer.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(writer.open());
    db::attachPlantFiles(writer, m_fresh->locationText());
    const auto lock = [&writer] {
        QSqlQuery begin(writer);
        QVERIFY2(begin.exec(QStringLiteral("BEGIN EXCLUSIVE")),
                 qPrintable(begin.lastError().text()));
    };
    const auto openPlant = [this] {
        db::Connection::create(db::DataBaseAlias)
            .attach(db::openDatabase(m_fresh->location(), plantConnection));
    };

    const auto readDataSet = [&] {
        if (lockedBeforeOpening)
            openPlant();
        db::Query dataSet{db::DataBaseAlias};
        yield::YieldFilter filter;
        filter.company = 1;
        filter.process = 3;
        filter.firstDay = QDate(2024, 1, 1);
        filter.lastDay = QDate(2024, 1, 31);
        yield::prepareDataSet(dataSet, yield::YieldMode::Single, filter);
        dataSet.open();
    };
    if (!lockedBeforeOpening)
        openPlant();
    lock();
    if (QTest::currentTestFailed())
        return;

    const Shown shown = shownToTheUser(readDataSet);
    QCOMPARE(shown.texts, QStringList{lockedText});
    QVERIFY2(shown.technical.contains(QLatin1StringView("database is locked")),
             qPrintable(shown.technical));
    // When it was the opening that failed, the technical text says which file was held.
    if (lockedBeforeOpening) {
        QVERIFY2(shown.technical.contains(QStringLiteral("The plant database file ")
                                          + QDir::toNativeSeparators(m_fresh->locationText())),
                 qPrintable(shown.technical));
    }

    // Once the writer is done, the same reading works.
    QSqlQuery rollback(writer);
    QVERIFY(rollback.exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(shownToTheUser(readDataSet).texts, QStringList());
}

QTEST_MAIN(tst_Faults)
#include "tst_Faults.moc"
