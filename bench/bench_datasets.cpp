// The two yield data sets on the scale-10 demo plant (about a million boning weighings and as
// many entry lots) over its whole period, on the embedded server and on PostgreSQL.
//
// For each data set (single process accumulated and per order, grouped process accumulated and
// per order) it prints the median wall time of opening it in this process and that time as a
// ratio to the irreducible work of the same run: one query that only sums the weighings and
// lots the data set reads, with the same company, period, line and process or group filters.
// A data set may cost at most twice that scan on the embedded server, three times on PostgreSQL.
// Then, for the same data sets, the median wall time and the peak memory (maximum resident set)
// of `pcp050 dataset` writing the CSV.
//
//   BENCH <backend>_baseline_<single|grouped>_ms <median> ms
//   BENCH <backend>_<data set>_ms <median> ms
//   BENCH <backend>_<data set>_ratio <median / baseline median of its mode> x
//   BENCH sqlite_baseline_<mode>_cpu_ms, sqlite_<data set>_cpu_ms, _cpu_ratio: the same in
//         processor time of this thread
//   BENCH <backend>_cli_<data set>_ms <median> ms
//   BENCH <backend>_cli_<data set>_peak_rss <kilobytes> KiB
//   BENCH <backend>_index_<name>_bytes, <backend>_index_added_bytes: what the indexes the data
//         sets read their weighings and lots through (and the scans do not) take on the disk
//   BENCH <backend>_<data set>_bytes_per_row <bytes> B: the heap an opened data set keeps, per
//         row
//
// Every opening and every command's CSV is counted against the rows the plant gives, and the
// scans must find weighings and lots: an empty result would read as a fast one.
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
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/Query.h"
#include "reports/yield/YieldDataSets.h"
#include "session/DemoPlant.h"
#include "session/PlantDatabase.h"
#include "support/BenchFigures.h"
#include "support/BenchPlant.h"
#include "support/BenchYield.h"

namespace {

constexpr int Scale = 10;
constexpr int QueryRuns = 5;
constexpr int CommandRuns = 3;
const QString DataBase = QStringLiteral("Data_Base");
const QString PlantConnection = QStringLiteral("bench-datasets");

// The irreducible work of each mode: every weighing and every lot the data set reads, read once
// through the production table and the line they belong to, with the data set's filters, and
// summed. On a line without production steps the single-process data set takes every process.
const QString SingleBaseline = QStringLiteral(
    "SELECT (SELECT SUM(pd.peso)\n"
    "          FROM velto_pcp.tabela_pcp tp\n"
    "          JOIN velto_pcp.linha_producao lp ON lp.id_linha_producao = tp.id_linha_producao\n"
    "          JOIN velto_pcp.ordem_producao op ON op.id_tabela_pcp = tp.id_tabela_pcp\n"
    "          JOIN velto_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao\n"
    "         WHERE tp.codigo_empresa = CAST(:codigo_empresa AS BIGINT)\n"
    "           AND tp.data_programacao BETWEEN :data_inicial AND :data_final\n"
    "           AND lp.tipo_processo = 'I'\n"
    "           AND (CAST(:id_linha_producao AS BIGINT) = 0\n"
    "                OR lp.id_linha_producao = CAST(:id_linha_producao AS BIGINT))\n"
    "           AND (lp.possui_etapas_producao = 0\n"
    "                OR op.id_processo = CAST(:id_processo AS BIGINT))) AS pesagens,\n"
    "       (SELECT SUM(le.peso)\n"
    "          FROM velto_pcp.tabela_pcp tp\n"
    "          JOIN velto_pcp.item_tabela_pcp itp ON itp.id_tabela_pcp = tp.id_tabela_pcp\n"
    "          JOIN velto_pcp.lote_entrada le ON le.id_item_tabela_pcp = itp.id_item_tabela_pcp\n"
    "                                        AND le.sequencial_produto = itp.sequencial_produto\n"
    "          JOIN velto_pcp.linha_producao lp ON lp.id_linha_producao = le.id_linha_producao\n"
    "         WHERE tp.codigo_empresa = CAST(:codigo_empresa AS BIGINT)\n"
    "           AND tp.data_programacao BETWEEN :data_inicial AND :data_final\n"
    "           AND lp.tipo_processo = 'I'\n"
    "           AND (CAST(:id_linha_producao AS BIGINT) = 0\n"
    "                OR lp.id_linha_producao = CAST(:id_linha_producao AS BIGINT))\n"
    "           AND (lp.possui_etapas_producao = 0\n"
    "                OR itp.id_processo = CAST(:id_processo AS BIGINT))) AS lotes");

// The grouped data set reads the weighings and lots of the group's processes on each line: the
// weighings of the orders and the lots of the items with a process of the group on the line of
// their production table.
const QString GroupedBaseline = QStringLiteral(
    "SELECT (SELECT SUM(pd.peso)\n"
    "          FROM velto_pcp.tabela_pcp tp\n"
    "          JOIN velto_pcp.linha_producao lp ON lp.id_linha_producao = tp.id_linha_producao\n"
    "          JOIN velto_pcp.linha_producao_processo lpp\n"
    "            ON lpp.id_linha_producao = tp.id_linha_producao AND lpp.agrupar = :agrupar\n"
    "          JOIN velto_pcp.ordem_producao op ON op.id_tabela_pcp = tp.id_tabela_pcp\n"
    "                                          AND op.id_processo = lpp.id_processo\n"
    "          JOIN velto_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao\n"
    "         WHERE tp.codigo_empresa = CAST(:codigo_empresa AS BIGINT)\n"
    "           AND tp.data_programacao BETWEEN :data_inicial AND :data_final\n"
    "           AND lp.tipo_processo = 'I'\n"
    "           AND (CAST(:id_linha_producao AS BIGINT) = 0\n"
    "                OR lp.id_linha_producao = CAST(:id_linha_producao AS BIGINT))) AS pesagens,\n"
    "       (SELECT SUM(le.peso)\n"
    "          FROM velto_pcp.tabela_pcp tp\n"
    "          JOIN velto_pcp.item_tabela_pcp itp ON itp.id_tabela_pcp = tp.id_tabela_pcp\n"
    "          JOIN velto_pcp.lote_entrada le ON le.id_item_tabela_pcp = itp.id_item_tabela_pcp\n"
    "          JOIN velto_pcp.linha_producao lp ON lp.id_linha_producao = le.id_linha_producao\n"
    "         WHERE tp.codigo_empresa = CAST(:codigo_empresa AS BIGINT)\n"
    "           AND tp.data_programacao BETWEEN :data_inicial AND :data_final\n"
    "           AND lp.tipo_processo = 'I'\n"
    "           AND (CAST(:id_linha_producao AS BIGINT) = 0\n"
    "                OR lp.id_linha_producao = CAST(:id_linha_producao AS BIGINT))\n"
    "           AND EXISTS (SELECT 1 FROM velto_pcp.linha_producao_processo lpp\n"
    "                        WHERE lpp.id_linha_producao = tp.id_linha_producao\n"
    "                          AND lpp.id_processo = itp.id_processo\n"
    "                          AND lpp.agrupar = :agrupar)) AS lotes");

// The indexes that the data sets read their weighings and lots through and the scans do not:
// what the data sets' speed costs on the disk.
struct PlantIndex
{
    const char *schema;
    const char *name;
};
const PlantIndex YieldIndexes[] = {
    {"velto_pec", "pesagem_desossa_ordem_produto"},
    {"velto_pcp", "lote_entrada_item_linha"},
};

// What a data set may cost against the scan of its mode: twice on the embedded server, whose
// sums take the weighings and lots in the order they are read; three times on PostgreSQL.
constexpr benchsupport::Target EmbeddedRatioTarget = benchsupport::atMost(2);
constexpr benchsupport::Target ServerRatioTarget = benchsupport::atMost(3);
// What a row of a data set may keep on the heap once opened: a year per order is tens of
// thousands of rows held while the report is laid out.
constexpr benchsupport::Target BytesPerRowTarget = benchsupport::atMost(300);
constexpr int ManyRows = 1000;

struct DataSet
{
    const char *name;
    yield::YieldMode mode;
    int printOption;
    int rows; // what the demo plant gives for the runs' filter
};

const DataSet DataSets[] = {
    {"single_accumulated", yield::YieldMode::Single, 0, 209},
    {"single_per_order", yield::YieldMode::Single, 1, 10562},
    {"grouped_accumulated", yield::YieldMode::Grouped, 0, 4},
    {"grouped_per_order", yield::YieldMode::Grouped, 1, 1391},
};

void say(const char *format, const QString &text = {})
{
    std::fprintf(stderr, format, qPrintable(text));
    std::fflush(stderr);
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

qint64 heapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return qint64(heap.uordblks + heap.hblkhd);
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

// Opens and closes `query`; `check` looks at what it read before it is closed.
Timing timeOpen(db::Query &query, const std::function<void(const db::Query &)> &check)
{
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    query.open();
    Timing timing;
    timing.wall = timer.nsecsElapsed() / 1e6;
    timing.cpu = threadCpuMs() - cpuStart;
    check(query);
    query.close();
    return timing;
}

// Both sums of a scan: a scan that found nothing measured nothing.
void checkScan(const db::Query &query, const QString &name)
{
    for (int column = 0; column < 2; ++column) {
        if (query.recordCount() != 1 || !(query.valueAt(0, column).toDouble() > 0))
            throw std::runtime_error(name.toStdString() + " found no weighings or no lots");
    }
}

// The bytes of an index: the pages the embedded server gives it, or its relation's size on
// PostgreSQL. A plant without it has not been brought up to date: that measures nothing.
double indexBytes(QSqlDatabase &database, const PlantIndex &index)
{
    QSqlQuery query(database);
    const QString schema = QLatin1StringView(index.schema);
    const QString name = QLatin1StringView(index.name);
    if (database.driverName() == QLatin1StringView("QSQLITE")) {
        query.prepare(
            QStringLiteral("SELECT SUM(pgsize) FROM dbstat('%1') WHERE name = ?").arg(schema));
        query.addBindValue(name);
    } else {
        query.prepare(QStringLiteral("SELECT pg_relation_size(to_regclass(?))"));
        query.addBindValue(QString(schema + QLatin1Char('.') + name));
    }
    if (!query.exec() || !query.next())
        throw std::runtime_error(qPrintable(query.lastError().text()));
    if (!(query.value(0).toDouble() > 0))
        throw std::runtime_error(name.toStdString() + " is missing from the plant");
    return query.value(0).toDouble();
}

void bindFilter(db::Query &query, const yield::YieldFilter &filter, yield::YieldMode mode)
{
    query.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(filter.company);
    query.paramByName(QStringLiteral("data_inicial")).setAsDate(filter.firstDay);
    query.paramByName(QStringLiteral("data_final")).setAsDate(filter.lastDay);
    query.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(filter.line);
    if (mode == yield::YieldMode::Single)
        query.paramByName(QStringLiteral("id_processo")).setAsFloat(filter.process);
    else
        query.paramByName(QStringLiteral("agrupar")).setAsString(filter.groupKey);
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
    double added = 0;
    for (const PlantIndex &index : YieldIndexes) {
        const double bytes = indexBytes(database, index);
        benchsupport::figure(backend + QStringLiteral("_index_") + QLatin1StringView(index.name)
                                 + QStringLiteral("_bytes"),
                             bytes, "bytes", 0);
        added += bytes;
    }
    benchsupport::figure(backend + QStringLiteral("_index_added_bytes"), added, "bytes", 0);
    say("%s: ", backend);
    std::fprintf(stderr, "company %g, %s to %s, process %g, group %s\n", filter.company,
                 qPrintable(filter.firstDay.toString(Qt::ISODate)),
                 qPrintable(filter.lastDay.toString(Qt::ISODate)), filter.process,
                 qPrintable(filter.groupKey));
    {
        // One scan per mode, with that mode's filters.
        struct Baseline
        {
            yield::YieldMode mode;
            QString name;
            std::unique_ptr<db::Query> query;
            std::vector<Timing> times;
        };
        Baseline baselines[] = {
            {yield::YieldMode::Single,
             backend + QStringLiteral("_baseline_single"),
             std::make_unique<db::Query>(DataBase),
             {}},
            {yield::YieldMode::Grouped,
             backend + QStringLiteral("_baseline_grouped"),
             std::make_unique<db::Query>(DataBase),
             {}},
        };
        for (Baseline &baseline : baselines) {
            baseline.query->setSql(baseline.mode == yield::YieldMode::Single ? SingleBaseline
                                                                             : GroupedBaseline);
            bindFilter(*baseline.query, filter, baseline.mode);
        }
        const auto baselineOf = [&baselines](yield::YieldMode mode) -> Baseline & {
            return baselines[mode == yield::YieldMode::Single ? 0 : 1];
        };
        std::vector<std::unique_ptr<db::Query>> owned;
        for (const DataSet &dataSet : DataSets) {
            yield::YieldFilter runFilter = filter;
            runFilter.printOption = dataSet.printOption;
            owned.push_back(std::make_unique<db::Query>(DataBase));
            yield::prepareDataSet(*owned.back(), dataSet.mode, runFilter);
        }
        const auto timeBaseline = [](Baseline &baseline) {
            return timeOpen(*baseline.query, [&baseline](const db::Query &query) {
                checkScan(query, baseline.name);
            });
        };
        const auto timeDataSet = [&backend, &owned](size_t i) {
            const DataSet &dataSet = DataSets[i];
            return timeOpen(*owned[i], [&](const db::Query &query) {
                benchsupport::expectCount(backend + QLatin1Char(' ')
                                              + QLatin1StringView(dataSet.name)
                                              + QStringLiteral(" rows"),
                                          query.recordCount(), dataSet.rows);
            });
        };
        // Interleaved rounds, so that a busy moment of the machine spreads over all of them.
        std::vector<std::vector<Timing>> times(owned.size());
        for (Baseline &baseline : baselines)
            timeBaseline(baseline);
        for (size_t i = 0; i < owned.size(); ++i)
            timeDataSet(i);
        for (int round = 0; round < QueryRuns; ++round) {
            for (Baseline &baseline : baselines)
                baseline.times.push_back(timeBaseline(baseline));
            for (size_t i = 0; i < owned.size(); ++i)
                times[i].push_back(timeDataSet(i));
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
        for (const Baseline &baseline : baselines) {
            benchsupport::figure(baseline.name + QStringLiteral("_ms"),
                                 medianOf(baseline.times, &Timing::wall), "ms");
            if (embedded)
                benchsupport::figure(baseline.name + QStringLiteral("_cpu_ms"),
                                     medianOf(baseline.times, &Timing::cpu), "ms");
        }
        for (size_t i = 0; i < owned.size(); ++i) {
            const Baseline &baseline = baselineOf(DataSets[i].mode);
            const double value = medianOf(times[i], &Timing::wall);
            const QString name = backend + QLatin1Char('_') + QLatin1StringView(DataSets[i].name);
            benchsupport::figure(name + QStringLiteral("_ms"), value, "ms");
            benchsupport::figure(name + QStringLiteral("_ratio"),
                                 value / medianOf(baseline.times, &Timing::wall), "x",
                                 embedded ? EmbeddedRatioTarget : ServerRatioTarget);
            if (embedded) {
                const double cpu = medianOf(times[i], &Timing::cpu);
                benchsupport::figure(name + QStringLiteral("_cpu_ms"), cpu, "ms");
                benchsupport::figure(name + QStringLiteral("_cpu_ratio"),
                                     cpu / medianOf(baseline.times, &Timing::cpu), "x",
                                     EmbeddedRatioTarget);
            }
        }
        // What its rows cost held, opened: the heap the query keeps, per row. Only a data set
        // of many rows is held to the target: the few rows of an accumulated run carry the
        // columns' fixed cost and their texts, each used once.
        for (size_t i = 0; i < owned.size(); ++i) {
            const qint64 before = heapInUse();
            owned[i]->open();
            const double held = double(heapInUse() - before) / std::max(1, owned[i]->recordCount());
            owned[i]->close();
            const QString name = backend + QLatin1Char('_') + QLatin1StringView(DataSets[i].name)
                                 + QStringLiteral("_bytes_per_row");
            if (DataSets[i].rows >= ManyRows)
                benchsupport::figure(name, held, "B", BytesPerRowTarget, 0);
            else
                benchsupport::figure(name, held, "B", 0);
        }
    }
    connection.detach();
    db::Connection::remove(DataBase);
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(PlantConnection);

    QTemporaryDir work;
    const QString csv = work.filePath(QStringLiteral("dataset.csv"));
    for (const DataSet &dataSet : DataSets) {
        const QStringList arguments = commandArguments(location, dataSet, filter);
        const QString name = backend + QStringLiteral("_cli_") + QLatin1StringView(dataSet.name);
        std::vector<double> times;
        long peak = 0;
        for (int run = 0; run < CommandRuns; ++run) {
            const benchsupport::CommandRun measured = benchsupport::runCommand(arguments, {}, csv);
            // The header line and one line per row.
            benchsupport::expectCount(name + QStringLiteral(" rows"),
                                      benchsupport::lineCount(csv) - 1, dataSet.rows);
            times.push_back(measured.wallMs);
            peak = std::max(peak, measured.peakRssKib);
        }
        benchsupport::figure(name + QStringLiteral("_ms"), benchsupport::median(times), "ms");
        benchsupport::figure(name + QStringLiteral("_peak_rss"), double(peak), "KiB", 0);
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
