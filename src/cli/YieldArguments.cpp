#include "cli/YieldArguments.h"

#include <QDate>

namespace cli {
namespace {

QString required(Arguments &arguments, const QString &name)
{
    const QString value = arguments.take(name);
    if (value.isEmpty())
        throw UsageError(QStringLiteral("%1 is required").arg(name));
    return value;
}

QDate day(Arguments &arguments, const QString &name)
{
    const QDate date = arguments.takeDate(name);
    if (date.isNull())
        throw UsageError(QStringLiteral("%1 is required").arg(name));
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

} // namespace

yield::YieldMode takeYieldMode(Arguments &arguments, bool inferFromGroup)
{
    const QString modeText = arguments.take(QStringLiteral("--mode"));
    if (modeText.isNull()) {
        if (!inferFromGroup)
            throw UsageError(QStringLiteral("--mode is required"));
        Arguments probe = arguments;
        const bool group = !probe.take(QStringLiteral("--group")).isNull();
        const bool process = !probe.take(QStringLiteral("--process")).isNull();
        return group && !process ? yield::YieldMode::Grouped : yield::YieldMode::Single;
    }
    if (modeText == QLatin1String("grouped"))
        return yield::YieldMode::Grouped;
    if (modeText == QLatin1String("single"))
        return yield::YieldMode::Single;
    throw UsageError(QStringLiteral("--mode must be single or grouped, not \"%1\"").arg(modeText));
}

yield::YieldFilter takeYieldFilter(Arguments &arguments, yield::YieldMode mode)
{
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
    return filter;
}

QString takeDatabase(Arguments &arguments)
{
    return required(arguments, QStringLiteral("--db"));
}

} // namespace cli
