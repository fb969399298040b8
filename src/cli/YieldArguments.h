#pragma once

#include "cli/Command.h"
#include "reports/yield/YieldDataSets.h"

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

inline constexpr const char *YieldFilterUsage =
    "--company N [--line N] [--shift N]\n      [--product N] [--process N] [--group KEY]"
    " --from dd/mm/yyyy --to dd/mm/yyyy\n      [--period programming|closing] [--per-order]";

} // namespace cli
