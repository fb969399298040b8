#pragma once

#include <QDate>
#include <QList>

#include <optional>

#include "reports/yield/YieldDataSets.h"

namespace db {
class Query;
}

namespace yield {

// One point of the yield over a run's period: a day or, over a long period, a week (Monday to
// Sunday, cut to the period at either end).
struct YieldPeriodPoint
{
    QDate first;
    QDate last;
    double kgIn = 0;
    double kgOut = 0;
    // Output over input, rounded as the report prints a yield; none when nothing went in.
    std::optional<double> yieldPercent;
    // Planned output over planned input, rounded alike; none where nothing was planned.
    std::optional<double> plannedYieldPercent;
};

// The overall yield of a run day by day (week by week beyond LongestDailyPeriod days), every day
// or week of the period present, with or without production. Its weights are those of the
// report's data set: the mode's statement with the run's filter, read per production table
// whatever the run's print option, each table counted on its day of the period type.
class YieldPeriodSeries
{
public:
    // Beyond this many days, a point a day would be too dense to read.
    static constexpr int LongestDailyPeriod = 62;

    YieldPeriodSeries() = default;

    // Reads the series on the connection the yield statements run on ("Data_Base"). Throws
    // db::DatabaseError.
    static YieldPeriodSeries read(YieldMode mode, const YieldFilter &filter);
    // The same for a report whose data set is open with that filter: a report per order has its
    // rows per table already, and the series is made from them (only the days are read).
    static YieldPeriodSeries ofReport(const db::Query &dataSet, YieldMode mode,
                                      const YieldFilter &filter);

    bool isWeekly() const { return m_weekly; }
    const QList<YieldPeriodPoint> &points() const { return m_points; }
    // Over the whole period: the reference the points are drawn against.
    std::optional<double> plannedYieldPercent() const { return m_plannedYield; }

private:
    struct TableWeights;
    static YieldPeriodSeries ofTables(const TableWeights &weights, const YieldFilter &filter);

    QList<YieldPeriodPoint> m_points;
    bool m_weekly = false;
    std::optional<double> m_plannedYield;
};

} // namespace yield
