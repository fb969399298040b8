#include <QDate>
#include <QTextStream>

#include <cstdio>

#include "cli/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/Query.h"
#include "reports/yield/YieldCsv.h"
#include "reports/yield/YieldDataSets.h"

namespace cli {
namespace {

const QString dataBaseAlias = QStringLiteral("Data_Base");
const QString connectionName = QStringLiteral("pcp050-dataset");

QString required(Arguments &arguments, const QString &name)
{
    const QString value = arguments.take(name);
    if (value.isEmpty())
        throw UsageError(QStringLiteral("%1 is required").arg(name));
    return value;
}

QDate day(Arguments &arguments, const QString &name)
{
    const QString text = required(arguments, name);
    QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        throw UsageError(
            QStringLiteral("%1 must be a date as dd/mm/yyyy, not \"%2\"").arg(name, text));
    return date;
}

qint64 requiredInteger(Arguments &arguments, const QString &name)
{
    const QString text = required(arguments, name);
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("%1 must be a whole number, not \"%2\"").arg(name, text));
    return value;
}

int runDataset(const QStringList &argumentList)
{
    Arguments arguments(argumentList);
    const QString location = required(arguments, QStringLiteral("--db"));
    const QString modeText = required(arguments, QStringLiteral("--mode"));
    yield::YieldMode mode = yield::YieldMode::Single;
    if (modeText == QLatin1String("grouped"))
        mode = yield::YieldMode::Grouped;
    else if (modeText != QLatin1String("single"))
        throw UsageError(
            QStringLiteral("--mode must be single or grouped, not \"%1\"").arg(modeText));

    yield::YieldFilter filter;
    filter.company = double(requiredInteger(arguments, QStringLiteral("--company")));
    filter.line = double(arguments.takeInteger(QStringLiteral("--line"), 0));
    filter.shift = double(arguments.takeInteger(QStringLiteral("--shift"), 0));
    filter.product = double(arguments.takeInteger(QStringLiteral("--product"), 0));
    if (mode == yield::YieldMode::Single) {
        filter.process = double(requiredInteger(arguments, QStringLiteral("--process")));
        arguments.take(QStringLiteral("--group"));
    } else {
        filter.groupKey = required(arguments, QStringLiteral("--group"));
        arguments.takeInteger(QStringLiteral("--process"), 0);
    }
    filter.firstDay = day(arguments, QStringLiteral("--from"));
    filter.lastDay = day(arguments, QStringLiteral("--to"));
    const QString period = arguments.take(QStringLiteral("--period"));
    if (period.isNull() || period == QLatin1String("programming"))
        filter.periodType = 0;
    else if (period == QLatin1String("closing"))
        filter.periodType = 1;
    else
        throw UsageError(
            QStringLiteral("--period must be programming or closing, not \"%1\"").arg(period));
    filter.printOption = arguments.takeFlag(QStringLiteral("--per-order")) ? 1 : 0;
    arguments.expectEnd();

    const db::DatabaseLocation where = db::DatabaseLocation::parse(location);
    db::Connection &connection = db::Connection::create(dataBaseAlias);
    connection.attach(db::openDatabase(where, connectionName));
    {
        db::Query query(dataBaseAlias);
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
    QStringLiteral("dataset --db DIR|URI --mode single|grouped --company N [--line N] [--shift N]"
                   "\n      [--product N] [--process N] [--group KEY] --from dd/mm/yyyy"
                   " --to dd/mm/yyyy\n      [--period programming|closing] [--per-order]"),
    runDataset,
});

} // namespace
} // namespace cli
