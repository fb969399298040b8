// The PCP050 filter screen on the scale-10 demo plant: how long the screen takes from being shown
// to having all its lists loaded (companies, lines, single processes, with the session's company
// chosen), and how long the user then waits for a change of company and a switch of mode to
// refill the pickers. The screen is to be ready in under 50 ms.
//
//   BENCH screen_ready_sqlite <median> ms
//   BENCH screen_company_change_sqlite <median> ms
//   BENCH screen_mode_switch_sqlite <median> ms
//
// and the same with _postgres when PCP050_TEST_PG_URI names a cluster holding the demo plant
// that bench_datasets leaves there (database pcp050_bench_datasets); without it PostgreSQL is
// left out. The embedded plant is the cached one of the other benchmarks.

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "lookup/ListPicker.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/RadioGroup.h"
#include "reports/yield/U_RRendimentoIndustrializados.h"
#include "support/BenchFigures.h"
#include "support/BenchPlant.h"

namespace {

constexpr int Scale = 10;
constexpr int Runs = 9;
const QString DataBase = QStringLiteral("Data_Base");
const QString PlantConnection = QStringLiteral("bench-screen");

// What the demo plant lists for the session's company.
struct Lists
{
    int companies;
    int lines;
    int processes;
};
constexpr Lists Expected{2, 6, 11};

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void benchBackend(const QString &backend, const QString &location)
{
    QSqlDatabase database = db::openDatabase(db::DatabaseLocation::parse(location),
                                             PlantConnection);
    QSqlQuery query(database);
    // The session works for the company with the most industrialised lines.
    if (!query.exec(QStringLiteral(
            "SELECT codigo_empresa FROM velto_pcp.linha_producao WHERE tipo_processo = 'I' "
            "GROUP BY codigo_empresa ORDER BY COUNT(*) DESC, codigo_empresa LIMIT 1"))
        || !query.next())
        throw std::runtime_error(qPrintable(query.lastError().text()));
    const double company = query.value(0).toDouble();
    query.finish();
    if (!query.prepare(
            db::Dialect::of(database).procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                                    {QStringLiteral(":empresa")})))
        throw std::runtime_error(qPrintable(query.lastError().text()));
    query.bindValue(QStringLiteral(":empresa"), company);
    if (!query.exec())
        throw std::runtime_error(qPrintable(query.lastError().text()));
    db::Connection &connection = db::Connection::create(DataBase);
    connection.attach(database);

    std::vector<double> ready;
    std::vector<double> companyChange;
    std::vector<double> modeSwitch;
    for (int run = 0; run < Runs; ++run) {
        auto form = std::make_unique<TF_RRendimentoIndustrializados>();
        QElapsedTimer timer;
        timer.start();
        form->show(); // the defaults and every list are loaded before show() returns
        ready.push_back(elapsedMs(timer));
        // The lists of the session's company, counted: a screen that loaded nothing would be
        // ready at once.
        benchsupport::expectCount(backend + QStringLiteral(" companies listed"),
                                  form->Q_Empresa->recordCount(), Expected.companies);
        benchsupport::expectCount(backend + QStringLiteral(" lines listed"),
                                  form->Q_Linha->recordCount(), Expected.lines);
        benchsupport::expectCount(backend + QStringLiteral(" single processes listed"),
                                  form->Q_ProcessoUnico->recordCount(), Expected.processes);

        // Another company and back, as the user picks them.
        const QVariant first = form->cmbEmpresa->key();
        const int other = form->cmbEmpresa->currentIndex() == 0 ? 1 : 0;
        timer.restart();
        form->cmbEmpresa->setKey(form->cmbEmpresa->itemData(other));
        form->cmbEmpresa->setKey(first);
        companyChange.push_back(elapsedMs(timer) / 2);

        timer.restart();
        form->rgProcessoFabricacao->item(1)->click();
        const bool grouped = form->Q_ProcessoAgrupado->isOpen();
        form->rgProcessoFabricacao->item(0)->click();
        modeSwitch.push_back(elapsedMs(timer) / 2);
        if (!grouped || !form->Q_ProcessoUnico->isOpen())
            throw std::runtime_error("the mode switch did not take");
    }
    benchsupport::figure(QStringLiteral("screen_ready_") + backend, benchsupport::median(ready),
                         "ms", benchsupport::below(50));
    benchsupport::figure(QStringLiteral("screen_company_change_") + backend,
                         benchsupport::median(companyChange), "ms");
    benchsupport::figure(QStringLiteral("screen_mode_switch_") + backend,
                         benchsupport::median(modeSwitch), "ms");

    connection.detach();
    db::Connection::remove(DataBase);
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(PlantConnection);
}

// The demo plant that bench_datasets builds on the cluster, when it is there.
QString serverPlant(const QString &clusterUri)
{
    db::DatabaseLocation location = db::DatabaseLocation::parse(clusterUri);
    location.databaseName = QStringLiteral("pcp050_bench_datasets");
    bool present = false;
    {
        QSqlDatabase admin = db::openDatabase(db::DatabaseLocation::parse(clusterUri),
                                              QStringLiteral("bench-screen-admin"));
        QSqlQuery query(admin);
        present = query.exec(QStringLiteral(
                      "SELECT 1 FROM pg_database WHERE datname = 'pcp050_bench_datasets'"))
                  && query.next();
        query.finish();
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-screen-admin"));
    return present ? location.displayText() : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A failure inside a handler must end the benchmark, not pass unnoticed.
    ui::setExceptionHandler([](QObject *, const std::exception &error) {
        std::fprintf(stderr, "bench_screen: %s\n", qPrintable(ui::exceptionText(error)));
        std::exit(1);
    });
    try {
        benchBackend(QStringLiteral("sqlite"), benchsupport::cachedEmbeddedDemoPlant(Scale));
        const QString cluster = qEnvironmentVariable("PCP050_TEST_PG_URI");
        const QString server = cluster.isEmpty() ? QString() : serverPlant(cluster);
        if (server.isEmpty())
            std::fprintf(stderr, "bench_screen: no demo plant on PostgreSQL, left out\n");
        else
            benchBackend(QStringLiteral("postgres"), server);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_screen: %s\n", e.what());
        return 1;
    }
    return 0;
}
