#include "reports/yield/YieldPeriodSeries.h"

#include <QHash>

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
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
// set first lists the tables: sums of floating-point weights add in a fixed order. Takes the
// rows one by one, from a query's rows or as the server hands them over.
class TableSummer
{
public:
    // `names`: the data set's columns. Throws db::DatabaseError when one of the mode's is missing.
    TableSummer(const QStringList &names, YieldMode mode)
        : m_names(names)
    {
        const bool single = mode == YieldMode::Single;
        m_table = column("ID_TABELA_PCP");
        m_in = column(single ? "PESO_CONSUMIDO_E" : "PESO_ENTRADA_1");
        m_out = column(single ? "PESO_PRODUZIDO_S" : "PESO_SAIDA_2");
        // The grouped data set carries no planned weights.
        if (single) {
            m_plannedIn = column("PESO_PROGRAMADO_E");
            m_plannedOut = column("PESO_PROGRAMADA_S");
            m_made = column("CODIGO_PRODUTO_FILTRO");
        }
    }

    // `value(column)`: the row's value in that column, as the server gave it.
    template<typename Value>
    void add(const Value &value)
    {
        const qint64 key = db::integerValue(value(m_table));
        auto found = m_indexOf.constFind(key);
        if (found == m_indexOf.constEnd()) {
            found = m_indexOf.insert(key, m_tables.size());
            m_tables.append(TableSums{key, {}, {}});
        }
        TableSums &sums = m_tables[found.value()];
        sums.sums.in += db::floatValue(value(m_in));
        sums.sums.out += db::floatValue(value(m_out));
        if (m_plannedIn >= 0) {
            if (const QVariant planned = value(m_plannedIn); !planned.isNull())
                sums.plannedIn.add(db::floatValue(value(m_made)), db::floatValue(planned));
            sums.sums.plannedOut += db::floatValue(value(m_plannedOut));
        }
    }

    QList<TableSums> tables()
    {
        for (TableSums &sums : m_tables)
            sums.sums.plannedIn = sums.plannedIn.total();
        return m_tables;
    }

private:
    int column(const char *name) const
    {
        for (qsizetype index = 0; index < m_names.size(); ++index) {
            if (m_names.at(index).compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
                return int(index);
        }
        throw db::DatabaseError(
            QStringLiteral("Field \"%1\" not found").arg(QLatin1StringView(name)));
    }

    QStringList m_names;
    int m_table = -1;
    int m_in = -1;
    int m_out = -1;
    int m_plannedIn = -1;
    int m_plannedOut = -1;
    int m_made = -1;
    QList<TableSums> m_tables;
    QHash<qint64, qsizetype> m_indexOf;
};

} // namespace

// The weights of the run's production tables, summed.
struct YieldPeriodSeries::TableWeights
{
    QList<TableSums> tables;
};

YieldPeriodSeries YieldPeriodSeries::read(YieldMode mode, const YieldFilter &filter)
{
    YieldFilter perTable = filter;
    perTable.printOption = 1;
    db::Query rows{db::DataBaseAlias};
    prepareDataSet(rows, mode, perTable);
    // Read once, in order: none of the rows is kept.
    std::optional<TableSummer> summer;
    rows.readForward([&](const QStringList &names) { summer.emplace(names, mode); },
                     [&](const QVariantList &values) {
                         summer->add([&values](int column) { return values.at(column); });
                     });
    return ofTables(TableWeights{summer ? summer->tables() : QList<TableSums>()}, filter);
}

YieldPeriodSeries YieldPeriodSeries::ofReport(const db::Query &dataSet, YieldMode mode,
                                              const YieldFilter &filter)
{
    // Per order the report's rows are already those of each table.
    if (filter.printOption != 1 || !dataSet.isOpen())
        return read(mode, filter);
    TableSummer summer(dataSet.fieldNames(), mode);
    for (int row = 0; row < dataSet.recordCount(); ++row)
        summer.add([&](int column) { return dataSet.fieldAt(row, column).value(); });
    return ofTables(TableWeights{summer.tables()}, filter);
}

YieldPeriodSeries YieldPeriodSeries::ofTables(const TableWeights &weights,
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
    for (const TableSums &table : weights.tables) {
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
