#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "session/PlantDatabase.h"
#include "support/CommandRun.h"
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

private:
    QProcessEnvironment environment() const;
    QTemporaryDir m_configDir;
};

void tst_OpenCommand::initTestCase()
{
    QVERIFY(QFile::exists(testsupport::pcp050Program()));
}

QProcessEnvironment tst_OpenCommand::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("PCP050_CONFIG"),
                       m_configDir.filePath(QStringLiteral("none.ini")));
    return environment;
}

void tst_OpenCommand::opensAndCloses_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("modal");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        QTest::addRow("non-modal:%s", b.constData()) << backend << false;
        QTest::addRow("modal:%s", b.constData()) << backend << true;
    }
}

void tst_OpenCommand::opensAndCloses()
{
    QFETCH(Backend, backend);
    QFETCH(bool, modal);
    testsupport::FreshDatabase fresh(backend);
    {
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("setup"));
        setUp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    QStringList arguments{"open",       "--db", fresh.locationText(), "--smoke",
                          "--language", "3",    "--company",          "2"};
    if (modal)
        arguments.append(QStringLiteral("--modal"));
    const testsupport::CommandRun run = testsupport::runPcp050(arguments, environment());
    QVERIFY2(run.status == 0, run.err.constData());

    // The module consumed every hand-shake row the command left. The check runs in a session
    // of its own, so on the server it counts the rows of every session.
    {
        QSqlDatabase check = db::openDatabase(fresh.location(), QStringLiteral("check"));
        QSqlQuery rows(check);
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
    QTemporaryDir empty;
    const testsupport::CommandRun run = testsupport::runPcp050({"open", "--db", empty.path(),
                                                                "--smoke"},
                                                               environment());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.errText().contains(QStringLiteral("no plant database")), run.err.constData());
}

QTEST_MAIN(tst_OpenCommand)
#include "tst_OpenCommand.moc"
