#pragma once

#include <QString>

#include <vector>

namespace benchsupport {

// What a figure is held to, as the README's table of benchmark targets writes it: "<=3",
// ">=0.8", "<100".
struct Target
{
    enum class Bound { AtMost, Below, AtLeast };
    Bound bound;
    double limit;

    bool metBy(double value) const;
    QString text() const;
};

constexpr Target atMost(double limit)
{
    return {Target::Bound::AtMost, limit};
}
constexpr Target below(double limit)
{
    return {Target::Bound::Below, limit};
}
constexpr Target atLeast(double limit)
{
    return {Target::Bound::AtLeast, limit};
}

// Prints "BENCH <name> <value> <unit>" with `decimals` places. A value that is no finite number
// is a measurement that failed, never a figure: it throws std::runtime_error.
void figure(const QString &name, double value, const char *unit, int decimals = 3);

// The figure, and beside it "BENCH_TARGET <name> met|missed <value> <target>", which the summary
// of `./run bench` collects.
void figure(const QString &name, double value, const char *unit, Target target, int decimals = 3);

// The median of the timings of a measurement; throws when there are none.
double median(std::vector<double> values);

// A count of what a measured run produced (rows, pages, cells) against the count the fixture
// must give: an empty or short result would read as a fast one. Throws when they differ.
void expectCount(const QString &what, long long count, long long expected);

} // namespace benchsupport
