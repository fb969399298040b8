/*
 * Runs `pcp050 report`. It reads the shared yield arguments and opens the data base under
 * db::DataBaseAlias, and a scope guard removes that connection on every way out. writeReport sets
 * the session company, builds the report with its header, optional chart and tolerance, and opens
 * the data set. It then prints the report to a PDF, page by page. Progress messages go to standard
 * error and only the file path goes to standard output; an empty data set ends with exit code 1
 * and no PDF.
 */
#include <QScopeGuard>
#include <QTextStream>

#include <cstdio>

#include "cli/Command.h"
#include "cli/DataBaseConnection.h"
#include "cli/YieldArguments.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/report/devices/Print.h"
#include "platform/report/model/Report.h"
#include "reports/yield/YieldHeaderLookup.h"
#include "reports/yield/YieldReport.h"
#include "session/DeploymentConfig.h"

namespace cli {
namespace {

constexpr QLatin1StringView connectionName("pcp050-report");

// The command stands where the suite's host stands: the session's company is the one the filter
// names, so the logo printed is that company's.
void setSessionCompany(double company)
{
    // The procedure call is built by the connection's dialect, so the same routine name serves
    // either server.
    db::Query call(db::DataBaseAlias);
    call.setSql(db::Connection::byName(db::DataBaseAlias)
                    .dialect()
                    .procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                   {QStringLiteral(":EMPRESA")}));
    // The company is bound as a float because the filter carries its codes as doubles.
    call.paramByName(QStringLiteral("EMPRESA")).setAsFloat(company);
    call.execSql();
}

int writeReport(const QString &pdf, yield::YieldMode mode, const yield::YieldFilter &filter,
                bool chart)
{
    QTextStream err(stderr);
    // This runs before the report is built, so the header and logo are read under the filtered
    // company.
    setSessionCompany(filter.company);
    yield::YieldReport relatorio(mode);
    // The tolerance the plant set for its screens, so the command marks the same rows.
    if (chart)
        relatorio.setChart(true, session::DeploymentConfig::load().yieldTolerancePoints());
    // A filter value the header lookup does not know is a mistake in the command line, so it is
    // reported as a usage error.
    try {
        relatorio.setHeader(yield::headerFor(filter, mode));
    } catch (const yield::UnknownFilterValue &e) {
        throw UsageError(QString::fromStdString(e.what()));
    }

    err << "pcp050 report: reading the data set\n";
    err.flush();
    // A false return means no rows: the command stops with exit code 1 before any device or output
    // file is set.
    if (!relatorio.open(filter)) {
        err << "pcp050 report: " << yield::SemDados.trimmed() << "\n";
        return 1;
    }
    err << "pcp050 report: " << relatorio.dataSet().recordCount() << " rows\n";
    err.flush();

    report::Report &report = relatorio.report();
    report.setDeviceType(report::pdfFileDeviceName);
    report.setOutputFileName(pdf);
    // Each page goes into the file as it is laid out.
    const report::PrintResult result = report::print(report, [&err](int pages) {
        // A message every 50 pages, at 50, 100, 150 and so on.
        if (pages % 50 == 0) {
            err << "pcp050 report: " << pages << " pages\n";
            err.flush();
        }
    });
    err << "pcp050 report: " << result.pageCount << " pages written\n";
    err.flush();
    QTextStream out(stdout);
    // A script can capture the written path from standard output without mixing in the progress
    // lines.
    out << result.filePath << "\n";
    return 0;
}

int runReport(CommandLine &line)
{
    const YieldArguments arguments = readReportArguments(line);

    openDataBase(arguments.database, connectionName);
    // The guard also runs when writeReport throws, including a usage error raised while the header
    // is built.
    const auto closeDataBase = qScopeGuard([] { db::Connection::remove(db::DataBaseAlias); });
    return writeReport(arguments.output, arguments.mode, arguments.filter, arguments.chart);
}

} // namespace

Command reportCommand()
{
    return {
        QStringLiteral("report"),
        QStringLiteral("report --db DIR|URI [--mode single|grouped] ")
            + QLatin1StringView(YieldFilterUsage) + QStringLiteral("\n      --pdf FILE [--chart]"),
        declareReportOptions,
        runReport,
    };
}

} // namespace cli
