// `pcp050 report` per production order over the whole period of the scale-10 demo plant, against
// `pcp050 dataset` with the same filters in the same run: the report adds the layout and the PDF
// to the data set, and should cost no more than twice the data set alone.
//
// For the single-process and the grouped-process report:
//   BENCH sqlite_<mode>_report_ms <median wall time of pcp050 report> ms
//   BENCH sqlite_<mode>_dataset_ms <median wall time of pcp050 dataset> ms
//   BENCH sqlite_<mode>_report_ratio <report / data set> x
//   BENCH sqlite_<mode>_report_cpu_ratio <the same on median CPU time (user + system)> x
//   BENCH sqlite_<mode>_report_best_ratio <the same on the fastest run of each> x
//   BENCH sqlite_<mode>_report_pages <pages> pages
//   BENCH sqlite_<mode>_report_pages_per_s <pages / report time> pages/s
//   BENCH sqlite_<mode>_open_ms <median time of opening the data set in this process> ms
//   BENCH sqlite_<mode>_layout_ms <median time of laying its pages out in this process> ms
// The last two split the command's time: what is neither is start-up and the PDF writer.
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
#include "support/BenchPlant.h"
#include "support/BenchYield.h"

namespace {

constexpr int Scale = 10;
constexpr int Runs = 7;

void bench(const QString &name, double value, const char *unit)
{
    std::printf("BENCH %s %.3f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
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
    const QStringList common = filterArguments(location, filter, grouped);
    const QStringList dataset = QStringList{QStringLiteral("dataset")} + common;
    const QStringList report = QStringList{QStringLiteral("report")} + common
                               + QStringList{QStringLiteral("--pdf"),
                                             work.filePath(QStringLiteral("report.pdf"))};
    const QString messages = work.filePath(QStringLiteral("report.log"));
    // One of each first, so that both read a warm file cache.
    benchsupport::runCommand(dataset);
    benchsupport::runCommand(report, messages);
    std::vector<double> datasetTimes, datasetCpu;
    std::vector<double> reportTimes, reportCpu;
    for (int run = 0; run < Runs; ++run) {
        const benchsupport::CommandRun datasetRun = benchsupport::runCommand(dataset);
        datasetTimes.push_back(datasetRun.wallMs);
        datasetCpu.push_back(datasetRun.cpuMs);
        const benchsupport::CommandRun reportRun = benchsupport::runCommand(report, messages);
        reportTimes.push_back(reportRun.wallMs);
        reportCpu.push_back(reportRun.cpuMs);
    }
    const double datasetMs = benchsupport::median(datasetTimes);
    const double reportMs = benchsupport::median(reportTimes);
    const int pages = pagesWritten(messages);
    const QString name = QStringLiteral("sqlite_")
                         + (grouped ? QStringLiteral("grouped") : QStringLiteral("single"));
    bench(name + QStringLiteral("_report_ms"), reportMs, "ms");
    bench(name + QStringLiteral("_dataset_ms"), datasetMs, "ms");
    bench(name + QStringLiteral("_report_ratio"), reportMs / datasetMs, "x");
    // On a shared machine a slow spell can fall on either command; the fastest runs show what
    // each costs when nothing else interferes.
    bench(name + QStringLiteral("_report_best_ratio"),
          *std::min_element(reportTimes.begin(), reportTimes.end())
              / *std::min_element(datasetTimes.begin(), datasetTimes.end()),
          "x");
    bench(name + QStringLiteral("_report_cpu_ratio"),
          benchsupport::median(reportCpu) / benchsupport::median(datasetCpu), "x");
    bench(name + QStringLiteral("_report_pages"), pages, "pages");
    bench(name + QStringLiteral("_report_pages_per_s"), pages / (reportMs / 1000.0), "pages/s");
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
            report::generate(report);
            layoutTimes.push_back(timer.nsecsElapsed() / 1e6);
        }
        query.close();
        const QString name = QStringLiteral("sqlite_")
                             + (grouped ? QStringLiteral("grouped") : QStringLiteral("single"));
        bench(name + QStringLiteral("_open_ms"), benchsupport::median(openTimes), "ms");
        bench(name + QStringLiteral("_layout_ms"), benchsupport::median(layoutTimes), "ms");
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
