// `pcp050 report` per production order over the whole period of the scale-10 demo plant, against
// `pcp050 dataset` with the same filters in the same run: the report adds the layout and the PDF
// to the data set, and should cost no more than twice the data set alone.
//
// For the single-process and the grouped-process report:
//   BENCH sqlite_<mode>_report_ms <median wall time of pcp050 report> ms
//   BENCH sqlite_<mode>_dataset_ms <median wall time of pcp050 dataset> ms
//   BENCH sqlite_<mode>_report_ratio <report / data set> x
//   BENCH sqlite_<mode>_report_pages <pages> pages
//   BENCH sqlite_<mode>_report_pages_per_s <pages / report time> pages/s
//
// The plant is the embedded one cached by every benchmark (bench/support).

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/db/DatabaseLocation.h"
#include "support/BenchPlant.h"
#include "support/BenchYield.h"

namespace {

constexpr int Scale = 10;
constexpr int Runs = 3;

void bench(const QString &name, double value, const char *unit)
{
    std::printf("BENCH %s %.3f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

QStringList filterArguments(const QString &location, const yield::YieldFilter &filter,
                            bool grouped)
{
    QStringList arguments = {QStringLiteral("--db"), location, QStringLiteral("--company"),
                             QString::number(qint64(filter.company)), QStringLiteral("--from"),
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
    std::vector<double> datasetTimes;
    std::vector<double> reportTimes;
    for (int run = 0; run < Runs; ++run) {
        datasetTimes.push_back(benchsupport::runCommand(dataset).first);
        reportTimes.push_back(benchsupport::runCommand(report, messages).first);
    }
    const double datasetMs = benchsupport::median(datasetTimes);
    const double reportMs = benchsupport::median(reportTimes);
    const int pages = pagesWritten(messages);
    const QString name = QStringLiteral("sqlite_") + (grouped ? QStringLiteral("grouped")
                                                              : QStringLiteral("single"));
    bench(name + QStringLiteral("_report_ms"), reportMs, "ms");
    bench(name + QStringLiteral("_dataset_ms"), datasetMs, "ms");
    bench(name + QStringLiteral("_report_ratio"), reportMs / datasetMs, "x");
    bench(name + QStringLiteral("_report_pages"), pages, "pages");
    bench(name + QStringLiteral("_report_pages_per_s"), pages / (reportMs / 1000.0), "pages/s");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);    // the demo plant draws the company logos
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
        benchMode(location, filter, true, work);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_yield_report: %s\n", e.what());
        return 1;
    }
    return 0;
}
