/*
 * Runs `pcp050 dataset` as a child process against plant databases seeded by fillPlant() and
 * checks exit status, standard output, standard error and any workbook it writes. Every database
 * test makes a FreshDatabase for one backend, lays out the schema through plant::initialize on the
 * shared connection name, fills it, then closes and removes that connection before the command
 * runs. Because QVERIFY2 inside the helpers only returns from the helper, each test checks
 * QTest::currentTestFailed() before going on. Status 2 means the arguments were refused, 1 a
 * failure at run time and 0 success; the write-failure tests build their own processes to force a
 * full disk, a closed pipe or a target that is not a plain file.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include "session/PlantDatabase.h"
#include "support/CommandRun.h"
#include "support/TestDatabases.h"
#include "support/XlsxReader.h"

using testsupport::Backend;

namespace {

// One connection name serves every test; it can be reused only because each setup removes it
// before the next one adds it again.
const QString plantConnection = QStringLiteral("tst-dataset-command");

// Puts the subcommand first, so callers pass only the arguments of `dataset` itself.
testsupport::CommandRun runCommand(const QStringList &arguments)
{
    return testsupport::runPcp050(QStringList{QStringLiteral("dataset")} + arguments);
}

// A line with stages making ham (code 20) from shoulder (code 10) in one order of one table.
void fillPlant(QSqlDatabase &database)
{
    // The figures the expected outputs derive from: order 500 programs 100 kg of shoulder
    // (sequential 100), weighed at 96.5; item 1000 programs 90 kg of ham (sequential 200),
    // produced 81.25. The table is programmed on 2024-03-05 and has no closing date.
    const QStringList statements = {
        QStringLiteral("INSERT INTO velto.empresas_permitidas (codigo_empresa) VALUES (1)"),
        QStringLiteral("INSERT INTO velto_pcp.linha_producao (id_linha_producao, descricao, "
                       "codigo_empresa, tipo_processo, possui_etapas_producao) "
                       "VALUES (1, 'Presuntaria, linha \"A\"', 1, 'I', 1)"),
        QStringLiteral("INSERT INTO velto_pcp.processo (id_processo, descricao) "
                       "VALUES (1, 'Cozimento')"),
        QStringLiteral("INSERT INTO velto_ven.produto (sequencial_produto, codigo_produto, "
                       "descricao, codigo_unidade_medida, codigo_material) "
                       "VALUES (100, 10, 'Paleta', 'KG', 1), (200, 20, 'Presunto', 'KG', 1)"),
        QStringLiteral("INSERT INTO velto_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
                       "id_linha_producao, data_programacao, data_encerramento) "
                       "VALUES (10, 1, 1, '2024-03-05 07:00:00', NULL)"),
        QStringLiteral("INSERT INTO velto_pcp.item_tabela_pcp (id_item_tabela_pcp, "
                       "id_tabela_pcp, sequencial_produto, id_processo, quantidade_produzir) "
                       "VALUES (1000, 10, 200, 1, 90)"),
        QStringLiteral("INSERT INTO velto_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, "
                       "id_processo, quantidade, codigo_unidade_medida) "
                       "VALUES (500, 10, 1, 100, 'KG')"),
        QStringLiteral("INSERT INTO velto_pec.pesagem_desossa (id_ordem_producao, "
                       "sequencial_produto, peso, id_turno_producao) VALUES (500, 100, 96.5, 1)"),
        QStringLiteral("INSERT INTO velto_pcp.lote_entrada (id_item_tabela_pcp, "
                       "sequencial_produto, peso, id_linha_producao, id_turno_producao) "
                       "VALUES (1000, 200, 81.25, 1, 1)"),
    };
    // One query runs every statement; the first failure returns from this helper only, so the
    // caller must check whether the test has failed.
    QSqlQuery query(database);
    for (const QString &statement : statements)
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
}

} // namespace

// `pcp050 dataset` as a script sees it: standard output, standard error and exit status.
class tst_DatasetCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badArguments_data();
    void badArguments();
    void missingDatabase();
    void csvOutput_data();
    void csvOutput();
    void xlsxOutput_data();
    void xlsxOutput();
    void chartSheet_data();
    void chartSheet();
    void xlsxMissingFolder();
    void xlsxDiskFullKeepsTheEarlierFile();
    void csvCannotBeWritten_data();
    void csvCannotBeWritten();
    void xlsxTargetIsNoPlainFile_data();
    void xlsxTargetIsNoPlainFile();
    void quietOnSuccess();
};

// Every row passes "--db /nowhere", so the arguments must be refused before any database is
// opened; a missing database would give status 1, not 2.
void tst_DatasetCommand::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QStringList period = {QStringLiteral("--from"), QStringLiteral("01/03/2024"),
                                QStringLiteral("--to"), QStringLiteral("31/03/2024")};
    const QStringList base = QStringList{QStringLiteral("--db"), QStringLiteral("/nowhere"),
                                         QStringLiteral("--company"), QStringLiteral("1")}
                             + period;
    // Each row leaves out or spoils one thing on top of an otherwise valid set and names the
    // message standard error must contain.
    QTest::newRow("no mode") << base << QStringLiteral("--mode is required");
    QTest::newRow("unknown mode") << base
                                         + QStringList{QStringLiteral("--mode"),
                                                       QStringLiteral("both")}
                                  << QStringLiteral("--mode must be single or grouped");
    QTest::newRow("single without process")
        << base + QStringList{QStringLiteral("--mode"), QStringLiteral("single")}
        << QStringLiteral("--process is required");
    QTest::newRow("grouped without group")
        << base + QStringList{QStringLiteral("--mode"), QStringLiteral("grouped")}
        << QStringLiteral("--group is required");
    // An ISO date is refused: only dd/mm/yyyy is read.
    QTest::newRow("bad date")
        << QStringList{QStringLiteral("--db"),      QStringLiteral("/nowhere"),
                       QStringLiteral("--company"), QStringLiteral("1"),
                       QStringLiteral("--mode"),    QStringLiteral("single"),
                       QStringLiteral("--process"), QStringLiteral("1"),
                       QStringLiteral("--from"),    QStringLiteral("2024-03-01"),
                       QStringLiteral("--to"),      QStringLiteral("31/03/2024")}
        << QStringLiteral("--from must be a date as dd/mm/yyyy");
    QTest::newRow("bad period") << base + QStringList{QStringLiteral("--mode"),
                                                      QStringLiteral("single"),
                                                      QStringLiteral("--process"),
                                                      QStringLiteral("1"),
                                                      QStringLiteral("--period"),
                                                      QStringLiteral("weekly")}
                                << QStringLiteral("--period must be programming or closing");
    QTest::newRow("bad number") << base + QStringList{QStringLiteral("--mode"),
                                                      QStringLiteral("single"),
                                                      QStringLiteral("--process"),
                                                      QStringLiteral("1"),
                                                      QStringLiteral("--line"),
                                                      QStringLiteral("one")}
                                << QStringLiteral("--line must be a whole number");
    // A double holds whole numbers exactly only up to 2^53: 2^53 + 1 would run for 2^53.
    QTest::newRow("code a double cannot hold")
        << base + QStringList{QStringLiteral("--mode"),    QStringLiteral("grouped"),
                              QStringLiteral("--group"),   QStringLiteral("A"),
                              QStringLiteral("--product"), QStringLiteral("9007199254740993")}
        << QStringLiteral("--product is out of range: 9007199254740993");
    // The lowest 64-bit integer still parses as one, so this row reaches the range check rather
    // than the whole-number check.
    QTest::newRow("lowest code")
        << QStringList{QStringLiteral("--db"),      QStringLiteral("/nowhere"),
                       QStringLiteral("--company"), QStringLiteral("-9223372036854775808"),
                       QStringLiteral("--mode"),    QStringLiteral("single"),
                       QStringLiteral("--process"), QStringLiteral("1")}
               + period
        << QStringLiteral("--company is out of range: -9223372036854775808");
    // The group was forgotten: "--company" is not a group, and the company is not left out.
    QTest::newRow("option name as a value")
        << QStringList{QStringLiteral("--db"),    QStringLiteral("/nowhere"),
                       QStringLiteral("--mode"),  QStringLiteral("grouped"),
                       QStringLiteral("--group"), QStringLiteral("--company"),
                       QStringLiteral("1")}
               + period
        << QStringLiteral("--group needs a value, not the option \"--company\"");
    // The chart sheet exists only in a workbook, so --chart without --xlsx is a usage error.
    QTest::newRow("chart without a workbook")
        << base
               + QStringList{QStringLiteral("--mode"), QStringLiteral("single"),
                             QStringLiteral("--process"), QStringLiteral("1"),
                             QStringLiteral("--chart")}
        << QStringLiteral("--chart needs --xlsx FILE");
    // A valid command with one stray option left after all the known ones.
    QTest::newRow("left over") << base
                                      + QStringList{QStringLiteral("--mode"),
                                                    QStringLiteral("single"),
                                                    QStringLiteral("--process"),
                                                    QStringLiteral("1"), QStringLiteral("--colour")}
                               << QStringLiteral("unexpected argument \"--colour\"");
}

// A refused command writes nothing to standard output; the message is looked for in the UTF-8 text
// of standard error.
void tst_DatasetCommand::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const testsupport::CommandRun result = runCommand(arguments);
    QCOMPARE(result.status, 2);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(QString::fromUtf8(result.err).contains(message), result.err.constData());
}

// The arguments are valid but the database does not exist, so the status is 1; only the presence
// of a message is checked, not its wording.
void tst_DatasetCommand::missingDatabase()
{
    const testsupport::CommandRun result = runCommand(
        {QStringLiteral("--db"), QStringLiteral("/nowhere/plant"), QStringLiteral("--mode"),
         QStringLiteral("single"), QStringLiteral("--company"), QStringLiteral("1"),
         QStringLiteral("--process"), QStringLiteral("1"), QStringLiteral("--from"),
         QStringLiteral("01/03/2024"), QStringLiteral("--to"), QStringLiteral("31/03/2024")});
    QCOMPARE(result.status, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY(!result.err.isEmpty());
}

// The same rows run once per backend; the ":name" suffix keeps row names unique.
void tst_DatasetCommand::csvOutput_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    const QStringList period = {QStringLiteral("--company"), QStringLiteral("1"),
                                QStringLiteral("--from"),    QStringLiteral("01/03/2024"),
                                QStringLiteral("--to"),      QStringLiteral("31/03/2024")};
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString suffix = QLatin1Char(':') + testsupport::backendName(backend);
        // Expected bytes: CR LF line ends and an empty field for NULL. E row: 100 programmed, 96.5
        // consumed, deviation 100 - 96.5 = 3.5. S row: 90 programmed, 81.25 produced, deviation
        // 8.75. Yield 81.25 / 96.5 = 84.197..., shown as 84.2.
        QTest::newRow(qPrintable(QStringLiteral("single per order") + suffix))
            << backend
            << period + QStringList{QStringLiteral("--mode"),     QStringLiteral("single"),
                                    QStringLiteral("--process"),  QStringLiteral("1"),
                                    QStringLiteral("--shift"),    QStringLiteral("1"),
                                    QStringLiteral("--per-order")}
            << QByteArray(
                   "TIPO,P_PRODUTO_QUEBRA,ID_TABELA_PCP,CODIGO_PRODUTO_FILTRO,"
                   "DESCRICAO_PRODUTO_FILTRO,CODIGO_PRODUTO,DESCRICAO_PRODUTO,PESO_PROGRAMADO_E,"
                   "PESO_CONSUMIDO_E,PESO_PROGRAMADA_S,PESO_PRODUZIDO_S,PESO_DESVIO_E,"
                   "PESO_DESVIO_S,PERCENTUAL_RENDIMENTO_OP,PERCENTUAL_RENDIMENTO_PRODUTO,"
                   "PERCENTUAL_RENDIMENTO_GERAL\r\n"
                   "E,20 - Presunto,10,20,Presunto,10,Paleta,100,96.5,,,3.5,,84.2,84.2,84.2\r\n"
                   "S,20 - Presunto,10,20,Presunto,20,Presunto,,,90,81.25,,8.75,84.2,84.2,84.2"
                   "\r\n");
        // Table 10 has a NULL closing date, so choosing the closing date as the period finds no
        // table and only the header line is written.
        QTest::newRow(qPrintable(QStringLiteral("closing date finds nothing") + suffix))
            << backend
            << period + QStringList{QStringLiteral("--mode"),    QStringLiteral("single"),
                                    QStringLiteral("--process"), QStringLiteral("1"),
                                    QStringLiteral("--period"),  QStringLiteral("closing")}
            << QByteArray(
                   "TIPO,P_PRODUTO_QUEBRA,ID_TABELA_PCP,CODIGO_PRODUTO_FILTRO,"
                   "DESCRICAO_PRODUTO_FILTRO,CODIGO_PRODUTO,DESCRICAO_PRODUTO,PESO_PROGRAMADO_E,"
                   "PESO_CONSUMIDO_E,PESO_PROGRAMADA_S,PESO_PRODUZIDO_S,PESO_DESVIO_E,"
                   "PESO_DESVIO_S,PERCENTUAL_RENDIMENTO_OP,PERCENTUAL_RENDIMENTO_PRODUTO,"
                   "PERCENTUAL_RENDIMENTO_GERAL\r\n");
    }
}

void tst_DatasetCommand::csvOutput()
{
    QFETCH(Backend, backend);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    // A new database per row, so rows and backends share no data.
    testsupport::FreshDatabase fresh(backend);
    {
        // The inner block destroys the handle before removeDatabase; Qt warns if a connection is
        // removed while a handle to it still exists.
        QSqlDatabase database = plant::initialize(fresh.location(), plantConnection);
        fillPlant(database);
        database.close();
    }
    QSqlDatabase::removeDatabase(plantConnection);
    // A failed fill is reported by fillPlant's QVERIFY2 only through the test's failed state.
    if (QTest::currentTestFailed())
        return;

    // --db comes first, then the row's arguments; standard output is compared byte for byte.
    const testsupport::CommandRun result = runCommand(
        QStringList{QStringLiteral("--db"), fresh.locationText()} + arguments);
    QVERIFY2(result.status == 0, result.err.constData());
    QCOMPARE(result.out, expected);
}

namespace {

// The plant of fillPlant() in a fresh database; its --db argument.
QString filledPlant(const testsupport::FreshDatabase &fresh)
{
    {
        QSqlDatabase database = plant::initialize(fresh.location(), plantConnection);
        fillPlant(database);
        database.close();
    }
    QSqlDatabase::removeDatabase(plantConnection);
    return fresh.locationText();
}

// The arguments of the "single per order" CSV row without --db and --shift; tests that reuse it
// add --db and their own output options.
QStringList singlePerOrder()
{
    return {QStringLiteral("--company"),  QStringLiteral("1"),
            QStringLiteral("--from"),     QStringLiteral("01/03/2024"),
            QStringLiteral("--to"),       QStringLiteral("31/03/2024"),
            QStringLiteral("--mode"),     QStringLiteral("single"),
            QStringLiteral("--process"),  QStringLiteral("1"),
            QStringLiteral("--per-order")};
}

} // namespace

// Gives the "backend" column of type Backend that the QFETCH in xlsxOutput reads.
void tst_DatasetCommand::xlsxOutput_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_DatasetCommand::xlsxOutput()
{
    QFETCH(Backend, backend);

    testsupport::FreshDatabase fresh(backend);
    const QString location = filledPlant(fresh);
    if (QTest::currentTestFailed())
        return;
    // The temporary folder and the workbook in it are removed when the test returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dataset.xlsx"));
    const testsupport::CommandRun result = runCommand(
        QStringList{QStringLiteral("--db"), location} + singlePerOrder()
        + QStringList{QStringLiteral("--xlsx"), path});
    QVERIFY2(result.status == 0, result.err.constData());
    // With --xlsx the data set goes to the file, not to standard output.
    QVERIFY(result.out.isEmpty());

    // The figures of the CSV, numbers as numbers; a number column's NULL is 0, as in every
    // workbook the report forms write.
    const QList<testsupport::XlsxSheet> sheets = testsupport::readWorkbook(path);
    // Each cell reads as its kind and text, "s|" for text and "n|" for a number.
    QCOMPARE(testsupport::sheetNames(sheets), QStringList{QStringLiteral("Relatório")});
    QCOMPARE(sheets.first().rows,
             (QList<QStringList>{
                 {"s|TIPO", "s|P_PRODUTO_QUEBRA", "s|ID_TABELA_PCP", "s|CODIGO_PRODUTO_FILTRO",
                  "s|DESCRICAO_PRODUTO_FILTRO", "s|CODIGO_PRODUTO", "s|DESCRICAO_PRODUTO",
                  "s|PESO_PROGRAMADO_E", "s|PESO_CONSUMIDO_E", "s|PESO_PROGRAMADA_S",
                  "s|PESO_PRODUZIDO_S", "s|PESO_DESVIO_E", "s|PESO_DESVIO_S",
                  "s|PERCENTUAL_RENDIMENTO_OP", "s|PERCENTUAL_RENDIMENTO_PRODUTO",
                  "s|PERCENTUAL_RENDIMENTO_GERAL"},
                 {"s|E", "s|20 - Presunto", "n|10", "n|20", "s|Presunto", "n|10", "s|Paleta",
                  "n|100", "n|96.5", "n|0", "n|0", "n|3.5", "n|0", "n|84.2", "n|84.2", "n|84.2"},
                 {"s|S", "s|20 - Presunto", "n|10", "n|20", "s|Presunto", "n|20", "s|Presunto",
                  "n|0", "n|0", "n|90", "n|81.25", "n|0", "n|8.75", "n|84.2", "n|84.2", "n|84.2"},
             }));
}

// Builds the expected "Resumo" sheet, a title row and one figure row, for each backend and for
// output per order or accumulated by product.
void tst_DatasetCommand::chartSheet_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("perOrder");
    QTest::addColumn<QStringList>("title");
    QTest::addColumn<QStringList>("row");

    // Table 10 consumed 96.5 of the 100 programmed and produced 81.25 of the 90 programmed.
    const QStringList titles = {"s|Descrição",      "s|Kg Entrada",   "s|Kg Saída",
                                "s|Perda Kg",       "s|Rendimento %", "s|Rendimento Previsto %",
                                "s|Desvio (pontos)"};
    // Loss 96.5 - 81.25 = 15.25; yield 81.25 / 96.5 shown as 84.2; expected yield 90 / 100 = 90;
    // deviation 84.2 - 90 = -5.8 points.
    const QStringList figures = {"n|96.5", "n|81.25", "n|15.25", "n|84.2", "n|90", "n|-5.8"};
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray name = testsupport::backendName(backend).toUtf8();
        // Per order, the row opens with the table, 10, and the break label; accumulated, with the
        // product code 20 and its description; the figures are the same either way.
        QTest::addRow("per order:%s", name.constData())
            << backend << true << QStringList{"s|OP"} + titles
            << QStringList{"n|10", "s|20 - Presunto"} + figures;
        QTest::addRow("accumulated:%s", name.constData())
            << backend << false << QStringList{"s|Código"} + titles
            << QStringList{"n|20", "s|Presunto"} + figures;
    }
}

// Writes the same data set twice, with and without --chart, so the option can be shown to add a
// sheet and change nothing else.
void tst_DatasetCommand::chartSheet()
{
    QFETCH(Backend, backend);
    QFETCH(bool, perOrder);
    QFETCH(QStringList, title);
    QFETCH(QStringList, row);

    testsupport::FreshDatabase fresh(backend);
    const QString location = filledPlant(fresh);
    if (QTest::currentTestFailed())
        return;
    QStringList arguments = QStringList{QStringLiteral("--db"), location} + singlePerOrder();
    // Removes the only "--per-order", turning the arguments into the accumulated form.
    if (!perOrder)
        arguments.removeAll(QStringLiteral("--per-order"));
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.xlsx"));
    const QString charted = dir.filePath(QStringLiteral("charted.xlsx"));
    const testsupport::CommandRun plainRun = runCommand(
        arguments + QStringList{QStringLiteral("--xlsx"), plain});
    QVERIFY2(plainRun.status == 0, plainRun.err.constData());
    const testsupport::CommandRun chartRun = runCommand(
        arguments + QStringList{QStringLiteral("--xlsx"), charted, QStringLiteral("--chart")});
    QVERIFY2(chartRun.status == 0, chartRun.err.constData());
    QVERIFY(chartRun.out.isEmpty());

    const QList<testsupport::XlsxSheet> plainSheets = testsupport::readWorkbook(plain);
    const QList<testsupport::XlsxSheet> sheets = testsupport::readWorkbook(charted);
    QCOMPARE(testsupport::sheetNames(plainSheets), QStringList{QStringLiteral("Relatório")});
    QCOMPARE(testsupport::sheetNames(sheets),
             (QStringList{QStringLiteral("Relatório"), QStringLiteral("Resumo")}));
    // The data set's sheet is the one written without the option.
    QCOMPARE(sheets.at(0).rows, plainSheets.at(0).rows);
    // Column widths are compared as well as cells, so the chart must not resize the data sheet.
    QCOMPARE(sheets.at(0).columnWidths, plainSheets.at(0).columnWidths);
    QCOMPARE(sheets.at(1).rows, (QList<QStringList>{title, row}));
}

// The target's folder "missing" is never created, so the workbook cannot be written.
void tst_DatasetCommand::xlsxMissingFolder()
{
    testsupport::FreshDatabase fresh(Backend::Sqlite);
    const QString location = filledPlant(fresh);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/dataset.xlsx"));
    const testsupport::CommandRun result = runCommand(
        QStringList{QStringLiteral("--db"), location} + singlePerOrder()
        + QStringList{QStringLiteral("--xlsx"), path});
    QCOMPARE(result.status, 1);
    const QString err = QString::fromUtf8(result.err);
    // The message names the file, then the absolute path of its folder, then the system's error
    // text.
    QVERIFY2(err.contains(QStringLiteral("Não foi possível gravar o arquivo \"%1\".\n"
                                         "A pasta \"%2\" não existe.\n"
                                         "(Sistema: No such file or directory)")
                              .arg(path, QFileInfo(path).absolutePath())),
             qPrintable(err));
    // A failed write leaves nothing behind: no temporary file and no folder.
    QVERIFY(QDir(dir.path()).isEmpty());
}

// The earlier file at the target must survive when the new workbook does not fit.
void tst_DatasetCommand::xlsxDiskFullKeepsTheEarlierFile()
{
    testsupport::FreshDatabase fresh(Backend::Sqlite);
    const QString location = filledPlant(fresh);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("earlier.xlsx"));
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an earlier workbook the user keeps");
    }
    // Two pages of a file system of the child's own (a user namespace mounts one without
    // root): the earlier file takes one, the new workbook needs more than the other.
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mountPoint));
    const QString target = mountPoint + QStringLiteral("/dataset.xlsx");
    QProcess child;
    // In the script $0 is the earlier file, $1 the mount point, $2 the target and "${@:3}" the
    // command with its arguments. Status 90 or 91 means the tmpfs mount or the copy failed; after
    // the run it prints the status, "kept" if the target still equals the earlier file, and the
    // mount's entries.
    child.start(QStringLiteral("unshare"),
                QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                            QStringLiteral("--mount"), QStringLiteral("bash"), QStringLiteral("-c"),
                            QStringLiteral("mount -t tmpfs -o size=8k tmpfs \"$1\" || exit 90\n"
                                           "cp \"$0\" \"$2\" || exit 91\n"
                                           "\"${@:3}\"\n"
                                           "echo \"status=$?\"\n"
                                           "cmp -s \"$0\" \"$2\" && echo kept\n"
                                           "ls -A \"$1\"\n"),
                            earlier, mountPoint, target, testsupport::pcp050Program(),
                            QStringLiteral("dataset"), QStringLiteral("--db"), location}
                    + singlePerOrder() + QStringList{QStringLiteral("--xlsx"), target});
    // The command runs inside a new user and mount namespace, so the wait is long.
    QVERIFY(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    // Status 1, the earlier file unchanged, and only dataset.xlsx on the small file system: no
    // partial file or temporary left over.
    QCOMPARE(out, QStringLiteral("status=1\nkept\ndataset.xlsx\n"));
    QVERIFY2(err.contains(QStringLiteral("Não foi possível gravar o arquivo \"%1\".\n"
                                         "Não há espaço livre no disco de \"%2\".\n"
                                         "(Sistema: No space left on device)")
                              .arg(target, QFileInfo(target).absolutePath())),
             qPrintable(err));
}

void tst_DatasetCommand::csvCannotBeWritten_data()
{
    QTest::addColumn<bool>("fullDisk"); // else a reader that went away
    QTest::addColumn<QString>("reason");

    // Every write to /dev/full fails with "No space left on device".
    QTest::newRow("a full disk") << true << "No space left on device";
    // With SIGPIPE ignored, as a program that runs the command may have left it.
    QTest::newRow("a closed pipe") << false << "Broken pipe";
}

// The CSV cut short must not pass for the whole data set: a script reads the status.
void tst_DatasetCommand::csvCannotBeWritten()
{
    QFETCH(bool, fullDisk);
    QFETCH(QString, reason);

    testsupport::FreshDatabase fresh(Backend::Sqlite);
    const QString location = filledPlant(fresh);
    if (QTest::currentTestFailed())
        return;
    QProcess command;
    // -1 marks "no pipe", so the scope guard closes only a descriptor that was opened.
    int pipeEnds[2] = {-1, -1};
    if (fullDisk) {
        command.setStandardOutputFile(QStringLiteral("/dev/full"));
    } else {
        // The read end is closed at once, so every write to the pipe fails; O_CLOEXEC keeps the
        // spare descriptors out of the command.
        QVERIFY(::pipe2(pipeEnds, O_CLOEXEC) == 0);
        ::close(pipeEnds[0]);
        const int writeEnd = pipeEnds[1];
        // Runs in the child between fork and exec: with SIGPIPE ignored a write fails with EPIPE
        // instead of killing the process, and dup2 puts the write end on standard output without
        // the close-on-exec flag, so it survives exec.
        command.setChildProcessModifier([writeEnd] {
            ::signal(SIGPIPE, SIG_IGN);
            ::dup2(writeEnd, STDOUT_FILENO);
        });
    }
    // Closes the parent's write end on every return path, including a failed QVERIFY.
    const auto closePipe = qScopeGuard([&pipeEnds] {
        if (pipeEnds[1] >= 0)
            ::close(pipeEnds[1]);
    });
    command.start(testsupport::pcp050Program(),
                  QStringList{QStringLiteral("dataset"), QStringLiteral("--db"), location}
                      + singlePerOrder());
    QVERIFY(command.waitForFinished(120000));
    const QString err = QString::fromUtf8(command.readAllStandardError());
    // A normal exit shows the command was not killed by a signal and handled the error itself.
    QCOMPARE(command.exitStatus(), QProcess::NormalExit);
    QVERIFY2(command.exitCode() == 1, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("pcp050 dataset: the data set could not be written to "
                                         "standard output: ")
                          + reason),
             qPrintable(err));
}

// The target is put in place before the run, and the command must refuse it rather than write
// through it or replace it.
void tst_DatasetCommand::xlsxTargetIsNoPlainFile_data()
{
    QTest::addColumn<QString>("target");

    // A rename would put the workbook in the place of the pipe or of the link, and the command
    // would report success for a workbook nobody asked for there.
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a link to /dev/full") << "link";
}

void tst_DatasetCommand::xlsxTargetIsNoPlainFile()
{
    QFETCH(QString, target);

    testsupport::FreshDatabase fresh(Backend::Sqlite);
    const QString location = filledPlant(fresh);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dataset.xlsx"));
    // A named pipe readable and writable by the owner only.
    if (target == QLatin1StringView("pipe"))
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
    const testsupport::CommandRun result = runCommand(
        QStringList{QStringLiteral("--db"), location} + singlePerOrder()
        + QStringList{QStringLiteral("--xlsx"), path});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.errText().contains(
                 QStringLiteral("Não foi possível gravar o arquivo \"%1\".\n\"%1\" não é um "
                                "arquivo comum")
                     .arg(path)),
             result.err.constData());
    // Hidden and system entries are listed too, so a leftover temporary file would show; only the
    // original entry may remain.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("dataset.xlsx")});
    const QFileInfo kept(path);
    // The pipe is still not a regular file and the link is still a link, so neither was replaced
    // by a workbook.
    QVERIFY(target == QLatin1StringView("pipe") ? !kept.isSymLink() && !kept.isFile()
                                                : kept.isSymLink());
}

// A script that reads standard error for trouble finds none after a run that went well, also
// where XDG_RUNTIME_DIR is not set (a root shell, a cron job).
void tst_DatasetCommand::quietOnSuccess()
{
    testsupport::FreshDatabase fresh(Backend::Sqlite);
    const QString location = filledPlant(fresh);
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without XDG_RUNTIME_DIR, Qt can report the missing folder on standard error; the run must
    // still leave it empty.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const testsupport::CommandRun result
        = testsupport::runPcp050(QStringList{QStringLiteral("dataset"), QStringLiteral("--db"),
                                             location}
                                     + singlePerOrder(),
                                 environment);
    QVERIFY2(result.status == 0, result.err.constData());
    QVERIFY(!result.out.isEmpty());
    // Compared as text, so any byte written to standard error fails the test.
    QCOMPARE(result.errText(), QString());
}

// Runs the tests with a QCoreApplication and no GUI; the moc file is included because the class
// with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_DatasetCommand)
#include "tst_DatasetCommand.moc"
