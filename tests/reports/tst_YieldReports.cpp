/*
 * Lays out the single-process and grouped yield reports from small fixture plants on SQLite and
 * PostgreSQL and checks what reaches the user. generate fills a YieldReport the way the pcp050
 * command does. bodyLines then rebuilds the pages' text rows from item positions, and
 * textsStruckThrough measures each text with its font to catch rules drawn through it. Other slots
 * check the header labels, fonts shrunk for oversized figures, the columns the print option shows
 * and moves, the command's PDF (also on a full disk), and the screen's preview, print, export and
 * lost-session paths. openPlant, or openScreen which adds the form, comes first in each row;
 * cleanup tears everything down and fails the row if the exception handler collected any message.
 */
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <memory>

#include "forms/U_Erro.h"
#include "lookup/ListPicker.h"
#include "lookup/NumEdit.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/format/FormatSettings.h"
#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/devices/PrinterDevice.h"
#include "platform/report/devices/Viewer.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/Group.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/Report.h"
#include "platform/report/pages/Document.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/RadioGroup.h"
#include "reports/framework/C_Print_Form5.h"
#include "reports/framework/SpreadsheetLauncher.h"
#include "reports/framework/U_Preview.h"
#include "reports/framework/U_RelatorioExportar.h"
#include "reports/yield/RelatorioAgrupadoLayout.h"
#include "reports/yield/RelatorioUnicoLayout.h"
#include "reports/yield/U_RRendimentoIndustrializados.h"
#include "reports/yield/YieldHeaderLookup.h"
#include "reports/yield/YieldReport.h"
#include "session/PlantDatabase.h"
#include "session/U_VELTO.h"
#include "support/CommandRun.h"
#include "support/DocumentPages.h"
#include "support/ErrorWindowUser.h"
#include "support/ModalWindow.h"
#include "support/PdfTools.h"
#include "support/PlantFixture.h"
#include "support/SpoolFolder.h"
#include "support/TestDatabases.h"
#include "support/XlsxReader.h"

using testsupport::Backend;
using SheetRows = QList<QStringList>;

namespace {

// Name the report connection is created under in openPlant and removed under in cleanup.
const QString dataBase = QStringLiteral("Data_Base");
const QString plantConnection = QStringLiteral("tst-yield-reports");
// Page height in millimetres. With Margin and FooterHeight it sets where bodyLines stops reading:
// 210 - 6.35 - 5.3 = 198.35 mm.
constexpr double PageHeight = 210.0;
// Added to a layout's header height to find where the body starts: 6.35 + 42.9 = 49.25 mm in the
// single layout.
constexpr double Margin = 6.35;
constexpr double FooterHeight = 5.3;

// Company 1 with line 1 (group 7: Desossa then Cozimento; Embalagem single) and line 2 (group 7:
// Desossa then Embalagem), three products, one shift.
const QString plantRows = QStringLiteral(R"(
em|1|Frigorifico Um
emp|1
tu|1|Manhã
mt|1|A
pc|1|Desossa
pc|2|Cozimento
pc|3|Embalagem
pr|100|10|Pernil|KG|1
pr|200|20|Presunto|KG|1
pr|300|30|Apresuntado|KG|1
lp|1|Linha Um|1|I|1
lpp|1|1|1|1|7
lpp|2|1|2|2|7
lpp|3|1|3|3|8
lp|2|Linha Dois|1|I|0
lpp|4|2|1|1|7
lpp|5|2|3|5|7
)");

// Embalagem on line 1: table 10 and 11 make Presunto; table 12 makes Presunto and Apresuntado
// from one order.
const QString singleRows = plantRows + QStringLiteral(R"(
tp|10|1|1|2024-01-10 08:00:00|~
itp|1000|10|200|3|80
op|500|10|3|100|KG
pd|500|100|60|~
pd|500|100|40|1
le|1000|200|75|1|~
tp|11|1|1|2024-01-11 08:00:00|~
itp|1100|11|200|3|50
op|510|11|3|60|KG
pd|510|100|50|~
le|1100|200|45|1|~
tp|12|1|1|2024-01-12 08:00:00|~
itp|1200|12|200|3|40
itp|1201|12|300|3|40
op|520|12|3|100|KG
pd|520|100|100|~
le|1200|200|30|1|~
le|1201|300|20|1|~
)");

// Group 7: tables 10 and 20 on line 1, 15 on line 2 between them; table 20 has no item of the
// second member.
const QString groupedRows = plantRows + QStringLiteral(R"(
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|200|2|~
op|500|10|1|~|~
pd|500|100|100|~
le|1000|100|90|1|~
le|1001|200|80|1|~
tp|15|1|2|2024-01-11 00:00:00|~
itp|1500|15|100|1|~
itp|1501|15|300|3|~
op|550|15|1|~|~
pd|550|100|50|~
le|1500|100|40|2|~
le|1501|300|30|2|~
tp|20|1|1|2024-01-12 00:00:00|~
itp|2000|20|100|1|~
op|600|20|1|~|~
pd|600|100|20|~
le|2000|100|18|1|~
)");

// Figures at the edge of what the columns hold: an order and a product code of eight digits in
// the 12.2 mm columns, a deviation of -123,456,789,012.345 in the narrowest weight column (the
// input's in the single layout, the first process's in the grouped one), process names as long
// as a group's name can be (the list cuts it at 100 characters).
QString extremePlantRows()
{
    // Each replace finds a row of plantRows by its leading fields. A change to those rows has to
    // be followed here, or QString::replace finds nothing and leaves the row as it was.
    QString rows = plantRows;
    rows.replace(QStringLiteral("pc|1|Desossa"),
                 QStringLiteral("pc|1|Desossa de Pernil Suíno Resfriado com Osso"));
    rows.replace(QStringLiteral("pc|2|Cozimento"),
                 QStringLiteral("pc|2|Cozimento em Estufa Contínua de Presunto Superior"));
    rows.replace(QStringLiteral("pc|3|Embalagem"),
                 QStringLiteral("pc|3|Embalagem a Vácuo de Fatiados de Presunto Cozido Superior "
                                "sem Capa de Gordura"));
    // Product 20's code becomes eight digits, to fill its column.
    rows.replace(QStringLiteral("pr|200|20|Presunto"), QStringLiteral("pr|200|87654321|Presunto"));
    return rows;
}

// The single layout's deviation is programmed less consumed: 100 less 123,456,789,112.345 is
// -123,456,789,012.345, the figure extremeFigures looks for.
const QString extremeSingleRows = extremePlantRows() + QStringLiteral(R"(
tp|12345678|1|1|2024-01-10 08:00:00|~
itp|1000|12345678|200|3|80
op|500|12345678|3|100|KG
pd|500|100|123456789112.345|~
le|1000|200|75|1|~
)");

// In the grouped plant the same weight is the first process's input and 100 its output. Output
// less input again gives -123,456,789,012.345.
const QString extremeGroupedRows = extremePlantRows() + QStringLiteral(R"(
tp|12345678|1|1|2024-01-10 00:00:00|~
itp|1000|12345678|100|1|~
itp|1001|12345678|200|2|~
op|500|12345678|1|~|~
pd|500|100|123456789112.345|~
le|1000|100|100|1|~
le|1001|200|80|1|~
)");

// Company 1 over January 2024, which holds every fixture table; the process, group and print
// option are left to each test.
yield::YieldFilter baseFilter()
{
    yield::YieldFilter filter;
    filter.company = 1;
    filter.firstDay = QDate(2024, 1, 1);
    filter.lastDay = QDate(2024, 1, 31);
    return filter;
}

// The texts of the pages between the header band and the footer band, one line per text row
// ("|" between the texts, left to right), pages marked "== page N".
QStringList bodyLines(const report::Document &document, double headerHeight)
{
    QStringList lines;
    for (const report::Page &page : testsupport::allPages(document)) {
        lines << QStringLiteral("== page %1").arg(page.number);
        // Texts are grouped by their top in tenths of a millimetre, so tops of 50.04 and 49.96 mm
        // both land on 500 and read as one line.
        std::map<int, std::vector<std::pair<double, QString>>> rows;
        for (const report::PageItem &item : page.items) {
            const double top = item.rect.top();
            // Only texts inside the body count: a top exactly at the header's lower edge is kept,
            // while one exactly at the footer's upper edge is not.
            if (item.kind != report::PageItem::Kind::Text || item.text.isEmpty()
                || top < Margin + headerHeight || top >= PageHeight - Margin - FooterHeight)
                continue;
            rows[qRound(top * 10)].push_back({item.rect.left(), item.text});
        }
        for (auto &[top, texts] : rows) {
            // Pairs sort by left edge first, with the text only breaking ties, so each line reads
            // left to right.
            std::sort(texts.begin(), texts.end());
            QStringList row;
            for (const auto &text : texts)
                row << text.second;
            lines << row.join(QStringLiteral(" | "));
        }
    }
    return lines;
}

// Texts a horizontal rule runs through: a rule between the top of their capitals and their
// baseline, across the width their letters take.
QStringList textsStruckThrough(const report::Document &document)
{
    // Glyph advances come in points once the pixel size equals the point size. 25.4 / 72 mm per
    // point turns them into millimetres, so 20 points of advance are about 7.06 mm.
    constexpr double mmPerPoint = 25.4 / 72.0;
    QStringList struck;
    for (const report::Page &page : testsupport::allPages(document)) {
        for (const report::PageItem &text : page.items) {
            if (text.kind != report::PageItem::Kind::Text || text.text.isEmpty())
                continue;
            // The page item's index selects its style in the document's style table, and with it
            // the font the text was laid out in.
            const QFont &font = document.styles.at(text.index).font;
            QRawFont face = QRawFont::fromFont(font);
            face.setPixelSize(font.pointSizeF()); // so that its measures come in points
            const QList<quint32> glyphs = face.glyphIndexesForString(text.text);
            double width = 0;
            for (const QPointF &advance : face.advancesForGlyphIndexes(glyphs))
                width += advance.x() * mmPerPoint;
            // The measured width is placed where the alignment puts the letters inside the item's
            // box: flush against the right edge, or centred on its middle.
            double left = text.rect.left();
            if (text.alignment & Qt::AlignRight)
                left = text.rect.right() - width;
            else if (text.alignment & Qt::AlignHCenter)
                left = text.rect.center().x() - width / 2;
            // The baseline sits the item's drop below its top, plus the font's ascent; the
            // capitals reach capHeight above it.
            const double baseline = text.rect.top() + text.dropMm + face.ascent() * mmPerPoint;
            const double capitalsTop = baseline - face.capHeight() * mmPerPoint;
            for (const report::PageItem &rule : page.items) {
                // Only horizontal rules can strike a text; vertical and slanted lines are skipped.
                if (rule.kind != report::PageItem::Kind::Line || rule.from().y() != rule.to().y())
                    continue;
                const double y = rule.from().y();
                const double from = std::min(rule.from().x(), rule.to().x());
                const double to = std::max(rule.from().x(), rule.to().x());
                // The comparisons are strict, so a rule lying exactly on the baseline or on the
                // capitals' top, or ending exactly where the letters begin or end, does not count.
                if (y > capitalsTop && y < baseline && from < left + width && to > left)
                    struck << QStringLiteral("page %1: \"%2\" by the rule at %3 mm")
                                  .arg(page.number)
                                  .arg(text.text)
                                  .arg(y);
            }
        }
    }
    return struck;
}

// The body's texts are `expected`, and no rule runs through any text of the pages.
void verifyBody(const report::Document &document, double headerHeight, const QStringList &expected)
{
    // On a mismatch the whole body is logged first, because QCOMPARE on the two lists reports only
    // one difference.
    const QStringList lines = bodyLines(document, headerHeight);
    if (lines != expected)
        qWarning().noquote() << lines.join(QLatin1Char('\n'));
    QCOMPARE(lines, expected);
    const QStringList struck = textsStruckThrough(document);
    QVERIFY2(struck.isEmpty(), qPrintable(struck.join(QLatin1Char('\n'))));
}

// A row of a workbook's sheet as XlsxReader reads it, the cells separated by ";".
QStringList cells(const QString &row)
{
    // The expected rows put a cell's kind before "|" ("s" for text, "n" for number) and separate
    // cells with ";".
    return row.split(QLatin1Char(';'));
}

// A row of titles: the names, separated by commas, as texts.
QStringList titleCells(const QString &names)
{
    // Every title is a text cell, so each name gets the "s|" mark.
    QStringList titles;
    for (const QString &name : names.split(QLatin1Char(',')))
        titles << QStringLiteral("s|") + name;
    return titles;
}

QString labelText(report::Report &report, const QString &name)
{
    // A missing label gives "(no name)" instead of a null dereference, so the comparison fails and
    // shows which label is gone.
    auto *label = report.find<report::Label>(name);
    return label ? label->text() : QStringLiteral("(no %1)").arg(name);
}

} // namespace

// The two yield reports laid out from small plants on both servers: the pages' texts, the
// header the print-time handlers set, the command's PDF, and the screen's run.
class tst_YieldReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void singleReport_data();
    void singleReport();
    void groupedReport_data();
    void groupedReport();
    void headerTexts_data();
    void headerTexts();
    void extremeFigures_data();
    void extremeFigures();
    void orderColumns_data();
    void orderColumns();
    void commandPdf_data();
    void commandPdf();
    void commandPdfOnAFullDisk();
    void screenNoData_data();
    void screenNoData();
    void screenPreviewAndPrint_data();
    void screenPreviewAndPrint();
    void screenPreviewExports_data();
    void screenPreviewExports();
    void screenSessionKilled_data();
    void screenSessionKilled();

private:
    void openPlant(Backend backend, const QString &rows);
    // Generates the yield report of `mode` into m_yield.
    std::shared_ptr<const report::Document> generate(yield::YieldMode mode,
                                                     const yield::YieldFilter &filter);
    void openScreen(Backend backend, const QString &rows);

    // The row's database, created by openPlant.
    std::unique_ptr<testsupport::FreshDatabase> m_fresh;
    // Handle on the plant connection; cleanup resets it before the connection is dropped by name.
    QSqlDatabase m_plant;
    // The report built by generate, kept after it returns so headerTexts can read its labels.
    std::unique_ptr<yield::YieldReport> m_yield;
    // The screen under test, created by openScreen.
    std::unique_ptr<TF_RRendimentoIndustrializados> m_form;
    // Records the message boxes shown while it exists; openScreen creates it before the form.
    std::unique_ptr<ui::DialogRecorder> m_dialogs;
    // Texts of the exceptions that reach the handler installed in initTestCase; cleanup fails the
    // row when any are left.
    QStringList m_errors;
};

void tst_YieldReports::initTestCase()
{
    // The plants print weights as 1.234,500: pinned so the expected texts hold on any machine.
    format::FormatSettings::instance().setDecimalSeparator(QLatin1Char(','));
    format::FormatSettings::instance().setThousandSeparator(QLatin1Char('.'));
    // The date format is pinned as well, for the "01/01/2024 à 31/01/2024" period in the header.
    format::FormatSettings::instance().setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    // Exceptions raised on the screen are collected instead of shown, and cleanup turns them into
    // a failure of the row they happened in.
    ui::setExceptionHandler([this](QObject *, const std::exception &error) {
        m_errors.append(ui::exceptionText(error));
    });
}

// Teardown runs from the screen inward: the form and the recorder, the report, the named
// connection, the plant handle, the plant connection and finally the database.
void tst_YieldReports::cleanup()
{
    m_form.reset();
    m_dialogs.reset();
    m_yield.reset();
    db::Connection::remove(dataBase);
    // The handle is released before the connection is dropped, since a QSqlDatabase that is still
    // held keeps that connection in use.
    m_plant = QSqlDatabase();
    testsupport::dropConnection(plantConnection);
    m_fresh.reset();
    // Checked after the teardown, so an exception thrown while closing the form also counts
    // against this row.
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
    m_errors.clear();
}

// Builds a fresh database of the backend and loads rows into it. It then sets the session's
// company to 1 through the plant's stored procedure and attaches the plant to the Data_Base
// connection. If loading the rows failed, it returns before the company call and the attachment.
void tst_YieldReports::openPlant(Backend backend, const QString &rows)
{
    m_fresh = std::make_unique<testsupport::FreshDatabase>(backend);
    m_plant = plant::initialize(m_fresh->location(), plantConnection);
    testsupport::loadFixture(m_plant, rows);
    if (QTest::currentTestFailed())
        return;
    QSqlQuery company(m_plant);
    // The dialect writes the procedure call in its own server's syntax, so this one call site
    // serves both servers.
    QVERIFY(company.prepare(
        db::Dialect::of(m_plant).procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                               {QStringLiteral(":empresa")})));
    // Company 1 is the company every fixture's tables belong to.
    company.bindValue(QStringLiteral(":empresa"), 1.0);
    QVERIFY2(company.exec(), qPrintable(company.lastError().text()));
    db::Connection::create(dataBase).attach(m_plant);
}

// As `pcp050 report` does: the header from the screen's lists, the assembly of the mode.
std::shared_ptr<const report::Document> tst_YieldReports::generate(yield::YieldMode mode,
                                                                   const yield::YieldFilter &filter)
{
    // A new report replaces the previous one, so the header set next is the only one it carries.
    m_yield = std::make_unique<yield::YieldReport>(mode);
    // The header comes from the filter and mode and is set before the data are opened, as the
    // command does.
    m_yield->setHeader(yield::headerFor(filter, mode));
    m_yield->open(filter);
    // The print time is pinned so the header's date and time read the same on every run.
    m_yield->report().setPrintDateTime(QDateTime(QDate(2024, 2, 1), QTime(9, 30)));
    return report::generate(m_yield->report());
}

// Worked numbers from the expected rows: product 20's subtotal is 150 produced of 250 consumed,
// 60,00 %; product 30 alone is 20 of 100, 20,00 %; the total is 170 of 350, 48,57 %. Weights keep
// three decimals and yields two, with the separators pinned in initTestCase.
void tst_YieldReports::singleReport_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("expected");

    const QString headings = QStringLiteral(
        "OP | Produto | Descrição | Programado | Consumido | Desvio | Programado | Produzida | "
        "Desvio | Rendimento");
    const QString accumulatedHeadings = QStringLiteral(
        "Produto | Descrição | Programado | Consumido | Desvio | Programado | Produzida | "
        "Desvio | Rendimento");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString suffix = QLatin1Char(':') + testsupport::backendName(backend);
        // The OP on the first line of each table only (table 12 goes on under the next product
        // right below its own lines, so the row above holds the same OP); output columns blank
        // on input lines and the reverse; a subtotal per table with the table's yield (table 12
        // made both products: each subtotal sums its own product's lines and prints the yield
        // of the whole table), one per product with the product's, and the total with the
        // overall yield.
        QTest::newRow(qPrintable(QStringLiteral("per order") + suffix))
            << backend << 1
            << QStringList{
                   "== page 1",
                   "Produto: | 20 - Presunto",
                   "Peso Entrada | Peso Saída | %",
                   headings,
                   "10 | 10 | Pernil | 100,000 | 100,000 | 0,000",
                   "20 | Presunto | 80,000 | 75,000 | 5,000",
                   "100,000 | 100,000 | 0,000 | 80,000 | 75,000 | 5,000 | 75,00",
                   "11 | 10 | Pernil | 60,000 | 50,000 | 10,000",
                   "20 | Presunto | 50,000 | 45,000 | 5,000",
                   "60,000 | 50,000 | 10,000 | 50,000 | 45,000 | 5,000 | 90,00",
                   "12 | 10 | Pernil | 100,000 | 100,000 | 0,000",
                   "20 | Presunto | 40,000 | 30,000 | 10,000",
                   "100,000 | 100,000 | 0,000 | 40,000 | 30,000 | 10,000 | 25,00",
                   "260,000 | 250,000 | 10,000 | 170,000 | 150,000 | 20,000 | 60,00",
                   "Produto: | 30 - Apresuntado",
                   "Peso Entrada | Peso Saída | %",
                   headings,
                   "10 | Pernil | 100,000 | 100,000 | 0,000",
                   "30 | Apresuntado | 40,000 | 20,000 | 20,000",
                   "100,000 | 100,000 | 0,000 | 40,000 | 20,000 | 20,000 | 25,00",
                   "100,000 | 100,000 | 0,000 | 40,000 | 20,000 | 20,000 | 20,00",
                   "TOTAL | 360,000 | 350,000 | 10,000 | 210,000 | 170,000 | 40,000 | 48,57",
               };
        // No OP column and no table subtotals; product code and description at the left edge.
        QTest::newRow(qPrintable(QStringLiteral("accumulated") + suffix))
            << backend << 0
            << QStringList{
                   "== page 1",
                   "Produto: | 20 - Presunto",
                   "Peso Entrada | Peso Saída | %",
                   accumulatedHeadings,
                   "10 | Pernil | 260,000 | 250,000 | 10,000",
                   "20 | Presunto | 170,000 | 150,000 | 20,000",
                   "260,000 | 250,000 | 10,000 | 170,000 | 150,000 | 20,000 | 60,00",
                   "Produto: | 30 - Apresuntado",
                   "Peso Entrada | Peso Saída | %",
                   accumulatedHeadings,
                   "10 | Pernil | 100,000 | 100,000 | 0,000",
                   "30 | Apresuntado | 40,000 | 20,000 | 20,000",
                   "100,000 | 100,000 | 0,000 | 40,000 | 20,000 | 20,000 | 20,00",
                   "TOTAL | 360,000 | 350,000 | 10,000 | 210,000 | 170,000 | 40,000 | 48,57",
               };
    }
}

// Process 3 is the process every table of singleRows works in. 42.9 mm is the single layout's
// header band, above which bodyLines reads nothing.
void tst_YieldReports::singleReport()
{
    QFETCH(Backend, backend);
    QFETCH(int, option);
    QFETCH(QStringList, expected);

    openPlant(backend, singleRows);
    if (QTest::currentTestFailed())
        return;
    yield::YieldFilter filter = baseFilter();
    filter.process = 3;
    filter.printOption = option;
    const auto document = generate(yield::YieldMode::Single, filter);
    verifyBody(*document, 42.9, expected);
}

void tst_YieldReports::groupedReport_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("expected");

    const QString headings = QStringLiteral(
        "OP | Produto | Descrição | Peso Entrada | Peso Saída | Desvio | % Rend. | Peso Saída | "
        "Desvio | % Rend. | Rendimento");
    // The accumulated headings are the per-order ones without their leading "OP | ".
    const QString accumulatedHeadings = headings.mid(QStringLiteral("OP | ").size());
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString suffix = QLatin1Char(':') + testsupport::backendName(backend);
        // Table 15 of line 2 comes between two tables of line 1: line 1 opens twice, each
        // footer summing its own weights but printing the deviations and yields of the whole
        // line. The names over the blocks are those of each group's first line: table 20 has
        // no item of the second member.
        QTest::newRow(qPrintable(QStringLiteral("per order") + suffix))
            << backend << 1
            << QStringList{
                   "== page 1",
                   "Linha Produção: | 1 - Linha Um",
                   "Desossa | Cozimento",
                   "%",
                   headings,
                   "10 | 20 | Presunto | 100,000 | 90,000 | -10,000 | 90,00 | 80,000 | -10,000 | "
                   "88,89 | 80,00",
                   "100,000 | 90,000 | -12,000 | 90,00 | 80,000 | -28,000 | 74,07 | 66,67",
                   "Linha Produção: | 2 - Linha Dois",
                   "Desossa | Embalagem",
                   "%",
                   headings,
                   "15 | 30 | Apresuntado | 50,000 | 40,000 | -10,000 | 80,00 | 30,000 | "
                   "-10,000 | 75,00 | 60,00",
                   "50,000 | 40,000 | -10,000 | 80,00 | 30,000 | -10,000 | 75,00 | 60,00",
                   "Linha Produção: | 1 - Linha Um",
                   "Desossa",
                   "%",
                   headings,
                   "20 | 20,000 | 18,000 | -2,000 | 90,00 | 0,000 | -18,000 | 0,00 | 0,00",
                   "20,000 | 18,000 | -12,000 | 90,00 | 0,000 | -28,000 | 74,07 | 66,67",
                   "TOTAL | 170,000 | 148,000 | -22,000 | 87,06 | 110,000 | -38,000 | 74,32 | "
                   "64,71",
               };
        // One line per production line, no OP column; the footer repeats the line's figures.
        QTest::newRow(qPrintable(QStringLiteral("accumulated") + suffix))
            << backend << 0
            << QStringList{
                   "== page 1",
                   "Linha Produção: | 1 - Linha Um",
                   "Desossa | Cozimento",
                   "%",
                   accumulatedHeadings,
                   "20 | Presunto | 120,000 | 108,000 | -12,000 | 90,00 | 80,000 | -28,000 | "
                   "74,07 | 66,67",
                   "120,000 | 108,000 | -12,000 | 90,00 | 80,000 | -28,000 | 74,07 | 66,67",
                   "Linha Produção: | 2 - Linha Dois",
                   "Desossa | Embalagem",
                   "%",
                   accumulatedHeadings,
                   "30 | Apresuntado | 50,000 | 40,000 | -10,000 | 80,00 | 30,000 | -10,000 | "
                   "75,00 | 60,00",
                   "50,000 | 40,000 | -10,000 | 80,00 | 30,000 | -10,000 | 75,00 | 60,00",
                   "TOTAL | 170,000 | 148,000 | -22,000 | 87,06 | 110,000 | -38,000 | 74,32 | "
                   "64,71",
               };
    }
}

// Group 7 is the key that both lines' first members carry; 38.1 mm is the grouped layout's header
// band.
void tst_YieldReports::groupedReport()
{
    QFETCH(Backend, backend);
    QFETCH(int, option);
    QFETCH(QStringList, expected);

    openPlant(backend, groupedRows);
    if (QTest::currentTestFailed())
        return;
    yield::YieldFilter filter = baseFilter();
    filter.groupKey = QStringLiteral("7");
    filter.printOption = option;
    const auto document = generate(yield::YieldMode::Grouped, filter);
    verifyBody(*document, 38.1, expected);
}

// Each expected entry is "label name=text". Only the listed labels are checked, plus the user
// label, which headerTexts checks in every row.
void tst_YieldReports::headerTexts_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("filterWords");
    QTest::addColumn<QStringList>("expected"); // name=text

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString suffix = QLatin1Char(':') + testsupport::backendName(backend);
        // An empty word list keeps baseFilter's choices: every line, shift and product, the
        // programming dates, and accumulated print.
        QTest::newRow(qPrintable(QStringLiteral("single, all") + suffix))
            << backend << false << QStringLiteral("")
            << QStringList{"ppLblEmpresa= 01 - Frigorifico Um",
                           "ppLblLinhaProducao=<Todas>",
                           "ppLblTurnoProducao=<Todos>",
                           "ppLblTxtPeriodo=Período Programação:",
                           "ppLblPeriodo=01/01/2024 à 31/01/2024",
                           "ppLblTxtProduto=Produto:",
                           "ppLblProduto=<Todos>",
                           "ppLblTitulo=Rendimento Embalagem (Acumulado)"};
        QTest::newRow(qPrintable(QStringLiteral("single, chosen") + suffix))
            << backend << false << QStringLiteral("line=1 shift=1 product=20 period=1 option=1")
            << QStringList{"ppLblLinhaProducao=1 - Linha Um", "ppLblTurnoProducao=Manhã",
                           "ppLblTxtPeriodo=Período Encerramento:", "ppLblProduto=20 - Presunto",
                           "ppLblTitulo=Rendimento Embalagem (Ordem Produção)"};
        QTest::newRow(qPrintable(QStringLiteral("grouped") + suffix))
            << backend << true << QStringLiteral("line=2 option=1")
            << QStringList{"ppLblEmpresaAgrupar= 01 - Frigorifico Um",
                           "ppLblLinhaProducaoAgrupar=2 - Linha Dois",
                           "ppLblTurnoProducaoAgrupar=<Todos>",
                           "ppTxtPeriodoAgrupar=Período Programação:",
                           "ppLblPeriodoAgrupar=01/01/2024 à 31/01/2024",
                           "ppLblTituloAgrupar=Rendimento Desossa / Embalagem (Ordem Produção)"};
    }
}

void tst_YieldReports::headerTexts()
{
    QFETCH(Backend, backend);
    QFETCH(bool, grouped);
    QFETCH(QString, filterWords);
    QFETCH(QStringList, expected);

    openPlant(backend, grouped ? groupedRows : singleRows);
    if (QTest::currentTestFailed())
        return;
    // Process and group are both set whatever the mode, so the rows differ only in their words.
    yield::YieldFilter filter = baseFilter();
    filter.process = 3;
    filter.groupKey = QStringLiteral("7");
    // Words are "key=value". Unknown keys are ignored, and a value that is not a number reads as
    // 0.
    for (const QString &word : filterWords.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = word.section(QLatin1Char('='), 0, 0);
        const double value = word.section(QLatin1Char('='), 1).toDouble();
        if (key == QLatin1StringView("line"))
            filter.line = value;
        else if (key == QLatin1StringView("shift"))
            filter.shift = value;
        else if (key == QLatin1StringView("product"))
            filter.product = value;
        else if (key == QLatin1StringView("period"))
            filter.periodType = int(value);
        else if (key == QLatin1StringView("option"))
            filter.printOption = int(value);
    }
    // The returned document is not needed, because the labels' texts are set during generation and
    // m_yield keeps the report to read them.
    generate(grouped ? yield::YieldMode::Grouped : yield::YieldMode::Single, filter);
    report::Report &report = m_yield->report();
    for (const QString &pair : expected) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        QCOMPARE(labelText(report, name), pair.section(QLatin1Char('='), 1));
    }
    // The user label must show the database user name that UsuarioBanco returns.
    QCOMPARE(labelText(report, grouped ? QStringLiteral("ppLblUsuarioAgrupar")
                                       : QStringLiteral("ppLblUsuario")),
             UsuarioBanco());
}

void tst_YieldReports::extremeFigures_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("title");
    // Single counts four: the detail line, the table subtotal, the product subtotal and the total.
    // Grouped counts three: the detail line, the line footer and the total.
    QTest::addColumn<int>("deviations"); // the detail line, subtotals and the total

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString suffix = QLatin1Char(':') + testsupport::backendName(backend);
        QTest::newRow(qPrintable(QStringLiteral("single") + suffix))
            << backend << false
            << QStringLiteral("Rendimento Embalagem a Vácuo de Fatiados de Presunto Cozido "
                              "Superior sem Capa de Gordura (Ordem Produção)")
            << 4;
        QTest::newRow(qPrintable(QStringLiteral("grouped") + suffix))
            << backend << true
            << QStringLiteral("Rendimento Desossa de Pernil Suíno Resfriado com Osso / "
                              "Cozimento em Estufa Contínua de Presunto Superior (Ordem "
                              "Produção)")
            << 3;
    }
}

// Figures and titles too wide for their boxes come out whole in the PDF, the minus included,
// and still clear of the rules.
void tst_YieldReports::extremeFigures()
{
    QFETCH(Backend, backend);
    QFETCH(bool, grouped);
    QFETCH(QString, title);
    QFETCH(int, deviations);

    openPlant(backend, grouped ? extremeGroupedRows : extremeSingleRows);
    if (QTest::currentTestFailed())
        return;
    yield::YieldFilter filter = baseFilter();
    filter.process = 3;
    filter.groupKey = QStringLiteral("7");
    filter.printOption = 1;
    const auto document = generate(grouped ? yield::YieldMode::Grouped : yield::YieldMode::Single,
                                   filter);
    // The figure as the plants print it, with "." between thousands and "," before the decimals.
    const QString figure = QStringLiteral("-123.456.789.012,345");
    int smaller = 0;
    // Only the first page is searched; the fixture's single table fits on it.
    for (const report::PageItem &item : document->page(0).items) {
        if (item.text == title || item.text == figure) {
            // The designed sizes are 14 points for the title and 8 for figures; each match must
            // come out smaller, having been shrunk to fit its box.
            const double designed = item.text == title ? 14 : 8;
            QCOMPARE_LT(document->styles.at(item.index).font.pointSizeF(), designed);
            ++smaller;
        }
    }
    // The title once, plus each deviation figure.
    QCOMPARE(smaller, 1 + deviations);
    const QStringList struck = textsStruckThrough(*document);
    QVERIFY2(struck.isEmpty(), qPrintable(struck.join(QLatin1Char('\n'))));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("extremos.pdf"));
    report::PdfFileDevice::write(*document, pdf);
    // Pages are joined with form feeds, so a text broken across two pages would not be counted.
    const QString content = pdftools::pageTexts(pdf).join(QLatin1Char('\f'));
    const auto shows = [&content](const QString &text, qsizetype times) {
        QVERIFY2(content.count(text) == times,
                 qPrintable(
                     QStringLiteral("%1 times \"%2\" in\n%3").arg(times).arg(text, content)));
    };
    shows(title, 1);
    shows(figure, deviations);
    shows(QStringLiteral("12345678"), 1);
    shows(QStringLiteral("87654321"), grouped ? 1 : 2); // single: also in the product heading
}

// The columns are the mode, the print option, whether the OP label and field show, the left edges
// in millimetres of the item and description boxes, and whether the last group's footer shows. Per
// order, item and description move right to make room for the OP column; accumulated, they start
// at the left edge.
void tst_YieldReports::orderColumns_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("opVisible");
    QTest::addColumn<double>("itemLeft");
    QTest::addColumn<double>("descriptionLeft");
    QTest::addColumn<bool>("tableFooterVisible");

    QTest::newRow("single per order") << false << 1 << true << 13.23 << 27.78 << true;
    QTest::newRow("single accumulated") << false << 0 << false << 0.26 << 15.875 << false;
    QTest::newRow("grouped per order") << true << 1 << true << 13.23 << 27.78 << true;
    QTest::newRow("grouped accumulated") << true << 0 << false << 0.26 << 15.875 << true;
}

// The handlers alone, without a database: what they show, hide and move.
void tst_YieldReports::orderColumns()
{
    QFETCH(bool, grouped);
    QFETCH(int, option);
    QFETCH(bool, opVisible);
    QFETCH(double, itemLeft);
    QFETCH(double, descriptionLeft);
    QFETCH(bool, tableFooterVisible);

    // A bare report is laid out and then given the header, with no data behind it.
    report::Report report;
    yield::YieldReportHeader header;
    header.printOption = option;
    // A loaded logo is not fetched again: no database is needed here.
    bool logoLoaded = true;
    // The grouped layout's element names end in "Agrupar"; the single layout's have no suffix.
    const QString suffix = grouped ? QStringLiteral("Agrupar") : QString();
    if (grouped) {
        yield::buildRelatorioAgrupado(report);
        yield::applyRelatorioAgrupadoHeader(report, header, logoLoaded);
    } else {
        yield::buildRelatorioUnico(report);
        yield::applyRelatorioUnicoHeader(report, header, logoLoaded);
    }
    QCOMPARE(report.findElement(QStringLiteral("ppLblOp") + suffix)->isVisible(), opVisible);
    QCOMPARE(report.findElement(QStringLiteral("ppTxtOp") + suffix)->isVisible(), opVisible);
    for (const QString &name : {QStringLiteral("ppLblItem"), QStringLiteral("ppTxtItem")})
        QCOMPARE(report.findElement(name + suffix)->left(), itemLeft);
    for (const QString &name : {QStringLiteral("ppLblDescricao"), QStringLiteral("ppTxtDescricao")})
        QCOMPARE(report.findElement(name + suffix)->left(), descriptionLeft);
    // The last group is the one per table. Its footer is the table subtotal, which is hidden only
    // when the single report accumulates.
    QCOMPARE(report.group(report.groupCount() - 1)->footer()->isVisible(), tableFooterVisible);
    QCOMPARE(report.pageSetup().orientation, QPageLayout::Landscape);
    QCOMPARE(report.pageSetup().printableWidthMm(), 284.3);
}

// A disk that fills up while the PDF is written: the message says so, and the report written
// before is still there, byte for byte, with no half-written copy beside it. The disk is a
// 16 KB tmpfs in a mount namespace of the command's own.
void tst_YieldReports::commandPdfOnAFullDisk()
{
    // SQLite only: the command is handed the plant's location as text.
    openPlant(Backend::Sqlite, singleRows);
    if (QTest::currentTestFailed())
        return;
    // The temporary directory only serves as the mount point; inside the namespace the tmpfs
    // covers it.
    QTemporaryDir mountPoint;
    // The script gets the mount point, the command's path and the database location as $1, $2 and
    // $3. A failed mount exits with 90, which makes the run's status nonzero. Otherwise the status
    // is the last echo's, and the command's own status is printed as "exit=".
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 90\n"
        "printf 'the earlier report' > \"$1/rendimento.pdf\"\n"
        "\"$2\" report --db \"$3\" --company 1 --process 3 --from 01/01/2024 --to 31/01/2024 "
        "--per-order --pdf \"$1/rendimento.pdf\"\n"
        "echo \"exit=$?\"\n"
        "echo \"kept=$(cat \"$1/rendimento.pdf\")\"\n"
        "echo \"files=$(ls -A \"$1\" | tr '\\n' ' ')\"\n");
    // unshare with a user namespace mapped to root and a private mount namespace lets the script
    // mount without privileges and without touching the host's mounts.
    const testsupport::CommandRun command
        = testsupport::runProgram(QStringLiteral("unshare"),
                                  {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                   QStringLiteral("--mount"), QStringLiteral("sh"),
                                   QStringLiteral("-c"), script, QStringLiteral("sh"),
                                   mountPoint.path(), testsupport::pcp050Program(),
                                   m_fresh->locationText()});
    const QString error = command.errText();
    QVERIFY2(command.status == 0, qPrintable(error));
    const QStringList lines = command.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The command fails with status 1, the earlier file keeps its content, and the directory holds
    // that file alone. The trailing space comes from tr turning the newline after the last name
    // into a space.
    QCOMPARE(lines,
             (QStringList{QStringLiteral("exit=1"), QStringLiteral("kept=the earlier report"),
                          QStringLiteral("files=rendimento.pdf ")}));
    // The error text must name both the file that could not be written and the lack of free space.
    QVERIFY2(error.contains(QStringLiteral("Não foi possível gravar o arquivo")),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("Não há espaço livre no disco")), qPrintable(error));
}

// One row per server, with only the backend as data.
void tst_YieldReports::commandPdf_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// `pcp050 report` writes a PDF whose text holds the header and the figures in the plants'
// formats, and says where it went.
void tst_YieldReports::commandPdf()
{
    QFETCH(Backend, backend);
    openPlant(backend, singleRows);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rendimento.pdf"));
    // The command takes its separators from the system's locale: pinned to C, a point before
    // the decimals and a comma between thousands.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const testsupport::CommandRun command
        = testsupport::runPcp050({QStringLiteral("report"), QStringLiteral("--db"),
                                  m_fresh->locationText(), QStringLiteral("--company"),
                                  QStringLiteral("1"), QStringLiteral("--process"),
                                  QStringLiteral("3"), QStringLiteral("--from"),
                                  QStringLiteral("01/01/2024"), QStringLiteral("--to"),
                                  QStringLiteral("31/01/2024"), QStringLiteral("--per-order"),
                                  QStringLiteral("--pdf"), pdf},
                                 environment);
    // On failure, the command's standard error is shown.
    QVERIFY2(command.status == 0, command.err.constData());
    // The command prints the PDF's path, and only that, on standard output.
    QCOMPARE(command.outText().trimmed(), pdf);

    // The file must pass qpdfAccepts before its text is read.
    QVERIFY(pdftools::qpdfAccepts(pdf));
    const QString content = pdftools::pageTexts(pdf).join(QLatin1Char('\f'));
    for (const QString &expected :
         {QStringLiteral("Rendimento Embalagem (Ordem Produção)"),
          QStringLiteral("Empresa: 01 - Frigorifico Um"), QStringLiteral("Produto: <Todos>"),
          QStringLiteral("01/01/2024 à 31/01/2024"), QStringLiteral("Produto: 20 - Presunto"),
          QStringLiteral("KORVANTE Software"), QStringLiteral("PCP050")}) {
        QVERIFY2(content.contains(expected),
                 qPrintable(expected + QStringLiteral(" in\n") + content));
    }
    // The summary line, figure by figure as the text runs: the totals of the screen's report
    // (see singleReport) in the C locale's separators.
    const QStringList total{"TOTAL",   "360.000", "350.000", "10.000",
                            "210.000", "170.000", "40.000",  "48.57"};
    // Split on any whitespace, the text runs become words. The eight words from TOTAL are the
    // total line in C separators, so "360.000" is 360 kg with three decimals.
    const QStringList words = content.split(QRegularExpression(QStringLiteral("\\s+")),
                                            Qt::SkipEmptyParts);
    const qsizetype at = words.indexOf(QStringLiteral("TOTAL"));
    QVERIFY2(at >= 0, qPrintable(content));
    QCOMPARE(words.mid(at, total.size()), total);
}

// The recorder exists before the form so the messages the form shows are recorded. The period is
// set to January 2024, where every fixture table lies, after waiting for the window to become
// active so the later clicks reach it.
void tst_YieldReports::openScreen(Backend backend, const QString &rows)
{
    openPlant(backend, rows);
    if (QTest::currentTestFailed())
        return;
    m_dialogs = std::make_unique<ui::DialogRecorder>();
    m_form = std::make_unique<TF_RRendimentoIndustrializados>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->edtInicial->setValue(QDate(2024, 1, 1));
    m_form->edtFinal->setValue(QDate(2024, 1, 31));
}

void tst_YieldReports::screenNoData_data()
{
    // One row for every combination of server, mode and button.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("print");

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString suffix = QLatin1Char(':') + testsupport::backendName(backend);
        for (bool grouped : {false, true}) {
            for (bool print : {false, true}) {
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 %2%3").arg(grouped ? "grouped" : "single",
                                                  print ? "Imprime" : "Visualiza", suffix)))
                    << backend << grouped << print;
            }
        }
    }
}

// An empty result: the error message, nothing previewed or printed, the data set left open.
void tst_YieldReports::screenNoData()
{
    QFETCH(Backend, backend);
    QFETCH(bool, grouped);
    QFETCH(bool, print);

    openScreen(backend, grouped ? groupedRows : singleRows);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    // The radio group's second item selects the grouped report, as in the other screen tests.
    if (grouped)
        f.rgProcessoFabricacao->item(1)->click();
    // A period in 2023 holds no table, so either report comes out empty.
    f.edtInicial->setValue(QDate(2023, 1, 1));
    f.edtFinal->setValue(QDate(2023, 1, 31));
    const testsupport::SpoolFolder spool;
    int printed = 0;
    // Both reports are counted, so a print of either one would show up.
    for (report::Report *r : {f.ppRelatorioUnico, f.ppRelatorioAgrupado})
        connect(r, &report::Report::beforePrint, this, [&printed] { ++printed; });
    (print ? f.B_Imprime : f.B_Visualiza)->click();

    // Exactly one message is shown, the error, and its text is checked down to the trailing space.
    QCOMPARE(m_dialogs->count(), 1);
    QCOMPARE(m_dialogs->last().type, ui::MessageType::Error);
    QCOMPARE(m_dialogs->last().text,
             QStringLiteral("Atenção! Não há dados para os parametros informados. "));
    QCOMPARE(printed, 0);
    // F_Preview is null whenever no preview window exists.
    QCOMPARE(F_Preview, nullptr);
    // Nothing reached the printer's spool folder.
    QVERIFY(spool.files().isEmpty());
    QVERIFY((grouped ? f.Q_RelatorioAgrupado : f.Q_RelatorioUnico)->isOpen());
}

void tst_YieldReports::screenPreviewAndPrint_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("title");

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString suffix = QLatin1Char(':') + testsupport::backendName(backend);
        QTest::newRow(qPrintable(QStringLiteral("single") + suffix))
            << backend << false << QStringLiteral("Rendimento Embalagem (Acumulado)");
        QTest::newRow(qPrintable(QStringLiteral("grouped") + suffix))
            << backend << true << QStringLiteral("Rendimento Desossa / Cozimento (Acumulado)");
    }
}

// "Visualiza" shows the report in the preview, whose print runs the handler again with the same
// texts; the data set is closed when the preview closes. "Imprime" prints without a preview.
void tst_YieldReports::screenPreviewAndPrint()
{
    QFETCH(Backend, backend);
    QFETCH(bool, grouped);
    QFETCH(QString, title);

    openScreen(backend, grouped ? groupedRows : singleRows);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    if (grouped)
        f.rgProcessoFabricacao->item(1)->click();
    report::Report *relatorio = grouped ? f.ppRelatorioAgrupado : f.ppRelatorioUnico;
    db::Query *dataSet = grouped ? f.Q_RelatorioAgrupado : f.Q_RelatorioUnico;
    const QString titleName = grouped ? QStringLiteral("ppLblTituloAgrupar")
                                      : QStringLiteral("ppLblTitulo");
    int printed = 0;
    connect(relatorio, &report::Report::beforePrint, this, [&printed] { ++printed; });
    const testsupport::SpoolFolder spool;

    int pagesShown = 0;
    QStringList titles;
    bool wasOpen = false;
    // The first lambda finds the preview window, the second opens it, and the third acts inside it
    // while it is open.
    testsupport::driveModal([]() -> QWidget * { return F_Preview; },
                            [&] { f.B_Visualiza->click(); },
                            [&](QWidget &preview) {
                                auto *viewer = preview.findChild<report::Viewer *>();
                                QVERIFY(viewer);
                                // The document is built after the preview appears, so the test
                                // waits for it.
                                QTRY_VERIFY(viewer->document());
                                // Read inside the preview, since the data set must stay open while
                                // the preview shows.
                                wasOpen = dataSet->isOpen();
                                pagesShown = viewer->document()->pageCount();
                                // The title is read before and after the preview's print; the
                                // handler's second pass must set the same text.
                                titles << labelText(*relatorio, titleName);
                                preview.findChild<QToolButton *>(QStringLiteral("B_Imprime"))
                                    ->click();
                                titles << labelText(*relatorio, titleName);
                                preview.close();
                            });
    QCOMPARE(F_Preview, nullptr);
    QVERIFY(wasOpen);
    QCOMPARE(pagesShown, 1);
    // Two prints: one that generated the preview and one from its print button.
    QCOMPARE(printed, 2);
    QCOMPARE(titles, (QStringList{title, title}));
    // The preview's print sent one job to the spool folder.
    QCOMPARE(spool.files().size(), 1);
    QVERIFY(!dataSet->isOpen());
    // Once the preview closes, the report is back on its screen device.
    QCOMPARE(relatorio->deviceType(), report::screenDeviceName);

    // The print button: no preview, the pages to the printer (here its spool folder).
    m_dialogs->clear();
    f.B_Imprime->click();
    // A third pass through the handler and a second spool file. Printing directly leaves the data
    // set open, unlike closing the preview.
    QCOMPARE(printed, 3);
    QCOMPARE(spool.files().size(), 2);
    QCOMPARE(F_Preview, nullptr);
    QVERIFY(dataSet->isOpen());
}

void tst_YieldReports::screenPreviewExports_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<SheetRows>("rows"); // the workbook's sheet
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("total"); // the PDF's total line, word by word

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString suffix = QLatin1Char(':') + testsupport::backendName(backend);
        // The titles in upper case on both servers. Accumulated, the order is NULL on every row:
        // PostgreSQL types the column as a number, written as 0; the embedded plant cannot tell
        // a type from NULLs alone, and the cell stays empty.
        const QString noOrder = backend == Backend::Sqlite ? QString() : QStringLiteral("n|0");
        // singleReport's accumulated lines, with NULLs in number columns as 0.
        const SheetRows single{
            titleCells("TIPO,P_PRODUTO_QUEBRA,ID_TABELA_PCP,CODIGO_PRODUTO_FILTRO,"
                       "DESCRICAO_PRODUTO_FILTRO,CODIGO_PRODUTO,DESCRICAO_PRODUTO,"
                       "PESO_PROGRAMADO_E,PESO_CONSUMIDO_E,PESO_PROGRAMADA_S,PESO_PRODUZIDO_S,"
                       "PESO_DESVIO_E,PESO_DESVIO_S,PERCENTUAL_RENDIMENTO_OP,"
                       "PERCENTUAL_RENDIMENTO_PRODUTO,PERCENTUAL_RENDIMENTO_GERAL"),
            cells("s|E;s|20 - Presunto;" + noOrder
                  + ";n|20;s|Presunto;n|10;s|Pernil;n|260;n|250;n|0;n|0;n|10;n|0;n|48.57;n|60;"
                    "n|48.57"),
            cells("s|S;s|20 - Presunto;" + noOrder
                  + ";n|20;s|Presunto;n|20;s|Presunto;n|0;n|0;n|170;n|150;n|0;n|20;n|48.57;n|60;"
                    "n|48.57"),
            cells("s|E;s|30 - Apresuntado;" + noOrder
                  + ";n|30;s|Apresuntado;n|10;s|Pernil;n|100;n|100;n|0;n|0;n|0;n|0;n|48.57;n|20;"
                    "n|48.57"),
            cells("s|S;s|30 - Apresuntado;" + noOrder
                  + ";n|30;s|Apresuntado;n|30;s|Apresuntado;n|0;n|0;n|40;n|20;n|0;n|20;n|48.57;"
                    "n|20;n|48.57"),
        };
        // groupedReport's accumulated lines, the deviations and yields as the data set holds
        // them.
        const SheetRows grouped{
            titleCells("ID_TABELA_PCP,ID_LINHA_PRODUCAO,DESCRICAO_LINHA_PRODUCAO,P_DESCRICAO_LINHA,"
                       "CODIGO_PRODUTO_FINAL,DESCRICAO_PRODUTO_FINAL,DESCRICAO_PROCESSO_1,"
                       "DESCRICAO_PROCESSO_2,PESO_ENTRADA_1,PESO_SAIDA_1,PESO_SAIDA_2,DESVIO_1,"
                       "RENDIMENTO_1,DESVIO_2,RENDIMENTO_2,RENDIMENTO_TOTAL,DESVIO_1_LINHA,"
                       "RENDIMENTO_1_LINHA,DESVIO_2_LINHA,RENDIMENTO_2_LINHA,"
                       "RENDIMENTO_TOTAL_LINHA,DESVIO_1_GERAL,RENDIMENTO_1_GERAL,DESVIO_2_GERAL,"
                       "RENDIMENTO_2_GERAL,RENDIMENTO_TOTAL_GERAL"),
            cells(noOrder
                  + ";n|1;s|Linha Um;s|1 - Linha Um;n|20;s|Presunto;s|Desossa;s|Cozimento;n|120;"
                    "n|108;n|80;n|-12;n|90;n|-28;n|74.074;n|66.667;n|-12;n|90;n|-28;n|74.074;"
                    "n|66.667;n|-22;n|87.059;n|-38;n|74.324;n|64.706"),
            cells(noOrder
                  + ";n|2;s|Linha Dois;s|2 - Linha Dois;n|30;s|Apresuntado;s|Desossa;s|Embalagem;"
                    "n|50;n|40;n|30;n|-10;n|80;n|-10;n|75;n|60;n|-10;n|80;n|-10;n|75;n|60;n|-22;"
                    "n|87.059;n|-38;n|74.324;n|64.706"),
        };
        // The total's words use "," before the decimals, as pinned in initTestCase, unlike
        // commandPdf's C locale.
        QTest::newRow(qPrintable(QStringLiteral("single") + suffix))
            << backend << false << single << QStringLiteral("Rendimento Embalagem (Acumulado)")
            << QStringList{"TOTAL",   "360,000", "350,000", "10,000",
                           "210,000", "170,000", "40,000",  "48,57"};
        QTest::newRow(qPrintable(QStringLiteral("grouped") + suffix))
            << backend << true << grouped
            << QStringLiteral("Rendimento Desossa / Cozimento (Acumulado)")
            << QStringList{"TOTAL",   "170,000", "148,000", "-22,000", "87,06",
                           "110,000", "-38,000", "74,32",   "64,71"};
    }
}

// "Visualiza", then the preview's "Exportar": "Excel" writes the rows of the data set the report
// read, "PDF" the report as the preview shows it; both read back by other programs. The preview
// then closes as before: the data set closed, the report on its screen device.
void tst_YieldReports::screenPreviewExports()
{
    QFETCH(Backend, backend);
    QFETCH(bool, grouped);
    QFETCH(SheetRows, rows);
    QFETCH(QString, title);
    QFETCH(QStringList, total);

    openScreen(backend, grouped ? groupedRows : singleRows);
    if (QTest::currentTestFailed())
        return;
    // The module makes the export dialog available at start-up.
    const TF_Print_Form5::RelatorioExportarFactory previousFactory
        = TF_Print_Form5::setRelatorioExportarFactory({});
    // The factory is first cleared, keeping its previous value, and then the module registers its
    // own. The guard below puts back both the factory and the launcher, even when a check returns
    // early.
    registerRelatorioExportar();
    QStringList launched;
    // The launcher only records the path and reports success, so no spreadsheet program starts.
    const SpreadsheetLauncher previousLauncher = setSpreadsheetLauncher(
        [&launched](const QString &path) {
            launched << path;
            return true;
        });
    const auto restore = qScopeGuard([&] {
        TF_Print_Form5::setRelatorioExportarFactory(previousFactory);
        setSpreadsheetLauncher(previousLauncher);
    });
    TF_RRendimentoIndustrializados &f = *m_form;
    if (grouped)
        f.rgProcessoFabricacao->item(1)->click();
    report::Report *relatorio = grouped ? f.ppRelatorioAgrupado : f.ppRelatorioUnico;
    db::Query *dataSet = grouped ? f.Q_RelatorioAgrupado : f.Q_RelatorioUnico;
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("rendimento.xlsx"));
    // Given without an extension; the export adds ".pdf", which is the file read back below.
    const QString pdf = dir.filePath(QStringLiteral("rendimento"));

    int pagesShown = 0;
    testsupport::driveModal(
        []() -> QWidget * { return F_Preview; }, [&] { f.B_Visualiza->click(); },
        [&](QWidget &preview) {
            auto *viewer = preview.findChild<report::Viewer *>();
            QVERIFY(viewer);
            QTRY_VERIFY(viewer->document());
            // The page count is kept to check that exporting does not change the shown document
            // and that the PDF has as many pages.
            pagesShown = viewer->pageCount();
            auto *exportar = preview.findChild<QToolButton *>(QStringLiteral("B_Exportar"));
            QVERIFY(exportar && exportar->isVisible());
            testsupport::driveModal([]() -> QWidget * { return F_RelatorioExportar; },
                                    [&] { QTest::mouseClick(exportar, Qt::LeftButton); },
                                    [&](QWidget &shown) {
                                        auto &dialog = static_cast<TF_RelatorioExportar &>(shown);
                                        // The Excel export runs first, with the format the combo
                                        // starts on. Index 1 then switches the format to PDF for
                                        // the second export.
                                        dialog.caminho->setText(workbook);
                                        dialog.B_Localiza->click();
                                        dialog.cxComboFormaExportar->setCurrentIndex(1);
                                        dialog.caminho->setText(pdf);
                                        dialog.B_Localiza->click();
                                    });
            QCOMPARE(viewer->pageCount(), pagesShown);
        });

    // One message per export: the workbook's asks whether to open it, and the PDF's confirms.
    QCOMPARE(m_dialogs->texts(),
             (QStringList{QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                          QStringLiteral("Relatório exportado com sucesso")}));
    // The launcher was called once, with the workbook's path.
    QCOMPARE(launched, QStringList{workbook});
    const QList<testsupport::XlsxSheet> sheets = testsupport::readWorkbook(workbook);
    // The report's rows go on the first sheet; a second, default sheet is also there.
    QCOMPARE(testsupport::sheetNames(sheets),
             (QStringList{QStringLiteral("Relatório"), QStringLiteral("Sheet2")}));
    // On a mismatch the whole sheet is logged, row by row, before the comparison fails.
    if (sheets.value(0).rows != rows) {
        for (const QStringList &row : sheets.value(0).rows)
            qWarning().noquote() << row.join(QLatin1Char(';'));
    }
    QCOMPARE(sheets.value(0).rows, rows);

    const QStringList pages = pdftools::pageTexts(pdf + QStringLiteral(".pdf"));
    // The PDF has as many pages as the preview showed.
    QCOMPARE(pages.size(), pagesShown);
    const QString content = pages.join(QLatin1Char('\f'));
    QVERIFY2(content.contains(title), qPrintable(content));
    const QStringList words = content.split(QRegularExpression(QStringLiteral("\\s+")),
                                            Qt::SkipEmptyParts);
    const qsizetype at = words.indexOf(QStringLiteral("TOTAL"));
    QVERIFY2(at >= 0, qPrintable(content));
    QCOMPARE(words.mid(at, total.size()), total);

    // After the exports, the preview closes as in screenPreviewAndPrint, and the report asks for
    // its print dialog again.
    QCOMPARE(F_Preview, nullptr);
    QVERIFY(!dataSet->isOpen());
    QCOMPARE(relatorio->deviceType(), report::screenDeviceName);
    QVERIFY(relatorio->showPrintDialog());
}

void tst_YieldReports::screenSessionKilled_data()
{
    // No backend column, because every row ends a PostgreSQL session from another connection.
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("whilePreviewing");
    for (bool grouped : {false, true}) {
        const char *mode = grouped ? "grouped" : "single";
        QTest::addRow("%s, while the data set is read", mode) << grouped << false;
        QTest::addRow("%s, while the preview is generated", mode) << grouped << true;
    }
}

// The server ends the screen's session halfway through "Visualiza" (an administrator, a server
// restart): the error window says the connection was lost, in the user's words although the
// texts' table is out of reach, and nothing is shown, printed or left half done.
void tst_YieldReports::screenSessionKilled()
{
    QFETCH(bool, grouped);
    QFETCH(bool, whilePreviewing);

    openScreen(Backend::Postgres, grouped ? groupedRows : singleRows);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    if (grouped)
        f.rgProcessoFabricacao->item(1)->click();
    // Asked on the plant's own connection, so the pid is that of the session the screen reads
    // through.
    QSqlQuery backend(m_plant);
    QVERIFY2(backend.exec(QStringLiteral("SELECT pg_backend_pid()")) && backend.next(),
             qPrintable(backend.lastError().text()));
    // From a connection of the test's own; the call returns once the session is gone.
    const QString terminate = QStringLiteral("SELECT pg_terminate_backend(%1, 60000)")
                                  .arg(backend.value(0).toLongLong());
    // finish frees the query's result before the session is ended.
    backend.finish();
    QString killFailure;
    // A failure to end the session is kept as text and checked at the end, rather than thrown from
    // inside the data set's signal.
    const auto killSession = [&terminate, &killFailure] {
        try {
            testsupport::administer(terminate);
        } catch (const std::exception &error) {
            killFailure = QString::fromUtf8(error.what());
        }
    };
    // The data set is read, then the preview's generation asks the server for the header's
    // user name.
    db::Query *dataSet = grouped ? f.Q_RelatorioAgrupado : f.Q_RelatorioUnico;
    // beforeOpen ends the session before the query runs; afterOpen ends it after the data are
    // read, so the preview's own request is the first to fail. Being single-shot, only the first
    // open triggers it, so the second click below meets a session that is already gone.
    connect(dataSet, whilePreviewing ? &db::Query::afterOpen : &db::Query::beforeOpen, this,
            killSession, Qt::SingleShotConnection);

    TF_Erro errorWindow;
    // The screen's exceptions now go to a real error window, which turns them into the user's
    // words; the guard restores the collecting handler from initTestCase on every exit.
    const ui::ExceptionHandler collecting = ui::setExceptionHandler(
        [&errorWindow](QObject *sender, const std::exception &error) {
            errorWindow.Translate(sender, error);
        });
    const auto restoreHandler = qScopeGuard([&collecting] { ui::setExceptionHandler(collecting); });
    // Records the texts the error window shows the user.
    const testsupport::ErrorWindowUser user;
    const testsupport::SpoolFolder spool;

    if (whilePreviewing) {
        testsupport::driveModal([]() -> QWidget * { return F_Preview; },
                                [&] { f.B_Visualiza->click(); },
                                [&](QWidget &preview) {
                                    // The error text appears while the preview is still open, and
                                    // its viewer holds no page.
                                    QTRY_VERIFY(!user.shownTexts.isEmpty());
                                    auto *viewer = preview.findChild<report::Viewer *>();
                                    QVERIFY(viewer);
                                    QCOMPARE(viewer->pageCount(), 0);
                                });
    } else {
        f.B_Visualiza->click();
        // One click gives one message.
        QCOMPARE(user.shownTexts.size(), 1);
        // Trying again on the lost session says the same, not an empty message.
        f.B_Visualiza->click();
        QCOMPARE(user.shownTexts.size(), 2);
    }
    QVERIFY2(killFailure.isEmpty(), qPrintable(killFailure));
    QVERIFY(!user.shownTexts.isEmpty());
    for (const QString &text : std::as_const(user.shownTexts)) {
        // Every message is the same lost-connection text.
        QCOMPARE(text, QStringLiteral("A conexão com o banco de dados foi perdida. "
                                      "Feche o sistema e entre novamente."));
    }
    // The technical detail keeps the driver's wording, which names the connection.
    QVERIFY2(errorWindow.sMensagemTecnica().contains(QLatin1StringView("connection")),
             qPrintable(errorWindow.sMensagemTecnica()));
    // No other message box was shown.
    QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join(u'\n')));
    QCOMPARE(F_Preview, nullptr);
    QVERIFY(spool.files().isEmpty());
    QVERIFY(!dataSet->isOpen());
    // The form stays open for the user to close the system.
    QVERIFY(f.isVisible());
}

// QTEST_MAIN, because the screen tests need a GUI application.
QTEST_MAIN(tst_YieldReports)
#include "tst_YieldReports.moc"
