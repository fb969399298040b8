#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "reports/yield/YieldDataSets.h"

namespace benchsupport {

// The filter of the runs: the company with the most production tables, the whole period, the
// process with the most items on its industrialised lines, and the group key that has more than
// one member on the most of its lines.
yield::YieldFilter benchFilter(QSqlDatabase &database);

// What one run of the command cost.
struct CommandRun
{
    double wallMs = 0;
    double cpuMs = 0; // user and system time: steadier than wall time on a shared machine
    long peakRssKib = 0;
};

// Runs `pcp050 <arguments>` with its standard output into `outputFile` (thrown away when empty)
// and its standard error into `errorFile` when given. Throws when it fails.
CommandRun runCommand(const QStringList &arguments, const QString &errorFile = {},
                      const QString &outputFile = {});

// The lines of a text file: the rows of a data set's CSV and its header line.
long long lineCount(const QString &path);

} // namespace benchsupport
