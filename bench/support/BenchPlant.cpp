/*
 * Provides the demo plant the benchmarks read, filled with demo data at a given scale and kept in
 * a cache folder named after that scale. A folder that already holds the database file is
 * initialised again and returned. Otherwise the plant is built in a sibling folder ending in
 * ".building" and renamed into place only once it is filled. A run broken off midway therefore
 * leaves no half-filled folder under the cached name.
 */
#include "support/BenchPlant.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

#include "platform/db/DatabaseLocation.h"
#include "session/DemoPlant.h"
#include "session/PlantDatabase.h"

namespace benchsupport {

void fillDemoPlant(QSqlDatabase &database, int scale)
{
    plant::DemoOptions options;
    options.scale = scale;
    // Starting ten below zero lets the first report, 0%, print. After that a percentage prints
    // only once it is at least ten past the last one printed: reports 0, 7, 12, 25 print 0, 12,
    // 25.
    int shown = -10;
    plant::fillDemoPlant(database, options, [&shown](int percent) {
        if (percent >= shown + 10) {
            shown = percent;
            std::fprintf(stderr, " %d%%", percent);
        }
    });
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

QString cachedEmbeddedDemoPlant(int scale)
{
    const QString cache = qEnvironmentVariable("PCP050_BENCH_CACHE",
                                               QStringLiteral(PCP050_BIN_DIR "/../bench-cache"));
    const QString folder = QDir(cache).absoluteFilePath(QStringLiteral("demo-scale%1").arg(scale));
    const QString connection = QStringLiteral("bench-demo-plant");
    if (QFileInfo::exists(folder + QStringLiteral("/velto.sqlite"))) {
        // A plant cached by an earlier version gets what `db init` now gives an existing
        // plant (its indexes), so that every benchmark measures the plant as it would be.
        plant::initialize(db::DatabaseLocation::parse(folder), connection).close();
        // The handle returned by initialize is destroyed at the end of the previous statement. No
        // QSqlDatabase of this connection remains when it is removed, and the name can be added
        // again later.
        QSqlDatabase::removeDatabase(connection);
        return folder;
    }
    const QString building = folder + QStringLiteral(".building");
    // Wipes a building folder left by a build that was broken off.
    QDir(building).removeRecursively();
    QDir().mkpath(building);
    std::fprintf(stderr, "building the embedded scale-%d demo plant in %s:", scale,
                 qPrintable(building));
    {
        QSqlDatabase database = plant::initialize(db::DatabaseLocation::parse(building),
                                                  connection);
        fillDemoPlant(database, scale);
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // Clears anything under the final name so the rename has a free target.
    QDir(folder).removeRecursively();
    if (!QDir().rename(building, folder))
        throw std::runtime_error("cannot move the demo plant into the cache");
    return folder;
}

} // namespace benchsupport
