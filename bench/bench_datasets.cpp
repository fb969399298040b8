// The two yield data sets on the scale-10 demo plant (about a million boning weighings and as
// many entry lots) over its whole period, on the embedded server and on PostgreSQL.
//
// For each data set (single process accumulated and per order, grouped process accumulated and
// per order) it prints the median wall time of opening it in this process and that time as a
// ratio to the irreducible work of the same run: one query that only sums the period's
// weighings and lots joined to their production tables. Then, for the same data sets, the
// median wall time and the peak memory (maximum resident set) of `pcp050 dataset` writing the
// CSV to /dev/null.
//
//   BENCH <backend>_<data set>_ms <median> ms
//   BENCH <backend>_<data set>_ratio <median / baseline median> x
//   BENCH sqlite_<data set>_cpu_ms, _cpu_ratio: the same in processor time of this thread
//   BENCH <backend>_cli_<data set>_ms <median> ms
//   BENCH <backend>_cli_<data set>_peak_rss <kilobytes> KiB
//
// The embedded demo plant is built once and kept in PCP050_BENCH_CACHE (default: bench-cache
// beside the build's bin folder); on PostgreSQL (PCP050_TEST_PG_URI, as ./run bench sets it) it
// is built into a database of its own in the throwaway cluster each run.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/Query.h"
#include "reports/yield/YieldDataSets.h"
#include "session/DemoPlant.h"
#include "session/PlantDatabase.h"
#include "support/BenchPlant.h"
#include "support/BenchYield.h"

namespace {

constexpr int Scale = 10;
constexpr int QueryRuns = 5;
constexpr int CommandRuns = 3;
const QString DataBase = QStringLiteral("Data_Base");
const QString PlantConnection = QStringLiteral("bench-datasets");

// The irreducible work: every weighing and every lot of the period, read once through the
// production table it belongs to, and summed.
const QString Baseline = QStringLiteral(
    "SELECT (SELECT SUM(pd.peso)\n"
    "          FROM velto_pcp.tabela_pcp tp\n"
    "          JOIN velto_pcp.ordem_producao op ON op.id_tabela_pcp = tp.id_tabela_pcp\n"
    "          JOIN velto_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao\n"
    "         WHERE tp.codigo_empresa = CAST(:codigo_empresa AS BIGINT)\n"
    "           AND tp.data_programacao BETWEEN :data_inicial AND :data_final) AS pesagens,\n"
    "       (SELECT SUM(le.peso)\n"
    "          FROM velto_pcp.tabela_pcp tp\n"
    "          JOIN velto_pcp.item_tabela_pcp itp ON itp.id_tabela_pcp = tp.id_tabela_pcp\n"
    "          JOIN velto_pcp.lote_entrada le ON le.id_item_tabela_pcp = itp.id_item_tabela_pcp\n"
    "         WHERE tp.codigo_empresa = CAST(:codigo_empresa AS BIGINT)\n"
    "           AND tp.data_programacao BETWEEN :data_inicial AND :data_final) AS lotes");

struct DataSet
{
    const char *name;
    yield::YieldMode mode;
    int printOption;
};

const DataSet DataSets[] = {
    {"single_accumulated", yield::YieldMode::Single, 0},
    {"single_per_order", yield::YieldMode::Single, 1},
    {"grouped_accumulated", yield::YieldMode::Grouped, 0},
    {"grouped_per_order", yield::YieldMode::Grouped, 1},
};

void say(const char *format, const QString &text = {})
{
    std::fprintf(stderr, format, qPrintable(text));
    std::fflush(stderr);
}

void bench(const QString &name, double value, const char *unit)
{
    std::printf("BENCH %s %.3f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

QString serverPlant(const QString &clusterUri)
{
    const QString name = QStringLiteral("pcp050_bench_datasets");
    {
        QSqlDatabase admin = db::openDatabase(db::DatabaseLocation::parse(clusterUri),
                                              QStringLiteral("bench-admin"));
        QSqlQuery query(admin);
        query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        if (!query.exec(QStringLiteral("CREATE DATABASE %1").arg(name)))
            throw std::runtime_error(qPrintable(query.lastError().text()));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    db::DatabaseLocation location = db::DatabaseLocation::parse(clusterUri);
    location.databaseName = name;
    say("building the scale-10 demo plant on PostgreSQL:");
    {
        QSqlDatabase database = plant::initialize(location, PlantConnection);
        benchsupport::fillDemoPlant(database, Scale);
        database.close();
    }
    QSqlDatabase::removeDatabase(PlantConnection);
    return location.displayText();
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Timing
{
    double wall = 0;
    double cpu = 0; // this thread only: all of the work on the embedded server
};

Timing timeOpen(db::Query &query, int *rows)
{
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    query.open();
    Timing timing;
    timing.wall = timer.nsecsElapsed() / 1e6;
    timing.cpu = threadCpuMs() - cpuStart;
    *rows = query.recordCount();
    query.close();
    return timing;
}

QStringList commandArguments(const QString &location, const DataSet &dataSet,
                             const yield::YieldFilter &filter)
{
    QStringList arguments = {QStringLiteral("dataset"),
                             QStringLiteral("--db"),
                             location,
                             QStringLiteral("--company"),
                             QString::number(qint64(filter.company)),
                             QStringLiteral("--from"),
                             filter.firstDay.toString(QStringLiteral("dd/MM/yyyy")),
                             QStringLiteral("--to"),
                             filter.lastDay.toString(QStringLiteral("dd/MM/yyyy"))};
    if (dataSet.mode == yield::YieldMode::Single)
        arguments << QStringLiteral("--mode") << QStringLiteral("single")
                  << QStringLiteral("--process") << QString::number(qint64(filter.process));
    else
        arguments << QStringLiteral("--mode") << QStringLiteral("grouped")
                  << QStringLiteral("--group") << filter.groupKey;
    if (dataSet.printOption == 1)
        arguments << QStringLiteral("--per-order");
    return arguments;
}

void benchBackend(const QString &backend, const QString &location)
{
    QSqlDatabase database = db::openDatabase(db::DatabaseLocation::parse(location),
                                             PlantConnection);
    db::Connection &connection = db::Connection::create(DataBase);
    connection.attach(database);
    const yield::YieldFilter filter = benchsupport::benchFilter(database);
    say("%s: ", backend);
    std::fprintf(stderr, "company %g, %s to %s, process %g, group %s\n", filter.company,
                 qPrintable(filter.firstDay.toString(Qt::ISODate)),
                 qPrintable(filter.lastDay.toString(Qt::ISODate)), filter.process,
                 qPrintable(filter.groupKey));
    {
        db::Query baseline(DataBase);
        baseline.setSql(Baseline);
        baseline.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(filter.company);
        baseline.paramByName(QStringLiteral("data_inicial")).setAsDate(filter.firstDay);
        baseline.paramByName(QStringLiteral("data_final")).setAsDate(filter.lastDay);
        std::vector<db::Query *> queries;
        std::vector<std::unique_ptr<db::Query>> owned;
        for (const DataSet &dataSet : DataSets) {
            yield::YieldFilter runFilter = filter;
            runFilter.printOption = dataSet.printOption;
            owned.push_back(std::make_unique<db::Query>(DataBase));
            yield::prepareDataSet(*owned.back(), dataSet.mode, runFilter);
        }
        // Interleaved rounds, so that a busy moment of the machine spreads over all of them.
        std::vector<Timing> baselineTimes;
        std::vector<std::vector<Timing>> times(owned.size());
        int rows = 0;
        timeOpen(baseline, &rows);
        for (auto &query : owned)
            timeOpen(*query, &rows);
        for (int round = 0; round < QueryRuns; ++round) {
            baselineTimes.push_back(timeOpen(baseline, &rows));
            for (size_t i = 0; i < owned.size(); ++i) {
                times[i].push_back(timeOpen(*owned[i], &rows));
                if (round == 0)
                    std::fprintf(stderr, "%s: %d rows\n", DataSets[i].name, rows);
            }
        }
        const auto medianOf = [](const std::vector<Timing> &timings, double Timing::*part) {
            std::vector<double> values;
            for (const Timing &timing : timings)
                values.push_back(timing.*part);
            return benchsupport::median(values);
        };
        // On a busy machine the wall time mostly measures the wait for a core; on the embedded
        // server the whole work runs on this thread, so its processor time is given as well.
        const bool embedded = backend == QLatin1StringView("sqlite");
        const double base = medianOf(baselineTimes, &Timing::wall);
        const double baseCpu = medianOf(baselineTimes, &Timing::cpu);
        bench(backend + QStringLiteral("_baseline_ms"), base, "ms");
        if (embedded)
            bench(backend + QStringLiteral("_baseline_cpu_ms"), baseCpu, "ms");
        for (size_t i = 0; i < owned.size(); ++i) {
            const double value = medianOf(times[i], &Timing::wall);
            const QString name = backend + QLatin1Char('_') + QLatin1StringView(DataSets[i].name);
            bench(name + QStringLiteral("_ms"), value, "ms");
            bench(name + QStringLiteral("_ratio"), value / base, "x");
            if (embedded) {
                const double cpu = medianOf(times[i], &Timing::cpu);
                bench(name + QStringLiteral("_cpu_ms"), cpu, "ms");
                bench(name + QStringLiteral("_cpu_ratio"), cpu / baseCpu, "x");
            }
        }
    }
    connection.detach();
    db::Connection::remove(DataBase);
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(PlantConnection);

    for (const DataSet &dataSet : DataSets) {
        const QStringList arguments = commandArguments(location, dataSet, filter);
        std::vector<double> times;
        long peak = 0;
        for (int run = 0; run < CommandRuns; ++run) {
            const benchsupport::CommandRun measured = benchsupport::runCommand(arguments);
            times.push_back(measured.wallMs);
            peak = std::max(peak, measured.peakRssKib);
        }
        const QString name = backend + QStringLiteral("_cli_") + QLatin1StringView(dataSet.name);
        bench(name + QStringLiteral("_ms"), benchsupport::median(times), "ms");
        bench(name + QStringLiteral("_peak_rss"), double(peak), "KiB");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the demo plant draws the company logos
    try {
        benchBackend(QStringLiteral("sqlite"), benchsupport::cachedEmbeddedDemoPlant(Scale));
        const QString cluster = qEnvironmentVariable("PCP050_TEST_PG_URI");
        if (cluster.isEmpty())
            say("PCP050_TEST_PG_URI is not set: PostgreSQL left out (./run bench sets it)\n");
        else
            benchBackend(QStringLiteral("postgres"), serverPlant(cluster));
    } catch (const std::exception &e) {
        say("bench_datasets: %s\n", QString::fromLocal8Bit(e.what()));
        return 1;
    }
    return 0;
}
