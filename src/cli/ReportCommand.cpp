#include <QObject>
#include <QTextStream>

#include <cstdio>

#include "cli/Command.h"
#include "cli/DataBaseConnection.h"
#include "cli/YieldArguments.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/report/devices/Print.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/Report.h"
#include "platform/report/pages/Document.h"
#include "platform/reportdata/QueryPipeline.h"
#include "reports/yield/RelatorioAgrupadoLayout.h"
#include "reports/yield/RelatorioUnicoLayout.h"
#include "reports/yield/YieldHeaderLookup.h"

namespace cli {
namespace {

constexpr QLatin1StringView connectionName("pcp050-report");

// The command stands where the suite's host stands: the session's company is the one the filter
// names, so the logo printed is that company's.
void setSessionCompany(double company)
{
    db::Query call(db::DataBaseAlias);
    call.setSql(db::Connection::byName(db::DataBaseAlias)
                    .dialect()
                    .procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                   {QStringLiteral(":EMPRESA")}));
    call.paramByName(QStringLiteral("EMPRESA")).setAsFloat(company);
    call.execSql();
}

int writeReport(const QString &pdf, yield::YieldMode mode, const yield::YieldFilter &filter)
{
    QTextStream err(stderr);
    setSessionCompany(filter.company);
    yield::YieldReportHeader header;
    try {
        header = yield::headerFor(filter, mode);
    } catch (const yield::UnknownFilterValue &e) {
        throw UsageError(QString::fromStdString(e.what()));
    }

    db::Query query(db::DataBaseAlias);
    yield::prepareDataSet(query, mode, filter);
    err << "pcp050 report: reading the data set\n";
    err.flush();
    query.open();
    if (!query.isOpen() || query.isEmpty()) {
        err << "pcp050 report: Atenção! Não há dados para os parametros informados.\n";
        return 1;
    }
    err << "pcp050 report: " << query.recordCount() << " rows\n";
    err.flush();

    QueryPipeline pipeline(&query);
    report::Report report;
    bool logoLoaded = false;
    if (mode == yield::YieldMode::Single) {
        yield::buildRelatorioUnico(report);
        QObject::connect(&report, &report::Report::beforePrint, &report,
                         [&] { yield::applyRelatorioUnicoHeader(report, header, logoLoaded); });
    } else {
        yield::buildRelatorioAgrupado(report);
        QObject::connect(&report, &report::Report::beforePrint, &report,
                         [&] { yield::applyRelatorioAgrupadoHeader(report, header, logoLoaded); });
    }
    report.setPipeline(&pipeline);
    report.setDeviceType(report::pdfFileDeviceName);
    report.setOutputFileName(pdf);
    const auto document = report::generate(report, [&err](int pages) {
        if (pages % 50 == 0) {
            err << "pcp050 report: " << pages << " pages\n";
            err.flush();
        }
    });
    const report::PrintResult result = report::printDocument(report, *document);
    err << "pcp050 report: " << result.pageCount << " pages written\n";
    err.flush();
    QTextStream out(stdout);
    out << result.filePath << "\n";
    return 0;
}

int runReport(CommandLine &line)
{
    const YieldArguments arguments = readReportArguments(line);

    openDataBase(arguments.database, connectionName);
    int status = 0;
    try {
        status = writeReport(arguments.output, arguments.mode, arguments.filter);
    } catch (...) {
        db::Connection::remove(db::DataBaseAlias);
        throw;
    }
    db::Connection::remove(db::DataBaseAlias);
    return status;
}

} // namespace

Command reportCommand()
{
    return {
        QStringLiteral("report"),
        QStringLiteral("report --db DIR|URI [--mode single|grouped] ")
            + QLatin1StringView(YieldFilterUsage) + QStringLiteral("\n      --pdf FILE"),
        declareReportOptions,
        runReport,
    };
}

} // namespace cli
