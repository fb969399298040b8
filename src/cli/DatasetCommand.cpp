#include <QDate>
#include <QTextStream>

#include <cstdio>

#include "cli/Command.h"
#include "cli/YieldArguments.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "reports/yield/YieldCsv.h"
#include "reports/yield/YieldDataSets.h"

namespace cli {
namespace {

const QString connectionName = QStringLiteral("pcp050-dataset");

int runDataset(const QStringList &argumentList)
{
    Arguments arguments(argumentList);
    const QString location = takeDatabase(arguments);
    const yield::YieldMode mode = takeYieldMode(arguments, false);
    const yield::YieldFilter filter = takeYieldFilter(arguments, mode);
    arguments.expectEnd();

    db::Connection &connection = openDataBase(location, connectionName);
    {
        db::Query query(db::DataBaseAlias);
        yield::prepareDataSet(query, mode, filter);
        query.open();
        QTextStream out(stdout);
        yield::writeDataSetCsv(query, out);
        out.flush();
        query.close();
    }
    connection.close();
    return 0;
}

const CommandRegistration registration({
    QStringLiteral("dataset"),
    QStringLiteral("dataset --db DIR|URI --mode single|grouped ")
        + QLatin1String(YieldFilterUsage),
    runDataset,
});

} // namespace
} // namespace cli
