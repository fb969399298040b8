// The exports of the report forms: a query into a workbook (the direct writer and the rules of
// the old spreadsheet-application export), a report into a PDF file, and the route of the export
// dialog's "Salvar". Every workbook is read back with openpyxl, every PDF with poppler.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/format/FormatSettings.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/MemoryPipeline.h"
#include "platform/report/model/Report.h"
#include "platform/report/model/ReportError.h"
#include "platform/ui/DialogRecorder.h"
#include "reports/framework/C_Print_Form5.h"
#include "reports/framework/SpreadsheetLauncher.h"
#include "support/PdfTools.h"
#include "support/ScratchDataBase.h"
#include "support/TestDatabases.h"
#include "support/XlsxReader.h"

using testsupport::Backend;
using Rows = QList<QStringList>;

namespace {

// Drives TF_Print_Form5's export methods against scratch databases and checks what they leave
// behind: the message boxes recorded, the files in a temporary folder, the cells and column widths
// of each workbook, and the text of each PDF page. init installs a spreadsheet launcher that only
// records the path, and clears the report-dialog factory after saving both; cleanup puts them back
// along with the working folder. initTestCase sets a decimal comma and a thousand dot for the
// whole run. Each test queues its answers in a DialogRecorder before the call, one for each
// question its path asks.
const QString dataBase = QStringLiteral("Data_Base");
// Name given to each scratch database; the queries themselves open the connection named by
// dataBase.
const QString hostConnection = QStringLiteral("tst-spreadsheet-export");
// Planted where an export will write, so a later comparison shows whether the export left the file
// untouched.
const QByteArray earlierFile = QByteArrayLiteral("an earlier file the user keeps");

// Asked after exportar_excel2 writes the workbook; a Yes answer hands the path to the spreadsheet
// launcher.
const QString exportQuestion = QStringLiteral(
    "Exportação concluída! \nDeseja visualizar a planilha?");
// First line of the box exportar_excel2 shows when it cannot write; excel2Failure expects a blank
// line, the file path and the reason after it.
const QString exportFailure = QStringLiteral(
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
    "OpenOffice.");
// Asked by exportar_excel and exportar_pdf when the target exists; exportar_excel2 replaces an
// existing file without asking.
const QString overwriteQuestion = QStringLiteral(
    "O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
// Shown after exportar_excel or exportar_pdf has written its file.
const QString exported = QStringLiteral("Relatório exportado com sucesso");
// Warning shown after Yes to exportQuestion when the launcher returns false or throws.
const QString noProgram = QStringLiteral(
    "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se algum destes "
    "softwares estão instalado!");

// "Data_Base" on an empty database of the test's own.
class DataBaseFixture : public testsupport::ScratchDataBase
{
public:
    explicit DataBaseFixture(Backend backend = Backend::Sqlite)
        : ScratchDataBase(backend, hostConnection)
    {}
};

// A statement open on "Data_Base" and an empty folder for what is exported from it.
struct OpenStatement
{
    // Members are built in declaration order, so the database exists before query is constructed
    // on dataBase and the statement is opened at once.
    explicit OpenStatement(const QString &statement, Backend backend = Backend::Sqlite)
        : database(backend)
        , query(dataBase)
    {
        query.setSql(statement);
        query.open();
    }

    // Only joins name onto the temporary folder; no subfolder is made, which the missing-folder
    // cases rely on.
    QString filePath(const QString &name) const { return dir.filePath(name); }

    DataBaseFixture database;
    db::Query query;
    // Declared last, so it is destroyed first and its exported files go before the query and
    // database are torn down.
    QTemporaryDir dir;
};

// Creates path or truncates it, then writes earlierFile.
void putEarlierFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlierFile);
}

// Returns an empty array when the file cannot be opened, so a missing file never compares equal to
// earlierFile.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files only, hidden ones included, sorted by name, so a temporary or lock file left beside an
// export makes the comparison fail.
QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Rows of numbers 1..count in one column "N", made by the database.
QString numberRows(int count)
{
    // numberRows(3) yields 1, 2, 3: the seed row is 1 and recursion stops once N reaches count.
    // Even a count of 0 still yields the seed row 1.
    return QStringLiteral("WITH RECURSIVE n(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM n "
                          "WHERE N < %1) SELECT N FROM n")
        .arg(count);
}

// A one-page report of the rows of a memory pipeline.
struct SmallReport
{
    // pipeline is declared before report, so it is built first and destroyed last, and the pointer
    // the report keeps to it stays valid for the report's whole life.
    SmallReport()
        : pipeline(QStringList{QStringLiteral("NOME")})
    {
        // A single record, so the detail band prints once and the PDF is one page holding this
        // name.
        pipeline.addRow({QStringLiteral("Presunto cozido")});
        report.setPipeline(&pipeline);
        report.header()->setHeight(20);
        auto *title = report.header()->add<report::Label>(QStringLiteral("ppTitulo"));
        title->setText(QStringLiteral("Relatório de teste"));
        title->setGeometry(0, 5, 100, 6);
        report.detail()->setHeight(10);
        auto *name = report.detail()->add<report::DataText>(QStringLiteral("ppNome"));
        name->setField(QStringLiteral("NOME"));
        name->setGeometry(0, 2, 80, 6);
        // Starting device; pdf expects it unchanged when the user declines to overwrite, and the
        // PDF file device after a write.
        report.setDeviceType(report::screenDeviceName);
    }

    report::MemoryPipeline pipeline;
    report::Report report;
};

// Notes the progress windows shown while it lives: their largest value.
class ProgressWatcher : public QObject
{
public:
    // Filters every object of the application while alive; scope it around just the call being
    // watched, since destruction removes the filter.
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }

    // One entry per progress dialog shown, in the order shown.
    QList<int> maxima;

protected:
    // Returning false passes every event on to its target, so watching changes nothing about the
    // dialogs.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Other widgets being shown cast to null and are ignored; the maximum is read at show
            // time, so a range set later is not seen.
            if (auto *dialog = qobject_cast<QProgressDialog *>(object))
                maxima.append(dialog->maximum());
        }
        return false;
    }
};

} // namespace

// Each test slot runs between init and cleanup; each *_data slot feeds rows to the slot of the
// same name.
class tst_SpreadsheetExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void excel2Cells_data();
    void excel2Cells();
    void excel2AddsASheetPerExport();
    void excel2OpensTheFile_data();
    void excel2OpensTheFile();
    void excel2Failure_data();
    void excel2Failure();
    void excel2Progress_data();
    void excel2Progress();

    void excelCells_data();
    void excelCells();
    void excelOverwrite_data();
    void excelOverwrite();
    void excelFailureRestoresTheCursor();

    void pdf_data();
    void pdf();
    void pdfFailure();

    void exportarFormato_data();
    void exportarFormato();
    void exportarRelatorio();

private:
    // Rebuilt in init and dropped in cleanup, so queued answers and recorded messages never carry
    // over from one test row to the next.
    std::unique_ptr<ui::DialogRecorder> m_dialogs;
    // Paths handed to the launcher installed by init or by excel2OpensTheFile.
    QStringList m_launched;
    // Launcher in place before init, put back by cleanup even when a test installed its own.
    SpreadsheetLauncher m_previousLauncher;
    // Factory in place before init, restored by cleanup.
    TF_Print_Form5::RelatorioExportarFactory m_previousFactory;
    // Separators found at start, restored by cleanupTestCase.
    QChar m_decimalSeparator;
    QChar m_thousandSeparator;
    // Working folder at init; exportarFormato moves it into its temporary folder.
    QString m_currentDir;
};

// excelCells relies on these: with a decimal comma "12,5" reads as 12.5 while "1.5" stays text.
void tst_SpreadsheetExport::initTestCase()
{
    auto &settings = format::FormatSettings::instance();
    m_decimalSeparator = settings.decimalSeparator();
    m_thousandSeparator = settings.thousandSeparator();
    settings.setDecimalSeparator(u',');
    settings.setThousandSeparator(u'.');
}

void tst_SpreadsheetExport::cleanupTestCase()
{
    auto &settings = format::FormatSettings::instance();
    settings.setDecimalSeparator(m_decimalSeparator);
    settings.setThousandSeparator(m_thousandSeparator);
}

// The recorder comes first so that any box shown later in the test is captured.
void tst_SpreadsheetExport::init()
{
    m_dialogs = std::make_unique<ui::DialogRecorder>();
    m_launched.clear();
    // Never a real program: the launcher notes the file and says it started.
    m_previousLauncher = setSpreadsheetLauncher([this](const QString &path) {
        m_launched.append(path);
        return true;
    });
    // An empty factory, so exportar_relatorio throws until a test installs one, which
    // exportarRelatorio checks first.
    m_previousFactory = TF_Print_Form5::setRelatorioExportarFactory({});
    m_currentDir = QDir::currentPath();
}

void tst_SpreadsheetExport::cleanup()
{
    // Undoes the setCurrent done by exportarFormato before the next test resolves any relative
    // path.
    QDir::setCurrent(m_currentDir);
    TF_Print_Form5::setRelatorioExportarFactory(m_previousFactory);
    setSpreadsheetLauncher(m_previousLauncher);
    // Ends the recording of this test's boxes; the next init starts a new recorder.
    m_dialogs.reset();
}

// Each expected row lists its cells left to right and ends at its last written cell; an empty cell
// in between is an empty string. In types:sqlite the NULL record becomes 0 under columns whose
// type is numeric, GRANDE and INFINITO included though their first values were written as text,
// and an empty cell under a text or all-NULL column.
void tst_SpreadsheetExport::excel2Cells_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<Rows>("rows");

    // PESO has a display label, CODIGO is hidden (hidden fields are exported too), NADA holds
    // nothing but NULL; GRANDE does not fit 32 bits, INFINITO is no number a spreadsheet holds.
    QTest::newRow("types:sqlite")
        << Backend::Sqlite
        << QStringLiteral("SELECT 'Paleta' AS DESCRICAO, 96.5 AS PESO, 20 AS CODIGO, "
                          "3000000000 AS GRANDE, 9e999 AS INFINITO, NULL AS NADA "
                          "UNION ALL SELECT NULL, NULL, NULL, NULL, NULL, NULL")
        << Rows{{"s|DESCRICAO", "s|Peso (kg)", "s|CODIGO", "s|GRANDE", "s|INFINITO", "s|NADA"},
                {"s|Paleta", "n|96.5", "n|20", "s|3000000000", "s|Infinity"},
                {"", "n|0", "n|0", "n|0", "n|0"}};
    // With no records only the title row is written, taken from the field names.
    QTest::newRow("no rows:sqlite")
        << Backend::Sqlite << QStringLiteral("SELECT 1 AS A, 'x' AS B WHERE 1 = 0")
        << Rows{{"s|A", "s|B"}};
    // The embedded server types each value, not its column: a text in a column that began with
    // a number stays a text, a number in one that began with a text a number; a NULL goes by
    // the column's first value.
    QTest::newRow("a column's values of several types:sqlite")
        << Backend::Sqlite
        << QStringLiteral("SELECT 7 AS A, 'Paleta' AS B, 96.5 AS C "
                          "UNION ALL SELECT 'sem código', 20, 'a pesar' "
                          "UNION ALL SELECT NULL, NULL, NULL")
        << Rows{{"s|A", "s|B", "s|C"},
                {"n|7", "s|Paleta", "n|96.5"},
                {"s|sem código", "n|20", "s|a pesar"},
                {"n|0", "", "n|0"}};
    // A date-time with a time of day, one at midnight, one with no day, and NULL (0 as a date,
    // which openpyxl reads as a time of day whatever its format).
    QTest::newRow("dates:postgres")
        << Backend::Postgres
        << QStringLiteral("SELECT TIMESTAMP '2024-03-05 07:30:00' AS DATA_HORA, "
                          "TIMESTAMP '2024-03-05 00:00:00' AS DATA, "
                          "TIMESTAMP '1899-12-30 07:30:00' AS HORA, "
                          "CAST(96.5 AS DOUBLE PRECISION) AS PESO, 'x' AS TEXTO "
                          "UNION ALL SELECT NULL, NULL, NULL, NULL, NULL")
        << Rows{{"s|data_hora", "s|data", "s|hora", "s|Peso (kg)", "s|texto"},
                {"d|2024-03-05T07:30:00|22", "d|2024-03-05T00:00:00|14", "d|07:30:00|20", "n|96.5",
                 "s|x"},
                {"d|00:00:00|14", "d|00:00:00|14", "d|00:00:00|14", "n|0"}};
}

// Both spellings of PESO are tried because the Postgres row comes back with lower-case field
// names, as its expected titles show.
void tst_SpreadsheetExport::excel2Cells()
{
    QFETCH(Backend, backend);
    QFETCH(QString, statement);
    QFETCH(Rows, rows);

    OpenStatement opened(statement, backend);
    db::Query &query = opened.query;
    for (const QString &name : {QStringLiteral("PESO"), QStringLiteral("peso")}) {
        if (query.hasField(name))
            query.fieldByName(name).setDisplayLabel(QStringLiteral("Peso (kg)"));
    }
    if (query.hasField(QStringLiteral("CODIGO")))
        query.fieldByName(QStringLiteral("CODIGO")).setVisible(false);
    // The cursor is moved before exporting, yet the sheet still holds every record and eof holds
    // afterwards, so the export walks from the first record and leaves the query at the end.
    query.next();

    const QString path = opened.filePath(QStringLiteral("planilha.xlsx"));
    // No to the question, so the launcher must stay uncalled.
    m_dialogs->addAnswer(QMessageBox::No);
    TF_Print_Form5 form;
    form.exportar_excel2(query, path);

    QVERIFY(query.eof());
    QCOMPARE(m_dialogs->count(), 1);
    const ui::DialogRecorder::Message question = m_dialogs->last();
    QCOMPARE(question.type, ui::MessageType::Confirmation);
    QCOMPARE(question.caption, QStringLiteral(".:: Processo Concluído ::."));
    QCOMPARE(question.text, exportQuestion);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(m_launched.isEmpty());

    const QList<testsupport::XlsxSheet> sheets = testsupport::readWorkbook(path);
    // The workbook carries an empty second sheet beside the report's, and this path writes no
    // column widths, unlike exportar_excel.
    QCOMPARE(testsupport::sheetNames(sheets), (QStringList{"Relatório", "Sheet2"}));
    QCOMPARE(sheets.at(0).rows, rows);
    QVERIFY(sheets.at(1).rows.isEmpty());
    QVERIFY(sheets.at(0).columnWidths.isEmpty());
    // Only the workbook is in the folder: no temporary file is left beside it.
    QCOMPARE(filesIn(opened.dir), QStringList{"planilha.xlsx"});
}

// The first sheet holds the query's rows each time, while each further export from the same form
// adds one more empty sheet.
void tst_SpreadsheetExport::excel2AddsASheetPerExport()
{
    OpenStatement opened(QStringLiteral("SELECT 'Paleta' AS DESCRICAO, 96.5 AS PESO"));
    db::Query &query = opened.query;
    const Rows rows{{"s|DESCRICAO", "s|PESO"}, {"s|Paleta", "n|96.5"}};

    const QString path = opened.filePath(QStringLiteral("planilha.xlsx"));
    TF_Print_Form5 form;
    form.exportar_excel2(query, path);
    QList<testsupport::XlsxSheet> sheets = testsupport::readWorkbook(path);
    QCOMPARE(testsupport::sheetNames(sheets), (QStringList{"Relatório", "Sheet2"}));

    // The same form again, onto the same file: replaced without a question.
    form.exportar_excel2(query, path);
    // Same rows as the first time, though the first export left the query at eof.
    sheets = testsupport::readWorkbook(path);
    QCOMPARE(testsupport::sheetNames(sheets), (QStringList{"Relatório", "Sheet2", "Sheet3"}));
    QCOMPARE(sheets.at(0).rows, rows);
    QVERIFY(sheets.at(1).rows.isEmpty() && sheets.at(2).rows.isEmpty());
    QCOMPARE(m_dialogs->texts(), (QStringList{exportQuestion, exportQuestion}));

    // A new form starts over.
    TF_Print_Form5 another;
    // A fresh form writes two sheets again, so the count belongs to the form and not to the file.
    another.exportar_excel2(query, path);
    QCOMPARE(testsupport::sheetNames(testsupport::readWorkbook(path)),
             (QStringList{"Relatório", "Sheet2"}));
}

void tst_SpreadsheetExport::excel2OpensTheFile_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("program"); // what the launcher does: start, fail or throw
    QTest::addColumn<bool>("launched");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("no") << int(QMessageBox::No) << "start" << false << QStringList{exportQuestion};
    QTest::newRow("yes") << int(QMessageBox::Yes) << "start" << true << QStringList{exportQuestion};
    QTest::newRow("yes, no program")
        << int(QMessageBox::Yes) << "fail" << true << QStringList{exportQuestion, noProgram};
    QTest::newRow("yes, program fails to start")
        << int(QMessageBox::Yes) << "throw" << true << QStringList{exportQuestion, noProgram};
}

// Rows cover No, Yes with a launcher that starts, one that returns false and one that throws.
void tst_SpreadsheetExport::excel2OpensTheFile()
{
    QFETCH(int, answer);
    QFETCH(QString, program);
    QFETCH(bool, launched);
    QFETCH(QStringList, messages);

    // Replaces init's launcher for this row only; cleanup still restores the one saved before
    // init.
    setSpreadsheetLauncher([this, program](const QString &path) {
        m_launched.append(path);
        // The throw row expects the same warning as a false return, so the export catches the
        // exception and reports it like a failure to start.
        if (program == QLatin1StringView("throw"))
            throw std::runtime_error("exec failed");
        return program == QLatin1StringView("start");
    });
    OpenStatement opened(QStringLiteral("SELECT 1 AS A"));
    db::Query &query = opened.query;
    const QString path = opened.filePath(QStringLiteral("abrir.xlsx"));
    m_dialogs->addAnswer(QMessageBox::StandardButton(answer));
    TF_Print_Form5 form;
    form.exportar_excel2(query, path);

    QCOMPARE(m_dialogs->texts(), messages);
    // The launcher receives exactly the path given to the export, whether or not it then starts.
    QCOMPARE(m_launched, launched ? QStringList{path} : QStringList{});
    if (messages.size() > 1) {
        QCOMPARE(m_dialogs->last().type, ui::MessageType::Warning);
        QCOMPARE(m_dialogs->last().caption, QStringLiteral(".:: Advertência ::."));
        QCOMPARE(m_dialogs->last().buttons, QMessageBox::Ok);
    }
}

void tst_SpreadsheetExport::excel2Failure_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("reason");

    // The reason is a fragment looked for in the fourth line of the box, here the tail of the
    // missing folder's path.
    QTest::newRow("folder missing") << "missing/planilha.xlsx"
                                    << "SELECT 1 AS A"
                                    << "/missing\" não existe.";
    // A cell holds 32767 characters at most.
    QTest::newRow("text too long for a cell")
        << "planilha.xlsx"
        << "SELECT 'x' AS A UNION ALL SELECT replace(hex(zeroblob(20000)), '00', 'xy')"
        << "linha 3, coluna 1 passa de 32767 caracteres";
}

// The earlier planilha.xlsx is planted first; in the too-long row it is the target itself, so the
// final checks show a failed write leaves it intact.
void tst_SpreadsheetExport::excel2Failure()
{
    QFETCH(QString, fileName);
    QFETCH(QString, statement);
    QFETCH(QString, reason);

    OpenStatement opened(statement);
    db::Query &query = opened.query;
    const QString kept = opened.filePath(QStringLiteral("planilha.xlsx"));
    putEarlierFile(kept);
    const QString path = opened.filePath(fileName);
    TF_Print_Form5 form;
    form.exportar_excel2(query, path);

    QCOMPARE(m_dialogs->count(), 1);
    const ui::DialogRecorder::Message message = m_dialogs->last();
    QCOMPARE(message.type, ui::MessageType::Information);
    QCOMPARE(message.buttons, QMessageBox::Ok);
    // Expected layout: failure line, blank line, the path in native separators, then the reason.
    const QStringList lines = message.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), exportFailure);
    QCOMPARE(lines.value(1), QString());
    QCOMPARE(lines.value(2), QStringLiteral("Não foi possível gravar o arquivo \"%1\".")
                                 .arg(QDir::toNativeSeparators(path)));
    QVERIFY2(lines.value(3).contains(reason), qPrintable(message.text));
    QCOMPARE(contents(kept), earlierFile);
    // Nothing beside the planted file, so a failed write leaves no partial or temporary file.
    QCOMPARE(filesIn(opened.dir), QStringList{"planilha.xlsx"});
    QVERIFY(m_launched.isEmpty());
}

// The two rows place the threshold between 9999 and 10000 records: a progress dialog appears only
// at 10000, with that maximum.
void tst_SpreadsheetExport::excel2Progress_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("few rows") << 9999 << QList<int>{};
    QTest::newRow("many rows") << 10000 << QList<int>{10000};
}

void tst_SpreadsheetExport::excel2Progress()
{
    QFETCH(int, rowCount);
    QFETCH(QList<int>, shown);

    OpenStatement opened(numberRows(rowCount));
    db::Query &query = opened.query;
    const QString path = opened.filePath(QStringLiteral("muitas.xlsx"));
    TF_Print_Form5 form;
    {
        ProgressWatcher watcher;
        form.exportar_excel2(query, path);
        QCOMPARE(watcher.maxima, shown);
    }
    // The dialog is gone from the form's children once the export returns.
    QVERIFY(form.findChildren<QProgressDialog *>().isEmpty());
    const QList<testsupport::XlsxSheet> sheets = testsupport::readWorkbook(path);
    // rowCount records plus the title row; the last row holds the final number, for example
    // n|10000.
    QCOMPARE(sheets.value(0).rows.size(), rowCount + 1);
    QCOMPARE(sheets.value(0).rows.last(), QStringList{QStringLiteral("n|%1").arg(rowCount)});
}

void tst_SpreadsheetExport::excelCells_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<Rows>("rows");
    // "<column letter>=<width>", the widths as stored: the characters a spreadsheet shows (20,
    // 25) with the cell's padding added.
    QTest::addColumn<QStringList>("widths");

    // The module reads numbers with a decimal comma here; texts that read as numbers or as
    // dates become numbers and dates, "1.5" does not read as a number.
    const QString statement = QStringLiteral(
        "SELECT '007' AS CODIGO, '12,5' AS PESO, '05/03/2024' AS DATA, 'Paleta' AS DESCRICAO, "
        "2.5 AS REAL, NULL AS NADA "
        "UNION ALL SELECT 'abc', '1.5', NULL, 'Presunto cozido', NULL, NULL");
    // Column count 0 exports every column; the second record's NULL DATA and REAL leave no cells,
    // so its row ends after DESCRICAO.
    QTest::newRow("all columns")
        << statement << 0
        << Rows{{"s|CODIGO", "s|PESO", "s|DATA", "s|DESCRICAO", "s|REAL", "s|NADA"},
                {"n|7", "n|12.5", "d|2024-03-05T00:00:00|14", "s|Paleta", "n|2.5"},
                {"s|abc", "s|1.5", "", "s|Presunto cozido"}}
        // DATA: a 10-character value, D: a 9-character title then a 15-character value.
        << QStringList{"C=20.7109", "D=25.7109"};
    // Column count 3 keeps CODIGO, PESO and DATA, and with them only the width of C.
    QTest::newRow("three columns") << statement << 3
                                   << Rows{{"s|CODIGO", "s|PESO", "s|DATA"},
                                           {"n|7", "n|12.5", "d|2024-03-05T00:00:00|14"},
                                           {"s|abc", "s|1.5"}}
                                   << QStringList{"C=20.7109"};
    // A text in a column that began with a number is read as any other text.
    QTest::newRow("a column's values of several types")
        << QStringLiteral("SELECT 7 AS A, 'Paleta' AS B UNION ALL SELECT 'sem código', '20'") << 0
        << Rows{{"s|A", "s|B"}, {"n|7", "s|Paleta"}, {"s|sem código", "n|20"}}
        << QStringList{"A=20.7109"};
    // The titles come with the first record: none at all here.
    QTest::newRow("no rows") << QStringLiteral("SELECT 1 AS A WHERE 1 = 0") << 0 << Rows{}
                             << QStringList{};
}

// afterScroll fires for each record moved to; every one must see the wait cursor, two for the
// non-empty rows and none when there are no records.
void tst_SpreadsheetExport::excelCells()
{
    QFETCH(QString, statement);
    QFETCH(int, columnCount);
    QFETCH(Rows, rows);
    QFETCH(QStringList, widths);

    OpenStatement opened(statement);
    db::Query &query = opened.query;
    const QString path = opened.filePath(QStringLiteral("planilha.xlsx"));
    TF_Print_Form5 form;
    // The form's cursor while the records are walked.
    QList<Qt::CursorShape> walkCursors;
    connect(&query, &db::Query::afterScroll, this,
            [&] { walkCursors.append(form.cursor().shape()); });
    form.exportar_excel(query, path, columnCount);

    QVERIFY(query.eof());
    QCOMPARE(m_dialogs->texts(), QStringList{exported});
    QCOMPARE(m_dialogs->last().type, ui::MessageType::Information);
    QCOMPARE(walkCursors, QList<Qt::CursorShape>(rows.isEmpty() ? 0 : 2, Qt::WaitCursor));
    // The arrow cursor is back after the walk.
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
    const QList<testsupport::XlsxSheet> sheets = testsupport::readWorkbook(path);
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.first().rows, rows);
    QStringList readWidths;
    // QMap iterates keys in sorted order, so readWidths lists the columns in letter order.
    const QMap<QString, double> &columnWidths = sheets.first().columnWidths;
    for (auto it = columnWidths.begin(); it != columnWidths.end(); ++it)
        readWidths.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
    QCOMPARE(readWidths, widths);
}

void tst_SpreadsheetExport::excelOverwrite_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("no") << int(QMessageBox::No) << false << QStringList{overwriteQuestion};
    QTest::newRow("yes") << int(QMessageBox::Yes) << true
                         << QStringList{overwriteQuestion, exported};
}

// No keeps the planted file and shows no success message; Yes replaces it and reports success.
void tst_SpreadsheetExport::excelOverwrite()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    QFETCH(QStringList, messages);

    OpenStatement opened(QStringLiteral("SELECT 'Paleta' AS DESCRICAO"));
    db::Query &query = opened.query;
    const QString path = opened.filePath(QStringLiteral("planilha.xlsx"));
    putEarlierFile(path);
    m_dialogs->addAnswer(QMessageBox::StandardButton(answer));
    TF_Print_Form5 form;
    form.exportar_excel(query, path, 0);

    QCOMPARE(m_dialogs->texts(), messages);
    // The overwrite question is a warning with Yes and No buttons in both rows.
    QCOMPARE(m_dialogs->messages().first().type, ui::MessageType::Warning);
    QCOMPARE(m_dialogs->messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
    if (replaced) {
        QCOMPARE(testsupport::readWorkbook(path).value(0).rows,
                 (Rows{{"s|DESCRICAO"}, {"s|Paleta"}}));
    } else {
        QCOMPARE(contents(path), earlierFile);
    }
    QCOMPARE(filesIn(opened.dir), QStringList{"planilha.xlsx"});
}

void tst_SpreadsheetExport::excelFailureRestoresTheCursor()
{
    // More columns asked for than the query has: the error goes on to the caller, with the
    // form's cursor back and nothing written.
    OpenStatement opened(QStringLiteral("SELECT 1 AS A, 2 AS B"));
    db::Query &query = opened.query;
    const QString path = opened.filePath(QStringLiteral("planilha.xlsx"));
    putEarlierFile(path);
    m_dialogs->addAnswer(QMessageBox::Yes);
    TF_Print_Form5 form;
    // Column count 3 exceeds the two columns; the DatabaseError comes out after Yes to the
    // overwrite question, and the planted file is still unchanged afterwards.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, form.exportar_excel(query, path, 3));
    // Cursor restored even though the call left by an exception.
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(m_dialogs->texts(), QStringList{overwriteQuestion});
    QCOMPARE(contents(path), earlierFile);
    QCOMPARE(filesIn(opened.dir), QStringList{"planilha.xlsx"});
}

void tst_SpreadsheetExport::pdf_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("messages");

    // NoButton marks a row with no question, so no answer is queued for it.
    QTest::newRow("new file") << false << int(QMessageBox::NoButton) << true
                              << QStringList{exported};
    QTest::newRow("existing, no") << true << int(QMessageBox::No) << false
                                  << QStringList{overwriteQuestion};
    QTest::newRow("existing, yes")
        << true << int(QMessageBox::Yes) << true << QStringList{overwriteQuestion, exported};
}

// A written PDF is checked through its page text; a declined one through the planted bytes and the
// report's unchanged device.
void tst_SpreadsheetExport::pdf()
{
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(bool, written);
    QFETCH(QStringList, messages);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("relatorio.pdf"));
    if (existing)
        putEarlierFile(path);
    if (answer != QMessageBox::NoButton)
        m_dialogs->addAnswer(QMessageBox::StandardButton(answer));
    SmallReport fixture;
    TF_Print_Form5 form;
    // On a write the export leaves the report set to the PDF file device, the given path and no
    // print dialog.
    form.exportar_pdf(fixture.report, path);

    QCOMPARE(m_dialogs->texts(), messages);
    if (written) {
        const QStringList pages = pdftools::pageTexts(path);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages.first().contains(QStringLiteral("Presunto cozido")),
                 qPrintable(pages.first()));
        // The report keeps what the export set.
        QCOMPARE(fixture.report.deviceType(), report::pdfFileDeviceName);
        QCOMPARE(fixture.report.outputFileName(), path);
        QVERIFY(!fixture.report.showPrintDialog());
    } else {
        QCOMPARE(contents(path), earlierFile);
        QCOMPARE(fixture.report.deviceType(), report::screenDeviceName);
    }
    QCOMPARE(filesIn(dir), QStringList{"relatorio.pdf"});
}

// A missing folder makes exportar_pdf throw ReportError with no box shown, unlike exportar_excel2,
// which reports its failure in a box.
void tst_SpreadsheetExport::pdfFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/relatorio.pdf"));
    SmallReport fixture;
    TF_Print_Form5 form;
    QVERIFY_THROWS_EXCEPTION(report::ReportError, form.exportar_pdf(fixture.report, path));
    QCOMPARE(m_dialogs->count(), 0);
    QVERIFY(filesIn(dir).isEmpty());
}

// Index 0 goes through the workbook export, whose question is the message; 1 and -1 go through the
// PDF export. An empty path is refused and false returned, but spaces count as a path. PDF always
// gets ".pdf" appended, so "relatorio.pdf" becomes "relatorio.pdf.pdf", while the workbook name is
// kept as typed.
void tst_SpreadsheetExport::exportarFormato_data()
{
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty path") << 0 << "" << false << QStringList{}
                                << "Não foi informado o caminho para salvar o arquivo. Por "
                                   "favor, verifique!";
    QTest::newRow("excel, no extension")
        << 0 << "planilha" << true << QStringList{"planilha"} << exportQuestion;
    QTest::newRow("spaces are a path")
        << 0 << "   " << true << QStringList{"   "} << exportQuestion;
    QTest::newRow("pdf") << 1 << "relatorio" << true << QStringList{"relatorio.pdf"} << exported;
    QTest::newRow("pdf, extension typed")
        << 1 << "relatorio.pdf" << true << QStringList{"relatorio.pdf.pdf"} << exported;
    QTest::newRow("typed format") << -1 << "relatorio" << true << QStringList{"relatorio.pdf"}
                                  << exported;
}

void tst_SpreadsheetExport::exportarFormato()
{
    QFETCH(int, formatIndex);
    QFETCH(QString, typed);
    QFETCH(bool, done);
    QFETCH(QStringList, files);
    QFETCH(QString, message);

    OpenStatement opened(QStringLiteral("SELECT 'Paleta' AS DESCRICAO"));
    db::Query &query = opened.query;
    SmallReport fixture;
    // Paths as typed in the dialog: relative to the working folder.
    QVERIFY(QDir::setCurrent(opened.dir.path()));
    TF_Print_Form5 form;
    QCOMPARE(form.exportarFormato(formatIndex, typed, query, fixture.report), done);

    // Exactly one box per row: the refusal, the workbook question or the PDF success.
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QCOMPARE(filesIn(opened.dir), files);
    // Workbook content is checked only for the workbook export that went through.
    if (formatIndex == 0 && done) {
        QCOMPARE(testsupport::readWorkbook(opened.filePath(files.first())).value(0).rows,
                 (Rows{{"s|DESCRICAO"}, {"s|Paleta"}}));
    }
}

// With no factory, exportar_relatorio throws logic_error. With one, it passes its arguments
// through unchanged, shows the returned dialog modally and releases it once closed.
void tst_SpreadsheetExport::exportarRelatorio()
{
    DataBaseFixture database(Backend::Sqlite);
    db::Query query(dataBase);
    SmallReport fixture;
    TF_Print_Form5 form;

    // Without the dialog's unit there is nothing to show: said, not hidden.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, form.exportar_relatorio(query, fixture.report, 4));

    db::Query *givenQuery = nullptr;
    report::Report *givenReport = nullptr;
    int givenColumns = -1;
    // QPointer turns null when the dialog is deleted, so its release can be seen without a
    // dangling pointer.
    QPointer<QDialog> shown;
    bool wasModal = false;
    TF_Print_Form5::setRelatorioExportarFactory(
        [&](db::Query &Q_Registro, report::Report &ppRelatorio, int NumeroTotalColunas) {
            givenQuery = &Q_Registro;
            givenReport = &ppRelatorio;
            givenColumns = NumeroTotalColunas;
            // Parentless, so nothing else deletes it: the release checked at the end must come
            // from exportar_relatorio.
            auto *dialog = new QDialog;
            shown = dialog;
            // The zero timer fires once the dialog's own event loop runs, so it sees the shown
            // modal dialog; reject ends that loop and lets exportar_relatorio return.
            QTimer::singleShot(0, dialog, [&wasModal, dialog] {
                wasModal = dialog->isModal() && dialog->isVisible();
                dialog->reject();
            });
            return dialog;
        });
    form.exportar_relatorio(query, fixture.report, 4);
    QCOMPARE(givenQuery, &query);
    QCOMPARE(givenReport, &fixture.report);
    QCOMPARE(givenColumns, 4);
    QVERIFY(wasModal);
    // Released once closed.
    QVERIFY(!shown);
}

int main(int argc, char *argv[])
{
    // A QApplication is needed because forms, dialogs and cursors are widgets; qExec runs the
    // slots in declaration order.
    QApplication app(argc, argv);
    tst_SpreadsheetExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SpreadsheetExport.moc"
