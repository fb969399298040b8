// `pcp050 report` per production order over the whole period of the scale-10 demo plant, against
// `pcp050 dataset` with the same filters in the same run. The report reads the same data set and
// adds the layout and the PDF; what it adds may cost no more than the data set itself (the
// report at most twice its data set). The ratio sets that added work against the data set, so
// that neither side holds the other, and the times of both are printed beside it: a slower data
// set shows there instead of only lowering a ratio.
//
// For the single-process and the grouped-process report:
//   BENCH sqlite_<mode>_report_ms <median wall time of pcp050 report> ms
//   BENCH sqlite_<mode>_dataset_ms <median wall time of pcp050 dataset> ms
//   BENCH sqlite_<mode>_report_own_ms <median of report - data set, run by run> ms
//   BENCH sqlite_<mode>_report_own_ratio <report's own time / data set> x
//   BENCH sqlite_<mode>_report_own_cpu_ratio <the same on CPU time (user + system)> x
//   BENCH sqlite_<mode>_report_own_best_ratio <the same on the fastest run of each> x
//   BENCH sqlite_<mode>_report_pages <pages> pages
//   BENCH sqlite_<mode>_report_pages_per_s <pages / report time> pages/s
//   BENCH sqlite_<mode>_open_ms <median time of opening the data set in this process> ms
//   BENCH sqlite_<mode>_layout_ms <median time of laying its pages out in this process> ms
//   BENCH sqlite_<mode>_report_chart_ratio <report with --chart / report, medians> x
//   BENCH sqlite_<mode>_report_chart_cpu_ratio <the same on CPU time> x
// The last two split the command's time: what is neither is start-up and the PDF writer.
// Every run's CSV rows and the report's pages are counted against what the plant gives.
//
// The plant is the embedded one cached by every benchmark (bench/support).

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/Query.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/Report.h"
#include "platform/report/pages/Document.h"
#include "platform/reportdata/QueryPipeline.h"
#include "reports/yield/RelatorioAgrupadoLayout.h"
#include "reports/yield/RelatorioUnicoLayout.h"
#include "reports/yield/YieldHeaderLookup.h"
#include "support/BenchFigures.h"
#include "support/BenchPlant.h"
#include "support/BenchYield.h"

namespace {

constexpr int Scale = 10;
constexpr int Runs = 7;

// What the report's own work (layout and PDF) may cost: no more than its data set.
constexpr benchsupport::Target OwnTarget = benchsupport::atMost(1);
// The loss chart at the end may add a tenth to the report's time.
constexpr benchsupport::Target ChartTarget = benchsupport::atMost(1.1);

// What the demo plant gives for the runs' filter, per production order.
struct Expected
{
    int rows;
    int pages;
};
constexpr Expected SingleExpected{10562, 442};
constexpr Expected GroupedExpected{1391, 195};

QString modeName(bool grouped)
{
    return QStringLiteral("sqlite_")
           + (grouped ? QStringLiteral("grouped") : QStringLiteral("single"));
}

QStringList filterArguments(const QString &location, const yield::YieldFilter &filter, bool grouped)
{
    QStringList arguments = {QStringLiteral("--db"),
                             location,
                             QStringLiteral("--company"),
                             QString::number(qint64(filter.company)),
                             QStringLiteral("--from"),
                             filter.firstDay.toString(QStringLiteral("dd/MM/yyyy")),
                             QStringLiteral("--to"),
                             filter.lastDay.toString(QStringLiteral("dd/MM/yyyy")),
                             QStringLiteral("--per-order")};
    if (grouped)
        arguments << QStringLiteral("--mode") << QStringLiteral("grouped")
                  << QStringLiteral("--group") << filter.groupKey;
    else
        arguments << QStringLiteral("--mode") << QStringLiteral("single")
                  << QStringLiteral("--process") << QString::number(qint64(filter.process));
    return arguments;
}

int pagesWritten(const QString &errorFile)
{
    QFile file(errorFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the report's messages");
    const QRegularExpression written(QStringLiteral("(\\d+) pages written"));
    const auto match = written.match(QString::fromUtf8(file.readAll()));
    if (!match.hasMatch())
        throw std::runtime_error("the report did not say how many pages it wrote");
    return match.captured(1).toInt();
}

void benchMode(const QString &location, const yield::YieldFilter &filter, bool grouped,
               const QTemporaryDir &work)
{
    const Expected expected = grouped ? GroupedExpected : SingleExpected;
    const QString name = modeName(grouped);
    const QStringList common = filterArguments(location, filter, grouped);
    const QStringList dataset = QStringList{QStringLiteral("dataset")} + common;
    const QStringList report = QStringList{QStringLiteral("report")} + common
                               + QStringList{QStringLiteral("--pdf"),
                                             work.filePath(QStringLiteral("report.pdf"))};
    const QString messages = work.filePath(QStringLiteral("report.log"));
    const QString csv = work.filePath(QStringLiteral("dataset.csv"));
    // Each run is counted: a command that found nothing would read as a fast one.
    const auto runDataset = [&] {
        const benchsupport::CommandRun run = benchsupport::runCommand(dataset, {}, csv);
        benchsupport::expectCount(name + QStringLiteral(" dataset rows"),
                                  benchsupport::lineCount(csv) - 1, expected.rows);
        return run;
    };
    const auto runReport = [&] {
        const benchsupport::CommandRun run = benchsupport::runCommand(report, messages);
        benchsupport::expectCount(name + QStringLiteral(" report pages"), pagesWritten(messages),
                                  expected.pages);
        return run;
    };
    // The chart's pages follow the report's: a run that drew none would read as a cheap chart.
    const QStringList charted = report + QStringList{QStringLiteral("--chart")};
    const auto runChart = [&] {
        const benchsupport::CommandRun run = benchsupport::runCommand(charted, messages);
        const int pages = pagesWritten(messages);
        if (pages <= expected.pages)
            benchsupport::expectCount(name + QStringLiteral(" report pages with the chart"), pages,
                                      expected.pages + 1);
        return run;
    };
    // One of each first, so that all read a warm file cache.
    runDataset();
    runReport();
    runChart();
    std::vector<double> datasetTimes, datasetCpu;
    std::vector<double> reportTimes, reportCpu;
    std::vector<double> ownTimes, ownCpu;
    std::vector<double> chartTimes, chartCpu;
    for (int run = 0; run < Runs; ++run) {
        const benchsupport::CommandRun datasetRun = runDataset();
        const benchsupport::CommandRun reportRun = runReport();
        const benchsupport::CommandRun chartRun = runChart();
        chartTimes.push_back(chartRun.wallMs);
        chartCpu.push_back(chartRun.cpuMs);
        datasetTimes.push_back(datasetRun.wallMs);
        datasetCpu.push_back(datasetRun.cpuMs);
        reportTimes.push_back(reportRun.wallMs);
        reportCpu.push_back(reportRun.cpuMs);
        // Run by run: the two commands of a round meet the same state of the machine.
        ownTimes.push_back(reportRun.wallMs - datasetRun.wallMs);
        ownCpu.push_back(reportRun.cpuMs - datasetRun.cpuMs);
    }
    const double datasetMs = benchsupport::median(datasetTimes);
    const double reportMs = benchsupport::median(reportTimes);
    const double ownMs = benchsupport::median(ownTimes);
    benchsupport::figure(name + QStringLiteral("_report_ms"), reportMs, "ms");
    benchsupport::figure(name + QStringLiteral("_dataset_ms"), datasetMs, "ms");
    benchsupport::figure(name + QStringLiteral("_report_own_ms"), ownMs, "ms");
    benchsupport::figure(name + QStringLiteral("_report_own_ratio"), ownMs / datasetMs, "x",
                         OwnTarget);
    // On a shared machine the wall clock also counts the time others had the processor.
    benchsupport::figure(name + QStringLiteral("_report_own_cpu_ratio"),
                         benchsupport::median(ownCpu) / benchsupport::median(datasetCpu), "x",
                         OwnTarget);
    // A slow spell can fall on either command; the fastest runs show what each costs when
    // nothing else interferes.
    const double bestDataset = *std::min_element(datasetTimes.begin(), datasetTimes.end());
    const double bestReport = *std::min_element(reportTimes.begin(), reportTimes.end());
    benchsupport::figure(name + QStringLiteral("_report_own_best_ratio"),
                         (bestReport - bestDataset) / bestDataset, "x", OwnTarget);
    benchsupport::figure(name + QStringLiteral("_report_pages"), expected.pages, "pages", 0);
    benchsupport::figure(name + QStringLiteral("_report_pages_per_s"),
                         expected.pages / (reportMs / 1000.0), "pages/s");
    benchsupport::figure(name + QStringLiteral("_report_chart_ratio"),
                         benchsupport::median(chartTimes) / reportMs, "x", ChartTarget);
    benchsupport::figure(name + QStringLiteral("_report_chart_cpu_ratio"),
                         benchsupport::median(chartCpu) / benchsupport::median(reportCpu), "x",
                         ChartTarget);
}

// The data set opened and laid out in this process, as the command does, without the PDF.
void benchLayout(const QString &location, yield::YieldFilter filter, bool grouped)
{
    filter.printOption = 1;
    const QString dataBase = QStringLiteral("Data_Base");
    db::Connection &connection = db::Connection::create(dataBase);
    connection.attach(db::openDatabase(db::DatabaseLocation::parse(location),
                                       QStringLiteral("bench-yield-layout")));
    {
        const yield::YieldMode mode = grouped ? yield::YieldMode::Grouped
                                              : yield::YieldMode::Single;
        const yield::YieldReportHeader header = yield::headerFor(filter, mode);
        db::Query query(dataBase);
        yield::prepareDataSet(query, mode, filter);
        QueryPipeline pipeline(&query);
        report::Report report;
        bool logoLoaded = false;
        if (grouped) {
            yield::buildRelatorioAgrupado(report);
            QObject::connect(&report, &report::Report::beforePrint, &report, [&] {
                yield::applyRelatorioAgrupadoHeader(report, header, logoLoaded);
            });
        } else {
            yield::buildRelatorioUnico(report);
            QObject::connect(&report, &report::Report::beforePrint, &report,
                             [&] { yield::applyRelatorioUnicoHeader(report, header, logoLoaded); });
        }
        report.setPipeline(&pipeline);
        std::vector<double> openTimes;
        std::vector<double> layoutTimes;
        for (int run = 0; run < Runs; ++run) {
            query.close();
            QElapsedTimer timer;
            timer.start();
            query.open();
            openTimes.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            const auto document = report::generate(report);
            layoutTimes.push_back(timer.nsecsElapsed() / 1e6);
            const Expected expected = grouped ? GroupedExpected : SingleExpected;
            benchsupport::expectCount(modeName(grouped) + QStringLiteral(" rows opened"),
                                      query.recordCount(), expected.rows);
            benchsupport::expectCount(modeName(grouped) + QStringLiteral(" pages laid out"),
                                      document->pageCount(), expected.pages);
        }
        query.close();
        const QString name = modeName(grouped);
        benchsupport::figure(name + QStringLiteral("_open_ms"), benchsupport::median(openTimes),
                             "ms");
        benchsupport::figure(name + QStringLiteral("_layout_ms"), benchsupport::median(layoutTimes),
                             "ms");
    }
    connection.close();
    db::Connection::remove(dataBase);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the demo plant draws the company logos
    try {
        const QString location = benchsupport::cachedEmbeddedDemoPlant(Scale);
        yield::YieldFilter filter;
        {
            QSqlDatabase database = db::openDatabase(db::DatabaseLocation::parse(location),
                                                     QStringLiteral("bench-yield-report"));
            filter = benchsupport::benchFilter(database);
            database.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-yield-report"));
        std::fprintf(stderr, "company %g, %s to %s, process %g, group %s\n", filter.company,
                     qPrintable(filter.firstDay.toString(Qt::ISODate)),
                     qPrintable(filter.lastDay.toString(Qt::ISODate)), filter.process,
                     qPrintable(filter.groupKey));
        QTemporaryDir work;
        benchMode(location, filter, false, work);
        benchLayout(location, filter, false);
        benchMode(location, filter, true, work);
        benchLayout(location, filter, true);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_yield_report: %s\n", e.what());
        return 1;
    }
    return 0;
}
