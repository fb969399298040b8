#include "YieldLossFixture.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/format/FormatSettings.h"
#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/Report.h"
#include "platform/report/pages/Document.h"
#include "reports/yield/YieldLossChart.h"
#include "reports/yield/YieldReport.h"
#include "session/PlantDatabase.h"
#include "support/CommandRun.h"
#include "support/DocumentPages.h"
#include "support/PdfTools.h"
#include "support/PlantFixture.h"
#include "support/TestDatabases.h"

using testsupport::Backend;
using yieldloss::basePlant;
using yieldloss::filterOf;
using yieldloss::order;

namespace {

const QString dataBase = QStringLiteral("Data_Base");
const QString plantConnection = QStringLiteral("tst-yield-loss-chart");
const QString chartTitle = QStringLiteral("Onde os quilos foram perdidos");
const QString periodTitle = QStringLiteral("Rendimento no período, por dia");
const QString weeklyPeriodTitle = QStringLiteral("Rendimento no período, por semana");
// The colour of the yield's line over the period.
constexpr QRgb periodLineColour = qRgb(31, 73, 125);

// Where the chart's bars run on the landscape page: from 83.35 mm, 83 mm wide, 2.3 mm high in
// rows 3.5 mm apart.
constexpr double BarsLeft = 83.35;
constexpr double BarsWidth = 83.0;
constexpr double BarHeight = 2.3;
constexpr double RowHeight = 3.5;
const QRgb BarColour = qRgb(158, 186, 214);
const QRgb AlertColour = qRgb(176, 32, 32);

bool isChartPage(const report::Page &page)
{
    const QStringList texts = page.texts();
    return texts.contains(chartTitle)
           || texts.contains(chartTitle + QStringLiteral(" (continuação)"));
}

// The texts of a page's body, one line per text row ("|" between the texts, left to right),
// from `top` down to the page footer.
QStringList pageLines(const report::Page &page, double top)
{
    std::map<int, std::vector<std::pair<double, QString>>> rows;
    for (const report::PageItem &item : page.items) {
        if (item.kind != report::PageItem::Kind::Text || item.rect.top() < top
            || item.rect.top() >= 210 - 6.35 - 5.3)
            continue;
        rows[qRound(item.rect.top() * 10)].push_back({item.rect.left(), item.text});
    }
    QStringList lines;
    for (auto &[y, texts] : rows) {
        std::sort(texts.begin(), texts.end());
        QStringList row;
        for (const auto &text : texts)
            row << text.second;
        lines << row.join(QStringLiteral(" | "));
    }
    return lines;
}

// The chart's pages, each "== chart" and its lines below the page header.
QStringList chartLines(const report::Document &document, double headerHeight)
{
    QStringList lines;
    for (const report::Page &page : testsupport::allPages(document)) {
        if (!isChartPage(page))
            continue;
        lines << QStringLiteral("== chart");
        lines << pageLines(page, 6.35 + headerHeight);
    }
    return lines;
}

double parseFigure(QString text)
{
    text.remove(QLatin1Char('.'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : qQNaN();
}

// Reads every row of the chart's pages back from the drawing: the bar's length and the planned
// yield's tick against the axis's tick labels, and the colours. Returns what disagrees with the
// figures printed beside them, and the codes drawn in the alert colour.
QStringList checkDrawing(const report::Document &document, QStringList *alerts)
{
    QStringList faults;
    for (const report::Page &page : testsupport::allPages(document)) {
        if (!isChartPage(page))
            continue;
        // The headings' row: the axis's ticks are the texts centred over the bars.
        double low = qQNaN();
        double high = qQNaN();
        double headingsTop = 0;
        std::map<int, std::map<double, const report::PageItem *>> rows;
        for (const report::PageItem &item : page.items) {
            if (item.kind != report::PageItem::Kind::Text)
                continue;
            if (item.text == QLatin1StringView("Rend. %"))
                headingsTop = item.rect.top();
        }
        for (const report::PageItem &item : page.items) {
            if (item.kind != report::PageItem::Kind::Text)
                continue;
            const double centre = item.rect.center().x();
            if (item.rect.top() == headingsTop && centre >= BarsLeft - 0.01
                && centre <= BarsLeft + BarsWidth + 0.01) {
                const double tick = parseFigure(item.text);
                if (std::isnan(low) || tick < low)
                    low = tick;
                if (std::isnan(high) || tick > high)
                    high = tick;
            }
            if (item.rect.top() > headingsTop + 1 && item.rect.top() < 210 - 6.35 - 5.3)
                rows[qRound(item.rect.top() * 10)][item.rect.left()] = &item;
        }
        if (std::isnan(low) || !(high > low)) {
            faults << QStringLiteral("page %1: no axis").arg(page.number);
            continue;
        }
        const auto xOf = [&](double value) {
            return BarsLeft + (value - low) / (high - low) * BarsWidth;
        };
        for (const auto &[key, texts] : rows) {
            const report::PageItem &code = *texts.begin()->second;
            const double top = code.rect.top();
            // Left edges: yield 167.35, planned 184.35.
            const auto figureAt = [&texts](double left) {
                for (const auto &[textLeft, text] : texts) {
                    if (std::abs(textLeft - left) < 0.01)
                        return parseFigure(text->text);
                }
                return qQNaN();
            };
            const double yield = figureAt(167.35);
            const double planned = figureAt(184.35);
            const bool alert = document.styles.at(code.index).colour.rgb() == AlertColour;
            if (alert)
                *alerts << code.text;
            int bars = 0;
            int ticks = 0;
            for (const report::PageItem &item : page.items) {
                const double middle = item.rect.center().y();
                if (item.kind == report::PageItem::Kind::Rect
                    && std::abs(item.rect.height() - BarHeight) < 1e-6 && middle > top
                    && middle < top + RowHeight) {
                    ++bars;
                    if (std::abs(item.rect.left() - xOf(0)) > 0.01
                        || std::abs(item.rect.right() - xOf(yield)) > 0.01) {
                        faults << QStringLiteral("%1: bar %2..%3 for %4")
                                      .arg(code.text)
                                      .arg(item.rect.left())
                                      .arg(item.rect.right())
                                      .arg(yield);
                    }
                    if (item.colour != (alert ? AlertColour : BarColour))
                        faults << QStringLiteral("%1: bar colour").arg(code.text);
                }
                if (item.kind == report::PageItem::Kind::Line && item.from().x() == item.to().x()
                    && item.from().x() > BarsLeft + 0.01 && item.from().x() <= BarsLeft + BarsWidth
                    && middle > top && middle < top + RowHeight && item.penWidth > 1) {
                    ++ticks;
                    if (std::abs(item.from().x() - xOf(planned)) > 0.01)
                        faults << QStringLiteral("%1: planned tick for %2")
                                      .arg(code.text)
                                      .arg(planned);
                }
            }
            if (bars != (yield == 0 ? 0 : 1))
                faults << QStringLiteral("%1: %2 bars").arg(code.text).arg(bars);
            if (ticks != (std::isnan(planned) ? 0 : 1))
                faults << QStringLiteral("%1: %2 planned ticks").arg(code.text).arg(ticks);
        }
    }
    return faults;
}

const QString headingsAccumulated = QStringLiteral(
    "Código | Descrição | 0 | 20 | 40 | 60 | 80 | 100 | Rend. % | Previsto % | Desvio pts | "
    "Perda kg | 0 | 50 | 100 | Acum. %");
const QString legendTolerance2 = QStringLiteral(
    "Rendimento real % | Rendimento previsto % | Perda acumulada % (Pareto) | Fora da "
    "tolerância: desvio além de 2,00 pontos");

} // namespace

// The yield report with its loss chart, laid out from small plants on both servers: the chart's
// rows and figures are those of the loss table, every bar and planned tick stands where its
// figures say, the pages come out whole in the PDF, and the report before the chart is the one
// printed without it, with marks beside the yields out of tolerance.
class tst_YieldLossChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void axisTicks_data();
    void axisTicks();
    void chartPages_data();
    void chartPages();
    void hundredsOfRows();
    void periodPage_data();
    void periodPage();
    void reportMarks_data();
    void reportMarks();
    void command_data();
    void command();

private:
    std::shared_ptr<const report::Document> layOut(Backend backend, const QString &fixture,
                                                   const QString &filterText, bool chart,
                                                   double tolerance);

    std::unique_ptr<testsupport::FreshDatabase> m_fresh;
    std::unique_ptr<yield::YieldReport> m_yield;
};

void tst_YieldLossChart::initTestCase()
{
    format::FormatSettings::instance().setDecimalSeparator(QLatin1Char(','));
    format::FormatSettings::instance().setThousandSeparator(QLatin1Char('.'));
    format::FormatSettings::instance().setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
}

void tst_YieldLossChart::cleanup()
{
    m_yield.reset();
    db::Connection::remove(dataBase);
    testsupport::dropConnection(plantConnection);
    m_fresh.reset();
}

std::shared_ptr<const report::Document> tst_YieldLossChart::layOut(Backend backend,
                                                                   const QString &fixture,
                                                                   const QString &filterText,
                                                                   bool chart, double tolerance)
{
    if (!m_fresh) {
        m_fresh = std::make_unique<testsupport::FreshDatabase>(backend);
        QSqlDatabase plant = plant::initialize(m_fresh->location(), plantConnection);
        testsupport::loadFixture(plant, basePlant + fixture);
        if (QTest::currentTestFailed())
            return {};
        db::Connection::create(dataBase).attach(plant);
    }
    yield::YieldMode mode;
    const yield::YieldFilter filter = filterOf(filterText, &mode);
    m_yield = std::make_unique<yield::YieldReport>(mode);
    // The header's texts do not matter here; its print option picks the layout's bands.
    yield::YieldReportHeader header;
    header.printOption = filter.printOption;
    m_yield->setHeader(header);
    m_yield->setChart(chart, tolerance);
    m_yield->open(filter);
    m_yield->report().setPrintDateTime(QDateTime(QDate(2024, 2, 1), QTime(9, 30)));
    return report::generate(m_yield->report());
}

void tst_YieldLossChart::axisTicks_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QList<double>>("ticks");

    QTest::newRow("0 to 100") << 0.0 << 100.0 << QList<double>{0, 20, 40, 60, 80, 100};
    QTest::newRow("a gain to 120") << 0.0 << 120.0 << QList<double>{0, 50, 100, 150};
    QTest::newRow("just over 100") << 0.0 << 100.01 << QList<double>{0, 50, 100, 150};
    QTest::newRow("to 250") << 0.0 << 250.0 << QList<double>{0, 50, 100, 150, 200, 250};
    QTest::newRow("below zero") << -30.0 << 100.0 << QList<double>{-50, 0, 50, 100};
    QTest::newRow("a tiny input") << 0.0 << 12345.0 << QList<double>{0, 5000, 10000, 15000};
    QTest::newRow("nothing to show") << 5.0 << 5.0 << QList<double>{5, 5.2, 5.4, 5.6, 5.8, 6};
    QTest::newRow("not a number") << 0.0 << qInf() << QList<double>{};
}

// Round ticks, 1, 2 or 5 times a power of ten apart, that hold the whole range.
void tst_YieldLossChart::axisTicks()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QList<double>, ticks);

    const QList<double> found = yield::YieldLossChart::axisTicks(low, high);
    QCOMPARE(found.size(), ticks.size());
    for (qsizetype i = 0; i < ticks.size(); ++i)
        QCOMPARE_LT(std::abs(found.at(i) - ticks.at(i)), 1e-9);
}

void tst_YieldLossChart::chartPages_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("alerts");

    struct Case
    {
        const char *name;
        QString fixture;
        QString filter;
        double tolerance;
        QStringList expected;
        QStringList alerts;
    };
    const QString twoTables = order(10, 200, "100", "80", "60", "45")
                              + order(11, 200, "100", "80", "40", "35");
    const QList<Case> cases = {
        {"one product",
         order(10, 200, "100", "90", "96.5", "81.25"),
         "option=0",
         2.0,
         {"== chart", chartTitle, legendTolerance2, headingsAccumulated,
          "20 | Presunto | 84,20 | 90,00 | -5,80 | 15,250 | 100,00"},
         {"20"}},
        // No standard: no tick, no planned figure, no deviation, no mark.
        {"no planned values",
         order(10, 200, "~", "~", "50", "40") + order(11, 300, "0", "0", "50", "30")
             + order(12, 400, "100", "0", "50", "20"),
         "option=0",
         2.0,
         {"== chart", chartTitle, legendTolerance2, headingsAccumulated,
          "40 | Lombo | 40,00 | 30,000 | 50,00", "30 | Apresuntado | 60,00 | 20,000 | 83,33",
          "20 | Presunto | 80,00 | 10,000 | 100,00"},
         {}},
        // A yield of 120 takes the axis to 150; the gain comes last, its loss negative.
        {"a gain",
         order(10, 200, "100", "100", "50", "60") + order(11, 300, "100", "100", "50", "40"),
         "option=0",
         2.0,
         {"== chart", chartTitle, legendTolerance2,
          "Código | Descrição | 0 | 50 | 100 | 150 | Rend. % | Previsto % | Desvio pts | Perda kg "
          "| 0 | 50 | 100 | Acum. %",
          "30 | Apresuntado | 80,00 | 100,00 | -20,00 | 10,000 | 100,00",
          "20 | Presunto | 120,00 | 100,00 | 20,00 | -10,000 | 100,00"},
         {"30", "20"}},
        // Output without input: a yield of 0 and no bar; nothing was lost, so no Pareto line.
        {"zero input",
         order(10, 200, "100", "80", "", "40"),
         "option=0",
         2.0,
         {"== chart", chartTitle, legendTolerance2, headingsAccumulated,
          "20 | Presunto | 0,00 | -40,000"},
         {}},
        {"per order, tolerance 5",
         twoTables,
         "option=1",
         5.0,
         {"== chart", chartTitle,
          "Rendimento real % | Rendimento previsto % | Perda acumulada % (Pareto) | Fora da "
          "tolerância: desvio além de 5,00 pontos",
          "OP | Descrição | 0 | 20 | 40 | 60 | 80 | 100 | Rend. % | Previsto % | Desvio pts | "
          "Perda kg | 0 | 50 | 100 | Acum. %",
          "10 | 20 - Presunto | 75,00 | 80,00 | -5,00 | 15,000 | 75,00",
          "11 | 20 - Presunto | 87,50 | 80,00 | 7,50 | 5,000 | 100,00"},
         {"11"}},
        {"tolerance 0, no marks",
         twoTables,
         "option=1",
         0.0,
         {"== chart", chartTitle,
          "Rendimento real % | Rendimento previsto % | Perda acumulada % (Pareto) | Sem "
          "tolerância: nenhuma linha marcada",
          "OP | Descrição | 0 | 20 | 40 | 60 | 80 | 100 | Rend. % | Previsto % | Desvio pts | "
          "Perda kg | 0 | 50 | 100 | Acum. %",
          "10 | 20 - Presunto | 75,00 | 80,00 | -5,00 | 15,000 | 75,00",
          "11 | 20 - Presunto | 87,50 | 80,00 | 7,50 | 5,000 | 100,00"},
         {}},
        {"grouped per order",
         QStringLiteral(R"(
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|200|2|~
op|500|10|1|~|~
pd|500|100|100|~
le|1000|100|85|1|~
le|1001|200|80|1|~
tp|11|1|1|2024-01-11 00:00:00|~
itp|1100|11|100|1|~
itp|1101|11|300|2|~
op|510|11|1|~|~
pd|510|100|30|~
le|1100|100|25|1|~
le|1101|300|20|1|~
)"),
         "mode=grouped option=1",
         2.0,
         {"== chart", chartTitle, legendTolerance2,
          "OP | Descrição | 0 | 20 | 40 | 60 | 80 | 100 | Rend. % | Previsto % | Desvio pts | "
          "Perda kg | 0 | 50 | 100 | Acum. %",
          "10 | 20 - Presunto | 80,00 | 20,000 | 66,67",
          "11 | 30 - Apresuntado | 66,67 | 10,000 | 100,00"},
         {}},
    };
    for (const Case &c : cases) {
        for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            QTest::addRow("%s:%s", c.name, qPrintable(testsupport::backendName(backend)))
                << backend << c.fixture << c.filter << c.tolerance << c.expected << c.alerts;
        }
    }
}

void tst_YieldLossChart::chartPages()
{
    QFETCH(Backend, backend);
    QFETCH(QString, fixture);
    QFETCH(QString, filter);
    QFETCH(double, tolerance);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, alerts);

    const auto document = layOut(backend, fixture, filter, true, tolerance);
    if (QTest::currentTestFailed())
        return;
    const double header = filter.contains(QLatin1StringView("grouped")) ? 38.1 : 42.9;
    const QStringList lines = chartLines(*document, header);
    if (lines != expected)
        qWarning().noquote() << lines.join(QLatin1Char('\n'));
    QCOMPARE(lines, expected);
    // The chart follows the report on a page of its own, in the report's page frame, and the
    // yield over the period follows the chart.
    const report::Page &last = document->page(document->pageCount() - 2);
    QVERIFY(isChartPage(last));
    QVERIFY(!isChartPage(document->page(document->pageCount() - 3)));
    QVERIFY(last.texts().contains(QStringLiteral("PCP050")));
    QVERIFY(last.texts().contains(QString::number(last.number)));
    const report::Page period = document->page(document->pageCount() - 1);
    QVERIFY(period.texts().contains(periodTitle));
    QVERIFY(period.texts().contains(QStringLiteral("PCP050")));

    QStringList drawnAlerts;
    const QStringList faults = checkDrawing(*document, &drawnAlerts);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(drawnAlerts, alerts);

    // The PDF shows every code and figure of the chart's rows.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grafico.pdf"));
    report::PdfFileDevice::write(*document, pdf);
    QVERIFY(pdftools::qpdfAccepts(pdf));
    const QStringList pages = pdftools::pageTexts(pdf);
    QCOMPARE(pages.size(), document->pageCount());
    const QString chartPage = pages.at(pages.size() - 2);
    const QStringList words = chartPage.split(QRegularExpression(QStringLiteral("\\s+")),
                                              Qt::SkipEmptyParts);
    for (const QString &line : expected.mid(4)) {
        const QStringList texts = line.split(QStringLiteral(" | "));
        for (const QString &text : {texts.first(), texts.at(2)})
            QVERIFY2(words.contains(text), qPrintable(text + QStringLiteral(" in\n") + chartPage));
    }
}

// Hundreds of products: the chart runs over pages, each with its headings, and every product
// comes once, largest loss first.
void tst_YieldLossChart::hundredsOfRows()
{
    constexpr int products = 240;
    QString fixture;
    for (int n = 1; n <= products; ++n) {
        fixture += QStringLiteral("pr|%1|%2|Produto %3|KG|1\n").arg(1000 + n).arg(1000 + n).arg(n);
        // Product n loses n / 10 kg of 1000.
        fixture += order(100 + n, 1000 + n, QStringLiteral("1000"), QStringLiteral("990"),
                         QStringLiteral("1000"), QString::number(1000 - n / 10.0));
    }
    const auto document = layOut(Backend::Sqlite, fixture, QStringLiteral("option=0"), true, 2.0);
    if (QTest::currentTestFailed())
        return;
    QStringList codes;
    int chartPages = 0;
    for (const report::Page &page : testsupport::allPages(*document)) {
        if (!isChartPage(page))
            continue;
        ++chartPages;
        const QStringList lines = pageLines(page, 6.35 + 42.9);
        QCOMPARE(lines.value(0),
                 chartPages == 1 ? chartTitle : chartTitle + QStringLiteral(" (continuação)"));
        QCOMPARE(lines.value(2), headingsAccumulated);
        QVERIFY(lines.size() > 4);
        for (const QString &line : lines.mid(3))
            codes << line.section(QStringLiteral(" | "), 0, 0);
        QVERIFY(page.texts().contains(QString::number(page.number)));
    }
    QStringList expected;
    for (int n = products; n >= 1; --n)
        expected << QString::number(1000 + n);
    QCOMPARE(codes, expected);
    QVERIFY(chartPages > 5);
    QStringList alerts;
    const QStringList faults = checkDrawing(*document, &alerts);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_YieldLossChart::reportMarks_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<QString>("filter");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QStringList>("marked"); // the lines with a mark, as laid out

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString suffix = QLatin1Char(':') + testsupport::backendName(backend);
        // Per order the tables' subtotals carry the marks, accumulated the product's.
        QTest::newRow(qPrintable(QStringLiteral("per order") + suffix))
            << backend << QStringLiteral("option=1") << 2.0
            << QStringList{"100,000 | 80,000 | 20,000 | 80,000 | 60,000 | 20,000 | * | 75,00",
                           "40,000 | 40,000 | 0,000 | 40,000 | 36,000 | 4,000 | * | 90,00"};
        QTest::newRow(qPrintable(QStringLiteral("per order, tolerance 10") + suffix))
            << backend << QStringLiteral("option=1") << 10.0 << QStringList{};
        QTest::newRow(qPrintable(QStringLiteral("accumulated") + suffix))
            << backend << QStringLiteral("option=0") << 2.0
            << QStringList{"140,000 | 120,000 | 20,000 | 120,000 | 96,000 | 24,000 | * | 80,00"};
        QTest::newRow(qPrintable(QStringLiteral("grouped") + suffix))
            << backend << QStringLiteral("mode=grouped option=0") << 2.0 << QStringList{};
    }
}

// With the chart, the report's own pages are those printed without it but for a mark beside
// each yield out of tolerance; the figure stays as it was.
void tst_YieldLossChart::reportMarks()
{
    QFETCH(Backend, backend);
    QFETCH(QString, filter);
    QFETCH(double, tolerance);
    QFETCH(QStringList, marked);

    // Table 10 yields 75 against 80, table 11 90 against 100; together 80 against 85,71.
    const QString fixture = order(10, 200, "100", "80", "80", "60")
                            + order(11, 200, "40", "40", "40", "36");
    const auto plain = layOut(backend, fixture, filter, false, tolerance);
    if (QTest::currentTestFailed())
        return;
    const auto charted = layOut(backend, fixture, filter, true, tolerance);
    // Off again, the report prints as it never had the chart.
    const auto again = layOut(backend, fixture, filter, false, tolerance);
    QCOMPARE(again->pageCount(), plain->pageCount());
    // The loss chart and the yield over the period, a page each.
    QCOMPARE(charted->pageCount(), plain->pageCount() + 2);
    const double header = filter.contains(QLatin1StringView("grouped")) ? 38.1 : 42.9;
    QStringList withMarks;
    for (int page = 0; page < plain->pageCount(); ++page) {
        QCOMPARE(again->page(page).texts(), plain->page(page).texts());
        const QStringList before = pageLines(plain->page(page), 6.35 + header);
        const QStringList after = pageLines(charted->page(page), 6.35 + header);
        QCOMPARE(after.size(), before.size());
        for (qsizetype line = 0; line < after.size(); ++line) {
            if (after.at(line) == before.at(line))
                continue;
            withMarks << after.at(line);
            QString unmarked = after.at(line);
            unmarked.remove(QStringLiteral(" | *"));
            QCOMPARE(unmarked, before.at(line));
        }
    }
    if (withMarks != marked)
        qWarning().noquote() << withMarks.join(QLatin1Char('\n'));
    QCOMPARE(withMarks, marked);
}

void tst_YieldLossChart::command_data()
{
    QTest::addColumn<QString>("setting"); // the deployment file's yield_tolerance line
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("chartTexts"); // on the PDF's last page; else in the message

    QTest::newRow("the default") << QString() << 0
                                 << QStringList{chartTitle, "desvio além de 2.00 pontos"};
    QTest::newRow("the plant's") << QStringLiteral("yield_tolerance = 7.5") << 0
                                 << QStringList{chartTitle, "desvio além de 7.50 pontos"};
    QTest::newRow("marks off") << QStringLiteral("yield_tolerance = 0") << 0
                               << QStringList{chartTitle, "Sem tolerância"};
    // A setting nobody can read is said, not taken for the default.
    QTest::newRow("not a number") << QStringLiteral("yield_tolerance = dois") << 1
                                  << QStringList{"yield_tolerance"};
}

// `pcp050 report --chart` ends the PDF with the chart, in the tolerance the plant's deployment
// file sets.
void tst_YieldLossChart::command()
{
    QFETCH(QString, setting);
    QFETCH(int, status);
    QFETCH(QStringList, chartTexts);

    // The command names its process as the screen's list offers it: Embalagem, on its own.
    const QString fixture = QStringLiteral(R"(
pc|3|Embalagem
lpp|3|1|3|3|8
tp|10|1|1|2024-01-10 08:00:00|~
itp|10|10|200|3|90
op|10|10|3|100|KG
pd|10|100|96.5|~
le|10|200|81.25|1|~
)");
    layOut(Backend::Sqlite, fixture, QStringLiteral("option=0"), false, 2.0);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("pcp050.ini"));
    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(setting.toUtf8() + '\n');
    }
    const QString pdf = dir.filePath(QStringLiteral("rendimento.pdf"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("PCP050_CONFIG"), config);
    const QStringList arguments{"report",    "--db",       m_fresh->locationText(),
                                "--company", "1",          "--process",
                                "3",         "--from",     "01/01/2024",
                                "--to",      "31/01/2024", "--pdf",
                                pdf,         "--chart"};
    const testsupport::CommandRun run = testsupport::runPcp050(arguments, environment);
    QCOMPARE(run.status, status);
    if (status != 0) {
        for (const QString &text : chartTexts)
            QVERIFY2(run.errText().contains(text), qPrintable(run.errText()));
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    const QStringList pages = pdftools::pageTexts(pdf);
    // The report, the loss chart, the yield over the period.
    QCOMPARE(pages.size(), 3);
    QVERIFY(!pages.first().contains(chartTitle));
    for (const QString &text : chartTexts + QStringList{"20", "Presunto", "84.20", "90.00"})
        QVERIFY2(pages.at(1).contains(text),
                 qPrintable(text + QStringLiteral(" in\n") + pages.at(1)));
    QVERIFY2(pages.last().contains(periodTitle), qPrintable(pages.last()));
}

void tst_YieldLossChart::periodPage_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("title");
    // The days (or weeks) whose yields are marked, in order, and how many line segments join
    // neighbouring ones.
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<int>("segments");
    QTest::addColumn<QString>("planned");

    struct Case
    {
        const char *name;
        QString filter;
        QString title;
        QStringList marked;
        int segments;
        QString planned;
    };
    const QList<Case> cases = {
        // 75 % on the 10th and 87,5 % on the 11th, joined; 82 % alone on the 15th.
        {"a month, a day a point",
         QStringLiteral("option=0"),
         periodTitle,
         {QStringLiteral("75"), QStringLiteral("87.5"), QStringLiteral("82")},
         1,
         QStringLiteral("Rendimento previsto do período: 80,00 %")},
        {"per order, the same",
         QStringLiteral("option=1"),
         periodTitle,
         {QStringLiteral("75"), QStringLiteral("87.5"), QStringLiteral("82")},
         1,
         QStringLiteral("Rendimento previsto do período: 80,00 %")},
        // One day, nothing planned on it: one point, no line, no reference.
        {"one day",
         QStringLiteral("option=0 from=2024-01-15 to=2024-01-15"),
         periodTitle,
         {QStringLiteral("82")},
         0,
         QStringLiteral("Sem rendimento previsto")},
        // Weeks: the 10th and 11th in one (together 80 %), the 15th in the next.
        {"weeks",
         QStringLiteral("option=0 from=2024-01-01 to=2024-03-31"),
         weeklyPeriodTitle,
         {QStringLiteral("80"), QStringLiteral("82")},
         1,
         QStringLiteral("Rendimento previsto do período: 80,00 %")},
    };
    for (const Case &c : cases) {
        for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            QTest::addRow("%s:%s", c.name, qPrintable(testsupport::backendName(backend)))
                << backend << c.filter << c.title << c.marked << c.segments << c.planned;
        }
    }
}

// The yield over the period: a point per day with production, joined to its neighbours, at the
// height of its yield, and the period's planned yield as the reference.
void tst_YieldLossChart::periodPage()
{
    QFETCH(Backend, backend);
    QFETCH(QString, filter);
    QFETCH(QString, title);
    QFETCH(QStringList, marked);
    QFETCH(int, segments);
    QFETCH(QString, planned);

    const QString tenth = QStringLiteral("2024-01-10 08:00:00");
    const QString fixture = order(10, 200, "100", "80", "60", "45")
                            + QString(order(11, 200, "100", "80", "40", "35"))
                                  .replace(tenth, QStringLiteral("2024-01-11 00:00:00"))
                            + QString(order(12, 200, "~", "~", "50", "41"))
                                  .replace(tenth, QStringLiteral("2024-01-15 00:00:00"));
    const auto document = layOut(backend, fixture, filter, true, 2.0);
    if (QTest::currentTestFailed())
        return;
    const report::Page page = document->page(document->pageCount() - 1);
    const QStringList texts = page.texts();
    QVERIFY2(texts.contains(title), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts.contains(planned), qPrintable(texts.join(QLatin1Char('|'))));

    // The marks, left to right, and the heights they stand at.
    QList<QRectF> marks;
    int lines = 0;
    for (const report::PageItem &item : page.items) {
        if (item.kind == report::PageItem::Kind::Rect && item.colour == periodLineColour)
            marks.append(item.rect);
        if (item.kind == report::PageItem::Kind::Line && item.colour == periodLineColour)
            ++lines;
    }
    std::sort(marks.begin(), marks.end(),
              [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    QCOMPARE(marks.size(), marked.size());
    // The legend's sample of the line, then the segments.
    QCOMPARE(lines, 1 + segments);
    // Heights in proportion to the yields: the same scale for every mark.
    if (marks.size() > 1) {
        const double scale = (marks.at(0).center().y() - marks.at(1).center().y())
                             / (marked.at(1).toDouble() - marked.at(0).toDouble());
        QVERIFY(scale > 0);
        for (qsizetype index = 2; index < marks.size(); ++index) {
            const double expected = marks.at(0).center().y()
                                    - (marked.at(index).toDouble() - marked.at(0).toDouble())
                                          * scale;
            QVERIFY(qAbs(marks.at(index).center().y() - expected) < 1e-6);
        }
    }
}

QTEST_MAIN(tst_YieldLossChart)
#include "tst_YieldLossChart.moc"
