#include "reports/yield/YieldPeriodSeries.h"

#include <QHash>

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"
#include "reports/yield/YieldPageFrame.h"
#include "reports/yield/YieldPlannedInput.h"
#include "reports/yield/YieldStatements.h"

namespace yield {
namespace {

struct Sums
{
    double in = 0;
    double out = 0;
    double plannedIn = 0;
    double plannedOut = 0;

    void add(const Sums &other)
    {
        in += other.in;
        out += other.out;
        plannedIn += other.plannedIn;
        plannedOut += other.plannedOut;
    }
};

// The day of each production table of the run's period.
QHash<qint64, QDate> tableDays(const YieldFilter &filter)
{
    db::Query query{db::DataBaseAlias};
    query.setSql(statementFile(QStringLiteral("Q_DataTabela.sql")));
    query.paramByName(QStringLiteral("TIPO_PERIODO")).setAsFloat(filter.periodType);
    query.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(filter.firstDay);
    query.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(filter.lastDay);
    query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(filter.company);
    // The shared tables also name the lines a report may show; this statement does not read them.
    query.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(filter.line);
    query.open();
    QHash<qint64, QDate> days;
    const int table = query.fieldByName(QStringLiteral("ID_TABELA_PCP")).index();
    const int day = query.fieldByName(QStringLiteral("DATA_TABELA")).index();
    for (int row = 0; row < query.recordCount(); ++row)
        days.insert(query.fieldAt(row, table).asInteger(), query.fieldAt(row, day).asDate());
    return days;
}

struct TableSums
{
    qint64 table = 0;
    Sums sums;
    YieldPlannedInput plannedIn;
};

// What each production table of the run weighed, as the report's data set sums it (rows read
// per production table; the planned input as the loss chart reads it), in the order the data
// set first lists the tables: sums of floating-point weights add in a fixed order.
QList<TableSums> tableSums(const db::Query &query, YieldMode mode)
{
    const auto column = [&query](const char *name) {
        return query.fieldByName(QLatin1StringView(name)).index();
    };
    const bool single = mode == YieldMode::Single;
    const int table = column("ID_TABELA_PCP");
    const int in = column(single ? "PESO_CONSUMIDO_E" : "PESO_ENTRADA_1");
    const int out = column(single ? "PESO_PRODUZIDO_S" : "PESO_SAIDA_2");
    // The grouped data set carries no planned weights.
    const int plannedIn = single ? column("PESO_PROGRAMADO_E") : -1;
    const int plannedOut = single ? column("PESO_PROGRAMADA_S") : -1;
    const int made = single ? column("CODIGO_PRODUTO_FILTRO") : -1;
    QList<TableSums> tables;
    QHash<qint64, qsizetype> indexOf;
    for (int row = 0; row < query.recordCount(); ++row) {
        const qint64 key = query.fieldAt(row, table).asInteger();
        auto found = indexOf.constFind(key);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(key, tables.size());
            tables.append(TableSums{key, {}});
        }
        TableSums &sums = tables[found.value()];
        sums.sums.in += query.fieldAt(row, in).asFloat();
        sums.sums.out += query.fieldAt(row, out).asFloat();
        if (plannedIn >= 0) {
            if (const db::Field planned = query.fieldAt(row, plannedIn); !planned.isNull())
                sums.plannedIn.add(query.fieldAt(row, made).asFloat(), planned.asFloat());
            sums.sums.plannedOut += query.fieldAt(row, plannedOut).asFloat();
        }
    }
    for (TableSums &sums : tables)
        sums.sums.plannedIn = sums.plannedIn.total();
    return tables;
}

} // namespace

YieldPeriodSeries YieldPeriodSeries::read(YieldMode mode, const YieldFilter &filter)
{
    YieldFilter perTable = filter;
    perTable.printOption = 1;
    db::Query rows{db::DataBaseAlias};
    prepareDataSet(rows, mode, perTable);
    rows.open();
    return fromRows(rows, mode, filter);
}

YieldPeriodSeries YieldPeriodSeries::ofReport(const db::Query &dataSet, YieldMode mode,
                                              const YieldFilter &filter)
{
    // Per order the report's rows are already those of each table.
    if (filter.printOption == 1 && dataSet.isOpen())
        return fromRows(dataSet, mode, filter);
    return read(mode, filter);
}

YieldPeriodSeries YieldPeriodSeries::fromRows(const db::Query &rows, YieldMode mode,
                                              const YieldFilter &filter)
{
    YieldPeriodSeries series;
    if (!filter.firstDay.isValid() || !filter.lastDay.isValid() || filter.lastDay < filter.firstDay)
        return series;
    series.m_weekly = filter.firstDay.daysTo(filter.lastDay) + 1 > LongestDailyPeriod;

    // Every day or week of the period, in order; a week starts on Monday.
    const QDate firstMonday = filter.firstDay.addDays(1 - filter.firstDay.dayOfWeek());
    const auto pointOf = [&](const QDate &day) -> qsizetype {
        return series.m_weekly ? firstMonday.daysTo(day) / 7 : filter.firstDay.daysTo(day);
    };
    for (QDate day = filter.firstDay; day <= filter.lastDay;) {
        YieldPeriodPoint point;
        point.first = day;
        point.last = series.m_weekly ? std::min(day.addDays(7 - day.dayOfWeek()), filter.lastDay)
                                     : day;
        series.m_points.append(point);
        day = point.last.addDays(1);
    }

    const QHash<qint64, QDate> days = tableDays(filter);
    QList<Sums> sums(series.m_points.size());
    Sums whole;
    for (const TableSums &table : tableSums(rows, mode)) {
        const QDate day = days.value(table.table);
        // Every table of the data set is one of the period's; this only guards the index.
        if (!day.isValid() || day < filter.firstDay || day > filter.lastDay)
            continue;
        sums[pointOf(day)].add(table.sums);
        whole.add(table.sums);
    }

    const format::DisplayFormat percent{QString(layout::PercentFormat)};
    const auto ratio = [&percent](double part, double of) -> std::optional<double> {
        if (part <= 0 || of <= 0)
            return std::nullopt;
        return percent.rounded(part / of * 100);
    };
    for (qsizetype index = 0; index < series.m_points.size(); ++index) {
        YieldPeriodPoint &point = series.m_points[index];
        point.kgIn = sums[index].in;
        point.kgOut = sums[index].out;
        // Nothing in is no yield at all (the report prints 0 for it; a line drawn to 0 would
        // read as a day of total loss).
        if (sums[index].in > 0)
            point.yieldPercent = percent.rounded(sums[index].out / sums[index].in * 100);
        point.plannedYieldPercent = ratio(sums[index].plannedOut, sums[index].plannedIn);
    }
    series.m_plannedYield = ratio(whole.plannedOut, whole.plannedIn);
    return series;
}

} // namespace yield
