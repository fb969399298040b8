// How fast `pcp050 db demo` fills a plant: scale 2 (about 200,000 boning weighings and as many
// entry lots) into a fresh embedded folder, and into a fresh PostgreSQL database when
// PCP050_TEST_PG_URI names a throwaway cluster (as ./run bench sets it).
//
//   BENCH demo_fill_<backend>_scale2 <seconds> s
//   BENCH demo_fill_<backend>_weighings_per_s <boning weighings per second> rows/s
//
// The time covers creating the schema and filling it, as the command does. What went in is
// counted against what the seed gives: a fill that stopped short would read as a fast one.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

#include "platform/db/DatabaseLocation.h"
#include "session/DemoPlant.h"
#include "session/PlantDatabase.h"
#include "support/BenchFigures.h"

namespace {

constexpr int Scale = 2;
// What the demo plant of scale 2 and seed 1 holds.
constexpr long long ExpectedWeighings = 208493;
constexpr long long ExpectedLots = 229942;

void adminExec(const db::DatabaseLocation &admin, const QString &statement)
{
    const QString name = QStringLiteral("bench-demo-admin");
    {
        QSqlDatabase database = db::openDatabase(admin, name);
        QSqlQuery query(database);
        if (!query.exec(statement))
            throw std::runtime_error(query.lastError().text().toStdString());
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void run(const QString &backend, const db::DatabaseLocation &location)
{
    const QString name = QStringLiteral("bench-demo");
    QElapsedTimer clock;
    clock.start();
    plant::DemoSummary summary;
    {
        QSqlDatabase database = plant::initialize(location, name);
        summary = plant::fillDemoPlant(database, {Scale, 1});
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    benchsupport::expectCount(backend + QStringLiteral(" boning weighings"),
                              summary.boningWeighings, ExpectedWeighings);
    benchsupport::expectCount(backend + QStringLiteral(" entry lots"), summary.entryLots,
                              ExpectedLots);
    benchsupport::figure(QStringLiteral("demo_fill_%1_scale%2").arg(backend).arg(Scale), seconds,
                         "s");
    benchsupport::figure(QStringLiteral("demo_fill_%1_weighings_per_s").arg(backend),
                         double(summary.boningWeighings) / seconds, "rows/s", 0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir folder;
        run(QStringLiteral("sqlite"), db::DatabaseLocation::parse(folder.path()));

        const QString uri = qEnvironmentVariable("PCP050_TEST_PG_URI");
        if (!uri.isEmpty()) {
            const db::DatabaseLocation admin = db::DatabaseLocation::parse(uri);
            const QString database = QStringLiteral("bench_demo_%1").arg(app.applicationPid());
            adminExec(admin, QStringLiteral("CREATE DATABASE %1").arg(database));
            db::DatabaseLocation server = admin;
            server.databaseName = database;
            try {
                run(QStringLiteral("postgres"), server);
            } catch (...) {
                adminExec(admin,
                          QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
                throw;
            }
            adminExec(admin,
                      QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
