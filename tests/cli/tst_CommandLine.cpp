#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include "support/CommandRun.h"

// How `pcp050` reads its arguments, as a script sees it: status, standard output and standard
// error. Every case here is refused or answered before a database is touched.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void quietWithoutRuntimeFolder_data();
    void quietWithoutRuntimeFolder();
};

void tst_CommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // a pattern standard output matches
    QTest::addColumn<QString>("err"); // a text standard error contains

    const QString nothing = QStringLiteral("^$");
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << QStringLiteral("^usage: pcp050 <command>") << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("^usage: pcp050 <command>")
                        << QString();
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QStringLiteral("^pcp050 \\d+\\.\\d+(\\.\\d+)*\\n$") << QString();
    QTest::newRow("no command") << QStringList{} << 2 << nothing
                                << QStringLiteral("usage: pcp050 <command>");
    QTest::newRow("unknown command") << QStringList{"drop"} << 2 << nothing
                                     << QStringLiteral("pcp050: unknown command \"drop\"");
    QTest::newRow("option before the command")
        << QStringList{"--colour", "dataset"} << 2 << nothing
        << QStringLiteral("pcp050: unexpected argument \"--colour\"");
    QTest::newRow("a command's help") << QStringList{"dataset", "--help"} << 0
                                      << QStringLiteral("^usage: pcp050 dataset --db") << QString();
    QTest::newRow("a command's -h")
        << QStringList{"db", "-h"} << 0 << QStringLiteral("^usage: pcp050 db init") << QString();

    // Refused, with the command's usage after the message.
    QTest::newRow("last option without its value")
        << QStringList{"open", "--modal", "--db"} << 2 << nothing
        << QStringLiteral("pcp050 open: --db needs a value\nusage: pcp050 open");
    QTest::newRow("as written with one dash")
        << QStringList{"open", "--modal", "-db"} << 2 << nothing
        << QStringLiteral("pcp050 open: -db needs a value\n");
    QTest::newRow("unknown option with one dash")
        << QStringList{"open", "--db", "x", "-colour"} << 2 << nothing
        << QStringLiteral("pcp050 open: unexpected argument \"-colour\"\n");
    QTest::newRow("switch with a value")
        << QStringList{"open", "--db", "x", "--modal=yes", "--user", "u"} << 2 << nothing
        << QStringLiteral("pcp050 open: unexpected argument \"--modal=yes\"\n");
    // The first --db would be lost without a word.
    QTest::newRow("option given twice")
        << QStringList{"open", "--db", "/plant/a", "--db", "/plant/b"} << 2 << nothing
        << QStringLiteral("pcp050 open: --db is given more than once\n");
    // A forgotten value must not turn the next option into a database called "--modal".
    QTest::newRow("option as a value")
        << QStringList{"open", "--db", "--modal"} << 2 << nothing
        << QStringLiteral("pcp050 open: --db needs a value, not the option \"--modal\"\n");
    QTest::newRow("option with its value as a value")
        << QStringList{"open", "--user", "--company=2", "--db", "x"} << 2 << nothing
        << QStringLiteral("--user needs a value, not the option \"--company=2\"\n");
    QTest::newRow("an option of demo given to init")
        << QStringList{"db", "init", "/nowhere/plant", "--scale", "2"} << 2 << nothing
        << QStringLiteral("pcp050 db: unexpected argument \"--scale\"\n");
    QTest::newRow("no action") << QStringList{"db", "--scale", "2"} << 2 << nothing
                               << QStringLiteral("pcp050 db: missing action (init or demo)\n");
}

void tst_CommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const testsupport::CommandRun run = testsupport::runPcp050(arguments);
    const QString output = run.outText();
    const QString errors = run.errText();
    QVERIFY2(run.status == status, qPrintable(errors));
    QVERIFY2(QRegularExpression(out).match(output).hasMatch(), qPrintable(output));
    QVERIFY2(errors.contains(err), qPrintable(errors));
}

void tst_CommandLine::quietWithoutRuntimeFolder_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("version") << QStringList{"--version"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("a command's help") << QStringList{"report", "--help"};
}

// Run as root from a shell or a cron job, without XDG_RUNTIME_DIR: a script that reads standard
// error for trouble finds nothing after a run that went well.
void tst_CommandLine::quietWithoutRuntimeFolder()
{
    QFETCH(QStringList, arguments);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const testsupport::CommandRun run = testsupport::runPcp050(arguments, environment);
    QCOMPARE(run.status, 0);
    QVERIFY(!run.out.isEmpty());
    QCOMPARE(run.errText(), QString());
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
