/*
 * Prints benchmark results as BENCH lines on standard output and rejects measurements that cannot
 * be results. Target compares a value with its bound and spells the bound back for the
 * BENCH_TARGET line. The target overload of figure() prints the plain line first, so a non-finite
 * value throws before any target line is written. median() and expectCount() throw on no timings
 * or a wrong count, so these are never reported as results.
 */
#include "support/BenchFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace benchsupport {

bool Target::metBy(double value) const
{
    switch (bound) {
    case Bound::AtMost:
        return value <= limit;
    case Bound::Below:
        return value < limit;
    case Bound::AtLeast:
        return value >= limit;
    }
    // A bound outside the three enumerators meets nothing.
    return false;
}

QString Target::text() const
{
    // Fifteen significant digits in the shortest form: atLeast(0.8) reads ">=0.8" and below(100)
    // reads "<100".
    const QString number = QString::number(limit, 'g', 15);
    switch (bound) {
    case Bound::AtMost:
        return QLatin1StringView("<=") + number;
    case Bound::Below:
        return QLatin1Char('<') + number;
    case Bound::AtLeast:
        return QLatin1StringView(">=") + number;
    }
    return number;
}

void figure(const QString &name, double value, const char *unit, int decimals)
{
    if (!std::isfinite(value))
        throw std::runtime_error(name.toStdString() + " was not measured");
    // The precision comes from decimals: 1.23456 with 3 prints 1.235.
    std::printf("BENCH %s %.*f %s\n", qPrintable(name), decimals, value, unit);
    std::fflush(stdout);
}

void figure(const QString &name, double value, const char *unit, Target target, int decimals)
{
    figure(name, value, unit, decimals);
    std::printf("BENCH_TARGET %s %s %.*f %s\n", qPrintable(name),
                target.metBy(value) ? "met" : "missed", decimals, value, qPrintable(target.text()));
    std::fflush(stdout);
}

double median(std::vector<double> values)
{
    if (values.empty())
        throw std::runtime_error("nothing was measured");
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An odd count takes the middle value; an even count averages the two middle ones, so {1, 2,
    // 5, 9} gives (2 + 5) / 2 = 3.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void expectCount(const QString &what, long long count, long long expected)
{
    if (count != expected)
        throw std::runtime_error(QStringLiteral("%1: %2 where the fixture gives %3")
                                     .arg(what)
                                     .arg(count)
                                     .arg(expected)
                                     .toStdString());
}

} // namespace benchsupport
