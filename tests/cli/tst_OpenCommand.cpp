/*
 * Runs the pcp050 program's open command as a child process and judges it by exit status, standard
 * output and standard error. Each case that needs a plant database builds a fresh one through
 * plant::initialize, closes it and drops the setup connection, then starts the program through
 * testsupport::runPcp050 with the environment from environment(). A successful open exits 0. A
 * usage error exits 2 and prints the usage text. A folder without a plant database exits 1. After
 * a successful smoke run, a separate connection counts the rows left in the session table, which
 * must be none.
 */
#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "session/PlantDatabase.h"
#include "support/CommandRun.h"
#include "support/PlantFixture.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {} // namespace

class tst_OpenCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void opensAndCloses_data();
    void opensAndCloses();
    void badArguments_data();
    void badArguments();
    void missingPlant();
    void codeBeyondWhatADoubleHolds_data();
    void codeBeyondWhatADoubleHolds();
    void quietOnSuccess();

private:
    // Builds the child's environment from the current one, with a display-less Qt platform and a
    // configuration path inside m_configDir.
    QProcessEnvironment environment() const;
    // Lives as long as the test object, so every run's configuration path points into one
    // temporary folder; this test writes no file there.
    QTemporaryDir m_configDir;
};

void tst_OpenCommand::initTestCase()
{
    // Every case launches this executable, so a missing build fails once here instead of as a
    // launch error in each case.
    QVERIFY(QFile::exists(testsupport::pcp050Program()));
}

QProcessEnvironment tst_OpenCommand::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program build its windows where no display is available.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Points the program at a path in the temporary folder, so no configuration from the machine
    // running the tests reaches the run.
    environment.insert(QStringLiteral("PCP050_CONFIG"),
                       m_configDir.filePath(QStringLiteral("none.ini")));
    return environment;
}

void tst_OpenCommand::opensAndCloses_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("company");
    // What the smoke user saw on the screen: its buttons in the language asked for, and the
    // company asked for as the session's.
    QTest::addColumn<QStringList>("seen");
    // Lines are compared whole, so the two leading spaces and the padding after "cmbEmpresa:" must
    // match the program's output exactly.
    const QStringList english{"  B_Visualiza: &View", "  B_Sair: E&xit",
                              "  cmbEmpresa:  02 - Frigorifico Dois"};
    const QStringList spanish{"  B_Visualiza: &Ver", "  cmbEmpresa:  01 - Frigorifico Um"};
    // Each backend gets three rows, named like "modal:<backend>": non-modal and modal runs with
    // language 3 and company 2, and a non-modal run with language 2 and company 1.
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        QTest::addRow("non-modal:%s", b.constData()) << backend << false << "3"
                                                     << "2" << english;
        QTest::addRow("modal:%s", b.constData()) << backend << true << "3"
                                                 << "2" << english;
        QTest::addRow("spanish:%s", b.constData()) << backend << false << "2"
                                                   << "1" << spanish;
    }
}

void tst_OpenCommand::opensAndCloses()
{
    QFETCH(Backend, backend);
    QFETCH(bool, modal);
    QFETCH(QString, language);
    QFETCH(QString, company);
    QFETCH(QStringList, seen);
    testsupport::FreshDatabase fresh(backend);
    {
        // The setup handle lives only in this block, so it is gone before removeDatabase below
        // runs; a handle still alive there makes Qt warn that the connection is in use.
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("setup"));
        // Loads rows for codes 1 and 2, so both --company values the data rows pass exist in the
        // database.
        testsupport::loadFixture(setUp, QStringLiteral("em|1|Frigorifico Um\n"
                                                       "em|2|Frigorifico Dois\n"
                                                       "emp|1\n"
                                                       "emp|2"));
        setUp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    // A QVERIFY that fails inside the fixture loader returns only from the loader, so the case
    // stops here rather than running the program on a half-filled database.
    if (QTest::currentTestFailed())
        return;

    QStringList arguments{"open",       "--db",   fresh.locationText(), "--smoke",
                          "--language", language, "--company",          company};
    if (modal)
        arguments.append(QStringLiteral("--modal"));
    const testsupport::CommandRun run = testsupport::runPcp050(arguments, environment());
    // The child's standard error becomes the failure message, so a crash shows why.
    QVERIFY2(run.status == 0, run.err.constData());
    // Comparisons below are by whole line, so each expected line must equal one output line
    // exactly.
    const QStringList lines = run.outText().split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(
                 QStringLiteral("pcp050 open: F_RRendimentoIndustrializados \"PCP050 - Rendimento "
                                "Industrializados\"")),
             qPrintable(run.outText()));
    for (const QString &line : seen)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" in\n") + run.outText()));

    // The module consumed every hand-shake row the command left. The check runs in a session
    // of its own, so on the server it counts the rows of every session.
    {
        // Opens under its own connection name, apart from the program's session, and is removed
        // after the block as with the setup handle.
        QSqlDatabase check = db::openDatabase(fresh.location(), QStringLiteral("check"));
        QSqlQuery rows(check);
        // testsupport::rowTable gives the name under which this connection reaches the session
        // table on the current backend.
        QVERIFY(rows.exec(
            QStringLiteral("SELECT count(*) FROM %1")
                .arg(testsupport::rowTable(check, QStringLiteral("velto.velto_session")))));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 0);
        check.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void tst_OpenCommand::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Three usage errors: --db missing, a non-numeric --language and an unknown option; the folder
    // "x" is never created, so status 2 rather than 1 shows the arguments are refused before any
    // database is opened.
    QTest::newRow("no --db") << QStringList{"open", "--smoke"};
    QTest::newRow("language not a number") << QStringList{"open", "--db", "x", "--language", "en"};
    QTest::newRow("unknown option") << QStringList{"open", "--db", "x", "--colour"};
}

void tst_OpenCommand::badArguments()
{
    QFETCH(QStringList, arguments);
    const testsupport::CommandRun run = testsupport::runPcp050(arguments, environment());
    QCOMPARE(run.status, 2);
    QVERIFY(run.errText().contains(QStringLiteral("usage: pcp050 open")));
}

void tst_OpenCommand::missingPlant()
{
    // The folder exists but holds nothing, so the run gets past argument checks and fails with
    // status 1, not the usage status 2.
    QTemporaryDir empty;
    const testsupport::CommandRun run = testsupport::runPcp050({"open", "--db", empty.path(),
                                                                "--smoke"},
                                                               environment());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.errText().contains(QStringLiteral("no plant database")), run.err.constData());
}

void tst_OpenCommand::codeBeyondWhatADoubleHolds_data()
{
    QTest::addColumn<QString>("company");

    // As a double, as the session's routine takes it, 2^53 + 1 would be the company 2^53.
    QTest::newRow("2^53 + 1") << "9007199254740993";
    // The negative side: -(2^53 + 1) would likewise become -(2^53) as a double.
    QTest::newRow("-(2^53 + 1)") << "-9007199254740993";
}

// The same check as the other commands': a usage error before anything is opened.
void tst_OpenCommand::codeBeyondWhatADoubleHolds()
{
    QFETCH(QString, company);
    testsupport::FreshDatabase fresh(Backend::Sqlite);
    {
        // A valid plant exists, so the only thing wrong with the run is the company code.
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("setup"));
        setUp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    const testsupport::CommandRun run = testsupport::runPcp050({"open", "--db",
                                                                fresh.locationText(), "--smoke",
                                                                "--company", company},
                                                               environment());
    QCOMPARE(run.status, 2);
    // The range message must come first and be followed directly by the usage line.
    QVERIFY2(run.errText().contains(
                 QStringLiteral("pcp050 open: --company is out of range: %1\nusage: pcp050 open")
                     .arg(company)),
             run.err.constData());
}

// A host that ran well says nothing on standard error, also where XDG_RUNTIME_DIR is not set.
void tst_OpenCommand::quietOnSuccess()
{
    testsupport::FreshDatabase fresh(Backend::Sqlite);
    {
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("setup"));
        setUp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    QProcessEnvironment withoutRuntimeFolder = environment();
    // Runs without this variable, so any warning Qt or the program writes about its absence fails
    // the comparison below.
    withoutRuntimeFolder.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const testsupport::CommandRun run = testsupport::runPcp050({"open", "--db",
                                                                fresh.locationText(), "--smoke"},
                                                               withoutRuntimeFolder);
    QVERIFY2(run.status == 0, run.err.constData());
    // Compared with an empty QString, so even a single blank line on standard error fails.
    QCOMPARE(run.errText(), QString());
}

QTEST_MAIN(tst_OpenCommand)
#include "tst_OpenCommand.moc"
