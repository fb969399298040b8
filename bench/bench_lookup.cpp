// The product pick list of the yield screen over a large catalogue: how long one "contains"
// search takes from the Enter in the search box to the refilled grid.
//
// Prints "BENCH lookup_search_100k_sqlite <ms> ms" (the median wall time of several searches)
// and "BENCH lookup_open_100k_sqlite <ms> ms" (the first, unfiltered listing),
// and the same on PostgreSQL when PCP050_TEST_PG_URI names a throwaway cluster. On a busy
// machine the wall time mostly measures the wait for a core, so the time this thread spent on
// the processor is printed as well ("..._cpu"; on PostgreSQL it leaves out the server's share).
//
// The multi-select pick list of the report filters over the same catalogue, with its active
// filter and check-box column: "BENCH lookup_report_search_100k_<server>" (a "contains" search
// from the Enter in the search box), and "..._select_all_..." and "..._invert_..." (the two tick
// buttons over every active product listed).
//
// Each of them is to take under 100 ms. The rows found and the boxes ticked are counted against
// what the catalogue gives: a search that found nothing would read as a fast one.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLocation.h"
#include "session/PlantDatabase.h"
#include "support/BenchFigures.h"

namespace {

constexpr int ProductCount = 100000;
constexpr int Searches = 7;
// Of the catalogue below: the bovine products (16,669) less the blocked ones among them, and
// every product less the one in twenty that is blocked.
constexpr int ActiveBovine = 15003;
constexpr int ActiveProducts = 95000;
constexpr benchsupport::Target TimeTarget = benchsupport::below(100);

const QString ProductList = QStringLiteral(
    "SELECT PR.CODIGO_PRODUTO, PR.DESCRICAO FROM VELTO_VEN.PRODUTO PR, VELTO_MAT.MATERIAL M "
    "WHERE PR.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND M.SITUACAO <> 'B' ORDER BY PR.DESCRICAO");

const QString ReportList = QStringLiteral(
    "SELECT 0 AS SEL, PR.CODIGO_PRODUTO, PR.DESCRICAO, "
    "CASE WHEN M.SITUACAO = 'B' THEN 0 ELSE 1 END AS ATIVO "
    "FROM VELTO_VEN.PRODUTO PR, VELTO_MAT.MATERIAL M "
    "WHERE PR.CODIGO_MATERIAL = M.CODIGO_MATERIAL ORDER BY PR.DESCRICAO");

void exec(QSqlQuery &query, const QString &statement)
{
    if (!query.exec(statement))
        throw std::runtime_error(query.lastError().text().toStdString());
}

// A catalogue of cuts, animals and packings; about one product in six is bovine.
void fill(QSqlDatabase &database)
{
    static const char *const cuts[] = {"Picanha",    "Costela", "Alcatra", "Linguiça", "Fígado",
                                       "Coxão mole", "Acém",    "Cupim",   "Lombo",    "Pernil"};
    static const char *const animals[] = {"bovina", "suína",   "de frango",
                                          "ovina",  "caprina", "de peru"};
    static const char *const packings[] = {"resfriada", "congelada", "temperada", "defumada",
                                           "moída",     "em cubos",  "a vácuo"};
    QSqlQuery query(database);
    database.transaction();
    exec(query, QStringLiteral("INSERT INTO velto_mat.material (codigo_material, situacao) "
                               "VALUES (1, 'A'), (2, 'B')"));
    if (!query.prepare(QStringLiteral(
            "INSERT INTO velto_ven.produto (sequencial_produto, codigo_produto, descricao, "
            "codigo_unidade_medida, codigo_material) VALUES (?, ?, ?, 'KG', ?)")))
        throw std::runtime_error(query.lastError().text().toStdString());
    for (int i = 1; i <= ProductCount; ++i) {
        const QString description = QStringLiteral("%1 %2 %3 %4")
                                        .arg(QString::fromUtf8(cuts[i % 10]),
                                             QString::fromUtf8(animals[(i / 10) % 6]),
                                             QString::fromUtf8(packings[(i / 60) % 7]))
                                        .arg(i);
        query.addBindValue(i);
        query.addBindValue(100000 + i);
        query.addBindValue(description);
        query.addBindValue(i % 20 == 0 ? 2 : 1);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
    }
    database.commit();
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Timing
{
    double openWallMs = 0;
    double wallMs = 0;
    double cpuMs = 0;
    int rows = 0;
};

// Opens the pick list and runs the search `Searches` times; the medians in ms.
Timing measure(TF_PesquisaGlobal5 &dialog)
{
    std::vector<double> times;
    std::vector<double> cpuTimes;
    Timing timing;
    bool opened = false;
    QElapsedTimer opening;
    QTimer::singleShot(0, &dialog, [&] {
        opened = true;
        timing.openWallMs = opening.nsecsElapsed() / 1e6;
        auto *box = dialog.findChild<QLineEdit *>(QStringLiteral("Word_Search"));
        box->setText(QStringLiteral("bov"));
        for (int run = 0; run < Searches; ++run) {
            QElapsedTimer timer;
            const double cpuStart = threadCpuMs();
            timer.start();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
            times.push_back(timer.nsecsElapsed() / 1e6);
            cpuTimes.push_back(threadCpuMs() - cpuStart);
        }
        timing.rows
            = dialog.findChild<QTableView *>(QStringLiteral("DBGrid1"))->model()->rowCount();
        dialog.reject();
    });
    opening.start();
    dialog.Open(ProductList, 1, 2, 3, pgWordSearch, {});
    if (!opened)
        throw std::runtime_error("the word-search pick list did not open");
    timing.wallMs = benchsupport::median(times);
    timing.cpuMs = benchsupport::median(cpuTimes);
    return timing;
}

// The median of `runs` calls of `action`, wall and processor time in ms.
template<typename Action>
std::pair<double, double> medianOf(int runs, Action action)
{
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        action();
        times.push_back(timer.nsecsElapsed() / 1e6);
        cpuTimes.push_back(threadCpuMs() - cpuStart);
    }
    return {benchsupport::median(times), benchsupport::median(cpuTimes)};
}

struct ReportTiming
{
    std::pair<double, double> search;
    std::pair<double, double> selectAll;
    std::pair<double, double> invert;
    int found = 0;
    int rows = 0;
    int tickedAfterSelectAll = 0;
    int tickedAfterInvert = 0;
};

ReportTiming measureReport(TF_PesquisaGlobal5Report &dialog)
{
    ReportTiming timing;
    bool opened = false;
    QTimer::singleShot(0, &dialog, [&] {
        opened = true;
        auto *box = dialog.findChild<QLineEdit *>(QStringLiteral("Word_Search"));
        auto *grid = dialog.findChild<QTableView *>(QStringLiteral("cxGrid1"));
        box->setText(QStringLiteral("bov"));
        timing.search = medianOf(Searches, [&] {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
        });
        timing.found = grid->model()->rowCount();
        // Every active product, for the tick buttons.
        box->clear();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        timing.rows = grid->model()->rowCount();
        auto *selectAll = dialog.findChild<QToolButton *>(QStringLiteral("b_SelecionarTodos"));
        auto *invert = dialog.findChild<QToolButton *>(QStringLiteral("b_InverterSelecao"));
        const auto ticked = [grid] {
            int count = 0;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                count += grid->model()->index(row, 0).data(Qt::CheckStateRole) == Qt::Checked;
            return count;
        };
        timing.selectAll = medianOf(Searches, [&] { selectAll->click(); });
        timing.tickedAfterSelectAll = ticked();
        // An odd number of inversions: nothing ticked at the end.
        timing.invert = medianOf(Searches, [&] { invert->click(); });
        timing.tickedAfterInvert = ticked();
        dialog.reject();
    });
    dialog.parametrosPesquisa.Sql = ReportList;
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialog.Open();
    if (!opened)
        throw std::runtime_error("the multi-select pick list did not open");
    return timing;
}

void printReport(const QString &server, const ReportTiming &timing)
{
    benchsupport::expectCount(QStringLiteral("multi-select search: products found"), timing.found,
                              ActiveBovine);
    benchsupport::expectCount(QStringLiteral("multi-select: active products listed"), timing.rows,
                              ActiveProducts);
    benchsupport::expectCount(QStringLiteral("multi-select: ticked by select all"),
                              timing.tickedAfterSelectAll, ActiveProducts);
    // An odd number of inversions of every box ticked.
    benchsupport::expectCount(QStringLiteral("multi-select: ticked after the inversions"),
                              timing.tickedAfterInvert, 0);
    const std::pair<const char *, std::pair<double, double>> figures[]
        = {{"search", timing.search}, {"select_all", timing.selectAll}, {"invert", timing.invert}};
    for (const auto &[what, times] : figures) {
        const QString name = QStringLiteral("lookup_report_%1_100k_%2")
                                 .arg(QLatin1StringView(what), server);
        benchsupport::figure(name, times.first, "ms", TimeTarget, 2);
        benchsupport::figure(name + QStringLiteral("_cpu"), times.second, "ms", TimeTarget, 2);
    }
}

void run(const QString &name, const db::DatabaseLocation &location)
{
    QSqlDatabase host = plant::initialize(location, QStringLiteral("bench-lookup-host"));
    fill(host);
    db::Connection &connection = db::Connection::create(QStringLiteral("Data_Base"));
    connection.attach(host);
    {
        TF_PesquisaGlobal5 dialog;
        const Timing timing = measure(dialog);
        benchsupport::expectCount(QStringLiteral("word search: products found"), timing.rows,
                                  ActiveBovine);
        benchsupport::figure(name, timing.wallMs, "ms", TimeTarget, 1);
        benchsupport::figure(name + QStringLiteral("_cpu"), timing.cpuMs, "ms", TimeTarget, 1);
        // The first listing, every product unfiltered, until the dialog is up.
        QString openName = name;
        openName.replace(QLatin1StringView("_search_"), QLatin1StringView("_open_"));
        benchsupport::figure(openName, timing.openWallMs, "ms", 1);
    }
    {
        TF_PesquisaGlobal5Report dialog;
        printReport(name.section(QLatin1Char('_'), -1), measureReport(dialog));
    }
    db::Connection::remove(QStringLiteral("Data_Base"));
    host.close();
    host = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-lookup-host"));
}

void adminExec(const db::DatabaseLocation &location, const QString &statement)
{
    {
        QSqlDatabase admin = db::openDatabase(location, QStringLiteral("bench-lookup-admin"));
        QSqlQuery query(admin);
        exec(query, statement);
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-lookup-admin"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    try {
        QTemporaryDir folder;
        db::DatabaseLocation embedded = db::DatabaseLocation::parse(folder.path());
        run(QStringLiteral("lookup_search_100k_sqlite"), embedded);

        const QString uri = qEnvironmentVariable("PCP050_TEST_PG_URI");
        if (!uri.isEmpty()) {
            const db::DatabaseLocation admin = db::DatabaseLocation::parse(uri);
            const QString name = QStringLiteral("bench_lookup_%1").arg(app.applicationPid());
            adminExec(admin, QStringLiteral("CREATE DATABASE %1").arg(name));
            db::DatabaseLocation server = admin;
            server.databaseName = name;
            run(QStringLiteral("lookup_search_100k_postgres"), server);
            adminExec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_lookup: %s\n", error.what());
        return 1;
    }
    return 0;
}
