#pragma once

#include <QSqlDatabase>
#include <QString>

namespace benchsupport {

// Fills an initialised plant with the demo data of `scale`, with its progress on standard error.
void fillDemoPlant(QSqlDatabase &database, int scale);

// The folder of the embedded demo plant of `scale`, built on first use into PCP050_BENCH_CACHE
// (default: bench-cache beside the build's bin folder) and kept there for later runs, so every
// benchmark reads the same plant and only the first one pays for building it. A plant kept by an
// earlier version is brought up to date as `db init` brings any existing plant.
QString cachedEmbeddedDemoPlant(int scale);

} // namespace benchsupport
