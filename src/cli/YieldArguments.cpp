/*
 * Declares the options shared by `dataset` and `report` and reads them into a YieldArguments.
 * readYieldArguments reads the database and the output first, then checks the chart switch, then
 * picks the mode, and then reads the filter, whose required options depend on that mode. expectEnd
 * comes only after every option has been read. Company, line, shift, product and process are read
 * as integer codes and stored as doubles; an absent optional code becomes 0.
 */
#include "cli/YieldArguments.h"

#include <QDate>

namespace cli {
namespace {

void declareYieldOptions(CommandLine &line)
{
    line.addOption(QStringLiteral("db"), QStringLiteral("DIR|URI"));
    line.addOption(QStringLiteral("mode"), QStringLiteral("single|grouped"));
    for (const char *code : {"company", "line", "shift", "product", "process"})
        line.addOption(QLatin1StringView(code), QStringLiteral("N"));
    line.addOption(QStringLiteral("group"), QStringLiteral("KEY"));
    line.addOption(QStringLiteral("from"), QStringLiteral("dd/mm/yyyy"));
    line.addOption(QStringLiteral("to"), QStringLiteral("dd/mm/yyyy"));
    line.addOption(QStringLiteral("period"), QStringLiteral("programming|closing"));
    line.addSwitch(QStringLiteral("per-order"));
}

QDate day(const CommandLine &line, const QString &name)
{
    // A null date means the option was absent, and neither end of the period has a default.
    const QDate date = line.date(name);
    if (date.isNull())
        throw UsageError(QStringLiteral("--%1 is required").arg(name));
    return date;
}

// The filter carries codes as doubles, as the queries bind them.
double requiredCode(const CommandLine &line, const QString &name)
{
    // The value is fetched only so that requiredValue rejects a missing option; the code itself is
    // then read with a default of 0.
    line.requiredValue(name);
    return double(line.code(name, 0));
}

double optionalCode(const CommandLine &line, const QString &name)
{
    return double(line.code(name, 0));
}

yield::YieldMode readMode(const CommandLine &line, bool inferFromGroup)
{
    const QString modeText = line.value(QStringLiteral("mode"));
    if (modeText.isNull()) {
        if (!inferFromGroup)
            throw UsageError(QStringLiteral("--mode is required"));
        // With --group 7 and no --process the mode is grouped; with --group 7 --process 3 it is
        // single, and single then requires --process.
        return line.isSet(QStringLiteral("group")) && !line.isSet(QStringLiteral("process"))
                   ? yield::YieldMode::Grouped
                   : yield::YieldMode::Single;
    }
    if (modeText == QLatin1StringView("grouped"))
        return yield::YieldMode::Grouped;
    if (modeText == QLatin1StringView("single"))
        return yield::YieldMode::Single;
    throw UsageError(QStringLiteral("--mode must be single or grouped, not \"%1\"").arg(modeText));
}

yield::YieldFilter readFilter(const CommandLine &line, yield::YieldMode mode)
{
    yield::YieldFilter filter;
    // The company is required in both modes because it also selects the session company of the
    // report.
    filter.company = requiredCode(line, QStringLiteral("company"));
    filter.line = optionalCode(line, QStringLiteral("line"));
    filter.shift = optionalCode(line, QStringLiteral("shift"));
    filter.product = optionalCode(line, QStringLiteral("product"));
    // The other mode's option is accepted and left unused, so one line of filters serves both.
    if (mode == yield::YieldMode::Single) {
        filter.process = requiredCode(line, QStringLiteral("process"));
    } else {
        filter.groupKey = line.requiredValue(QStringLiteral("group"));
        // In grouped mode --process goes through integer() and the result is discarded; in single
        // mode --group is not read at all.
        line.integer(QStringLiteral("process"), 0);
    }
    filter.firstDay = day(line, QStringLiteral("from"));
    filter.lastDay = day(line, QStringLiteral("to"));
    const QString period = line.value(QStringLiteral("period"));
    // When --period is absent the period is programming (0); only the two listed words are
    // accepted.
    if (period.isNull() || period == QLatin1StringView("programming"))
        filter.periodType = 0;
    else if (period == QLatin1StringView("closing"))
        filter.periodType = 1;
    else
        throw UsageError(
            QStringLiteral("--period must be programming or closing, not \"%1\"").arg(period));
    // The dataset command passes printOption == 1 to the loss table, so --per-order changes the
    // summary as well.
    filter.printOption = line.isSet(QStringLiteral("per-order")) ? 1 : 0;
    return filter;
}

// A report needs its PDF and may leave the mode to --group; a data set needs its mode.
YieldArguments readYieldArguments(const CommandLine &line, bool report)
{
    YieldArguments arguments;
    arguments.database = line.requiredValue(QStringLiteral("db"));
    // For dataset, --xlsx may be absent, and a null output sends the data set to standard output
    // as CSV.
    arguments.output = report ? line.requiredValue(QStringLiteral("pdf"))
                              : line.value(QStringLiteral("xlsx"));
    // This check comes before the mode and filter are read, so `--chart` without `--xlsx` fails
    // first, whatever else is wrong.
    if (line.isSet(QStringLiteral("chart"))) {
        // The summary is a sheet of the workbook: CSV has no second table to put it in. A
        // report draws it as its last pages.
        if (!report && arguments.output.isEmpty())
            throw UsageError(QStringLiteral("--chart needs --xlsx FILE: the summary of the "
                                            "losses is written as a second sheet of the "
                                            "workbook"));
        arguments.chart = true;
    }
    // Only a report may infer the mode from --group; a data set without --mode is a usage error.
    arguments.mode = readMode(line, report);
    arguments.filter = readFilter(line, arguments.mode);
    // Coming last, after every option has been read, this is the check that fails on anything left
    // unused on the line.
    line.expectEnd();
    return arguments;
}

} // namespace

void declareDatasetOptions(CommandLine &line)
{
    declareYieldOptions(line);
    line.addOption(QStringLiteral("xlsx"), QStringLiteral("FILE"));
    line.addSwitch(QStringLiteral("chart"));
}

void declareReportOptions(CommandLine &line)
{
    declareYieldOptions(line);
    line.addOption(QStringLiteral("pdf"), QStringLiteral("FILE"));
    line.addSwitch(QStringLiteral("chart"));
}

YieldArguments readDatasetArguments(const CommandLine &line)
{
    return readYieldArguments(line, false);
}

YieldArguments readReportArguments(const CommandLine &line)
{
    return readYieldArguments(line, true);
}

} // namespace cli
