#pragma once

#include "cli/CommandLine.h"
#include "reports/yield/YieldDataSets.h"

namespace cli {

// The arguments of `pcp050 dataset` and `pcp050 report`, declared and read in one place so that
// both read a filter the same way.
struct YieldArguments
{
    QString database; // --db DIR|URI
    QString output;   // --xlsx FILE (dataset; null when absent) or --pdf FILE
    // --chart: with dataset (and --xlsx) the "Resumo" sheet of the losses, with report the
    // loss chart after the summary and the out-of-tolerance marks
    bool chart = false;
    yield::YieldMode mode = yield::YieldMode::Single;
    yield::YieldFilter filter;
};

void declareDatasetOptions(CommandLine &line);
void declareReportOptions(CommandLine &line);

// `dataset` needs --mode; `report` takes grouped when --group is given without --process.
YieldArguments readDatasetArguments(const CommandLine &line);
YieldArguments readReportArguments(const CommandLine &line);

inline constexpr const char *YieldFilterUsage
    = "--company N [--line N] [--shift N]\n      [--product N] [--process N] [--group KEY]"
      " --from dd/mm/yyyy --to dd/mm/yyyy\n      [--period programming|closing] [--per-order]";

} // namespace cli
