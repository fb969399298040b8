#include <QDate>
#include <QIODevice>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "cli/Command.h"
#include "cli/DataBaseConnection.h"
#include "cli/YieldArguments.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/xlsx/Workbook.h"
#include "platform/xlsx/WorkbookFile.h"
#include "reports/framework/QueryWorkbook.h"
#include "reports/yield/YieldCsv.h"
#include "reports/yield/YieldDataSets.h"
#include "reports/yield/YieldLossSheet.h"
#include "reports/yield/YieldLossTable.h"

namespace cli {
namespace {

constexpr char connectionName[] = "pcp050-dataset";

// The data set as the report forms export a query, on one sheet "Relatório", with the column
// titles of the CSV (the names in upper case, whichever server named them); with `losses`, the
// sheet "Resumo" after it.
void writeDataSetWorkbook(db::Query &query, const QString &path,
                          const yield::YieldLossTable *losses)
{
    QTextStream err(stderr);
    yield::titleColumnsInCapitals(query);
    xlsx::Workbook workbook;
    workbook.renameWorksheet(0, QStringLiteral("Relatório"));
    if (losses)
        workbook.renameWorksheet(workbook.addWorksheet(), QStringLiteral("Resumo"));
    xlsx::WorkbookFile file(workbook, path);
    const bool manyRows = query.recordCount() >= exportProgressRows;
    int shownTenths = 0;
    writeQuerySheet(query, file, 0, [&](int rowsDone, int rowCount) {
        const int tenths = int(qint64(rowsDone) * 10 / qMax(rowCount, 1));
        if (manyRows && tenths > shownTenths) {
            shownTenths = tenths;
            err << "pcp050 dataset: " << rowsDone << " of " << rowCount << " rows\n";
            err.flush();
        }
    });
    if (losses)
        yield::writeLossSheet(*losses, file, 1);
    file.commit();
    err << "pcp050 dataset: " << query.recordCount() << " rows written to " << path << "\n";
}

// The data set as CSV on standard output. A disk that filled up or a reader that went away
// (with SIGPIPE ignored) cut the CSV short: a script must not take what arrived for all of it.
void writeDataSetCsv(db::Query &query)
{
    QTextStream out(stdout);
    // Each row is written as the server hands it over: a CSV needs no row twice, and a long
    // period would otherwise hold all of them first.
    yield::streamDataSetCsv(query, out);
    out.flush();
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    const int error = errno;
    if (out.status() == QTextStream::Ok && flushed)
        return;
    QString reason = out.device() ? out.device()->errorString() : QString();
    if (error != 0 || reason.isEmpty())
        reason = qt_error_string(error);
    throw std::runtime_error(
        QStringLiteral("the data set could not be written to standard output: %1")
            .arg(reason)
            .toStdString());
}

int runDataset(CommandLine &line)
{
    const YieldArguments arguments = readDatasetArguments(line);
    const QString &workbookPath = arguments.output;

    openDataBase(arguments.database, QString::fromLatin1(connectionName));
    try {
        db::Query query{db::DataBaseAlias};
        yield::prepareDataSet(query, arguments.mode, arguments.filter);
        if (workbookPath.isEmpty()) {
            writeDataSetCsv(query);
        } else {
            query.open();
            if (arguments.chart) {
                // Read from the rows the sheet "Relatório" holds: the query runs once.
                const yield::YieldLossTable losses
                    = yield::YieldLossTable::fromDataSet(query, arguments.mode,
                                                         arguments.filter.printOption == 1);
                writeDataSetWorkbook(query, workbookPath, &losses);
            } else {
                writeDataSetWorkbook(query, workbookPath, nullptr);
            }
            query.close();
        }
    } catch (...) {
        db::Connection::remove(db::DataBaseAlias);
        throw;
    }
    db::Connection::remove(db::DataBaseAlias);
    return 0;
}

} // namespace

Command datasetCommand()
{
    return {
        QStringLiteral("dataset"),
        QStringLiteral("dataset --db DIR|URI --mode single|grouped ")
            + QLatin1StringView(YieldFilterUsage)
            + QStringLiteral("\n      [--xlsx FILE [--chart]]"),
        declareDatasetOptions,
        runDataset,
    };
}

} // namespace cli
