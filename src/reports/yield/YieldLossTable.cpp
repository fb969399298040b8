/*
 * Builds the loss table in one pass over the data set's records. columnsOf picks the mode's
 * columns, and each record is summed into a group found by its key text, or into a new group when
 * the mode has no key. Each group then becomes a row with its planned yield, deviation and
 * tolerance mark. Each record's mark is copied for recordOutOfTolerance before the rows are sorted
 * by loss, and the cumulative Pareto shares follow the sorted order.
 */
#include "reports/yield/YieldLossTable.h"

#include <QHash>

#include <algorithm>
#include <cmath>

#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"
#include "reports/yield/YieldPageFrame.h"
#include "reports/yield/YieldPlannedInput.h"

namespace yield {
namespace {

// The columns a loss row reads; an empty name is a column the mode does not have.
struct Columns
{
    int key = -1; // what makes a row: the product, the table, or none (every row)
    int code = -1;
    int description = -1;
    int orderProduct = -1; // per order, the product named in the description
    int in = -1;
    int out = -1;
    int plannedIn = -1;
    int plannedOut = -1;
    int made = -1; // the product the planned input of a row was planned for
    int yield = -1;
};

int column(const db::Query &dataSet, const char *name)
{
    return dataSet.fieldByName(QLatin1StringView(name)).index();
}

// Grouped mode sets no key, so each record becomes its own row.
Columns columnsOf(const db::Query &dataSet, YieldMode mode, bool perOrder)
{
    Columns columns;
    if (mode == YieldMode::Single) {
        // In single mode the code column doubles as the key.
        columns.key = column(dataSet, perOrder ? "ID_TABELA_PCP" : "CODIGO_PRODUTO_FILTRO");
        columns.code = columns.key;
        if (perOrder)
            columns.orderProduct = column(dataSet, "P_PRODUTO_QUEBRA");
        else
            columns.description = column(dataSet, "DESCRICAO_PRODUTO_FILTRO");
        columns.in = column(dataSet, "PESO_CONSUMIDO_E");
        columns.out = column(dataSet, "PESO_PRODUZIDO_S");
        columns.plannedIn = column(dataSet, "PESO_PROGRAMADO_E");
        columns.plannedOut = column(dataSet, "PESO_PROGRAMADA_S");
        // made reads the product filter column even per order, so planned input is added per
        // product within an order.
        columns.made = column(dataSet, "CODIGO_PRODUTO_FILTRO");
        columns.yield = column(dataSet, perOrder ? "PERCENTUAL_RENDIMENTO_OP"
                                                 : "PERCENTUAL_RENDIMENTO_PRODUTO");
    } else {
        if (perOrder) {
            columns.code = column(dataSet, "ID_TABELA_PCP");
            columns.orderProduct = column(dataSet, "CODIGO_PRODUTO_FINAL");
        } else {
            columns.code = column(dataSet, "CODIGO_PRODUTO_FINAL");
        }
        columns.description = column(dataSet, "DESCRICAO_PRODUTO_FINAL");
        columns.in = column(dataSet, "PESO_ENTRADA_1");
        columns.out = column(dataSet, "PESO_SAIDA_2");
        columns.yield = column(dataSet, "RENDIMENTO_TOTAL");
    }
    return columns;
}

// A code as a number when the data set gives one (PostgreSQL's numeric may come as text).
QVariant codeValue(const db::Field &field)
{
    // Null stays null, so the sheet leaves the cell empty. A text such as "12" becomes 12.0, and
    // text that is not a number is kept as it is.
    if (field.isNull())
        return QVariant();
    bool ok = false;
    const double number = field.value().toDouble(&ok);
    return ok ? QVariant(number) : field.value();
}

// The running totals of one group; groups are kept in the order in which they first appear.
struct Sums
{
    QVariant code;
    QStringList products;
    QString description;
    double in = 0;
    double out = 0;
    YieldPlannedInput plannedIn;
    double plannedOut = 0;
    double yield = 0;
};

} // namespace

YieldLossTable YieldLossTable::fromDataSet(const db::Query &dataSet, YieldMode mode, bool perOrder,
                                           double tolerance)
{
    YieldLossTable table;
    table.m_mode = mode;
    table.m_perOrder = perOrder;
    table.m_tolerance = tolerance;
    // A closed or empty data set gives a table with no rows, though it keeps its mode, order flag
    // and tolerance.
    if (!dataSet.isOpen() || dataSet.isEmpty())
        return table;

    const Columns columns = columnsOf(dataSet, mode, perOrder);
    // Every yield of the table is read off the page, so it is rounded as the page prints it.
    const format::DisplayFormat percent{QString(layout::PercentFormat)};

    QList<Sums> sums;
    QHash<QString, qsizetype> byKey;
    QList<qsizetype> groupOfRecord;
    groupOfRecord.reserve(dataSet.recordCount());
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        // index starts one past the end, meaning a new group, unless the key finds an existing
        // one.
        qsizetype index = sums.size();
        if (columns.key >= 0) {
            // The key's text, null apart from every value, names the row's group.
            const db::Field key = dataSet.fieldAt(row, columns.key);
            // The '=' prefix keeps an empty value apart from null: null gives an empty key, while
            // an empty value gives "=".
            const QString keyText = key.isNull() ? QString() : QLatin1Char('=') + key.asString();
            const auto found = byKey.constFind(keyText);
            if (found != byKey.constEnd())
                index = found.value();
            else
                byKey.insert(keyText, index);
        }
        // Code, description and yield come from a group's first record only.
        if (index == sums.size()) {
            Sums added;
            added.code = codeValue(dataSet.fieldAt(row, columns.code));
            if (columns.description >= 0)
                added.description = dataSet.fieldAt(row, columns.description).asString();
            // Every row of a group carries the group's yield.
            added.yield = percent.rounded(dataSet.fieldAt(row, columns.yield).asFloat());
            sums.append(added);
        }
        groupOfRecord.append(index);
        Sums &group = sums[index];
        if (columns.orderProduct >= 0) {
            QString product = dataSet.fieldAt(row, columns.orderProduct).asString();
            // Grouped mode has one record per group, so the product is joined to that row's
            // description: product "123" and description "Bread" give "123 - Bread".
            if (mode == YieldMode::Grouped && !product.isEmpty() && !group.description.isEmpty())
                product += QStringLiteral(" - ") + group.description;
            // Empty and repeated product names are dropped, and the rest keep the order in which
            // they first appeared.
            if (!product.isEmpty() && !group.products.contains(product))
                group.products.append(product);
        }
        group.in += dataSet.fieldAt(row, columns.in).asFloat();
        group.out += dataSet.fieldAt(row, columns.out).asFloat();
        // Only single mode has planned columns.
        if (columns.plannedIn >= 0) {
            // A null planned input is skipped rather than added as 0, while planned output is
            // summed either way.
            if (const db::Field planned = dataSet.fieldAt(row, columns.plannedIn);
                !planned.isNull())
                group.plannedIn.add(dataSet.fieldAt(row, columns.made).asFloat(),
                                    planned.asFloat());
            group.plannedOut += dataSet.fieldAt(row, columns.plannedOut).asFloat();
        }
    }

    double totalLoss = 0;
    for (const Sums &group : std::as_const(sums)) {
        YieldLossRow row;
        row.code = group.code;
        row.description = columns.orderProduct >= 0 ? group.products.join(QStringLiteral("; "))
                                                    : group.description;
        row.kgIn = group.in;
        row.kgOut = group.out;
        // A negative loss is a gain: the row still appears and sorts last, but it is left out of
        // totalLoss.
        row.lossKg = group.in - group.out;
        row.yieldPercent = group.yield;
        // Nothing planned on either side is no standard to measure against, not a planned
        // yield of 0 (nor a division by zero).
        const double plannedIn = group.plannedIn.total();
        // For example, planned in 200 and planned out 170 give a planned yield of 85. A yield of
        // 80 then deviates by -5 points, which is out of tolerance for a tolerance of 2.
        if (plannedIn > 0 && group.plannedOut > 0) {
            row.plannedYieldPercent = percent.rounded(group.plannedOut / plannedIn * 100);
            row.deviationPoints = percent.rounded(row.yieldPercent - *row.plannedYieldPercent);
            // A tolerance of 0 never marks, and a deviation exactly equal to the tolerance is not
            // marked.
            row.outOfTolerance = tolerance > 0 && std::fabs(*row.deviationPoints) > tolerance;
        }
        if (row.lossKg > 0)
            totalLoss += row.lossKg;
        table.m_rows.append(row);
    }

    // The marks are copied per record by group index before the sort reorders m_rows, so the
    // indices still match the groups.
    table.m_recordOutOfTolerance.reserve(groupOfRecord.size());
    for (qsizetype group : std::as_const(groupOfRecord))
        table.m_recordOutOfTolerance.append(table.m_rows.at(group).outOfTolerance);

    // A stable sort keeps equal losses in the order the data set first listed them.
    std::stable_sort(table.m_rows.begin(), table.m_rows.end(),
                     [](const YieldLossRow &a, const YieldLossRow &b) {
                         return a.lossKg > b.lossKg;
                     });
    // When no row lost anything, no share is set, and the chart draws no Pareto line.
    if (totalLoss > 0) {
        double lostSoFar = 0;
        for (YieldLossRow &row : table.m_rows) {
            // Rows with a gain add nothing, so they repeat the share of the row above. For
            // example, losses of 60, 30 and 10 give shares of 60, 90 and 100.
            if (row.lossKg > 0)
                lostSoFar += row.lossKg;
            row.cumulativeLossShare = percent.rounded(lostSoFar / totalLoss * 100);
        }
    }
    return table;
}

} // namespace yield
