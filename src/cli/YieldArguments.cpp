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

// The filter carries codes as doubles, as the queries bind them: beyond 2^53 a code would
// silently become a neighbouring one, and the report would show another company's figures.
double code(qint64 value, const QString &name)
{
    constexpr qint64 largestExact = qint64(1) << 53;
    if (value < -largestExact || value > largestExact)
        throw UsageError(QStringLiteral("%1 is out of range: %2").arg(name).arg(value));
    return double(value);
}

double requiredCode(Arguments &arguments, const QString &name)
{
    const QString text = required(arguments, name);
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("%1 must be a whole number, not \"%2\"").arg(name, text));
    return code(value, name);
}

double optionalCode(Arguments &arguments, const QString &name)
{
    return code(arguments.takeInteger(name, 0), name);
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
    filter.company = requiredCode(arguments, QStringLiteral("--company"));
    filter.line = optionalCode(arguments, QStringLiteral("--line"));
    filter.shift = optionalCode(arguments, QStringLiteral("--shift"));
    filter.product = optionalCode(arguments, QStringLiteral("--product"));
    if (mode == yield::YieldMode::Single) {
        filter.process = requiredCode(arguments, QStringLiteral("--process"));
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
