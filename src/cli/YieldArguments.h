#pragma once

#include "cli/Command.h"
#include "reports/yield/YieldDataSets.h"

namespace db {
class Connection;
}

namespace cli {

// The options `pcp050 dataset` and `pcp050 report` share, so both read a filter the same way.

// --mode single|grouped. Without it: `fallback`, or when `inferFromGroup` is set, grouped
// when --group is given without --process.
yield::YieldMode takeYieldMode(Arguments &arguments, bool inferFromGroup);

// --company N [--line N] [--shift N] [--product N] --process N (single) | --group KEY (grouped)
// --from dd/mm/yyyy --to dd/mm/yyyy [--period programming|closing] [--per-order]
yield::YieldFilter takeYieldFilter(Arguments &arguments, yield::YieldMode mode);

// --db DIR|URI, required.
QString takeDatabase(Arguments &arguments);

// Attaches "Data_Base" to a new connection to `location`, named `connectionName`. The command
// removes it (db::Connection::remove) when it is done, so nothing of it outlives the command.
db::Connection &openDataBase(const QString &location, const QString &connectionName);

inline constexpr const char *YieldFilterUsage =
    "--company N [--line N] [--shift N]\n      [--product N] [--process N] [--group KEY]"
    " --from dd/mm/yyyy --to dd/mm/yyyy\n      [--period programming|closing] [--per-order]";

} // namespace cli
