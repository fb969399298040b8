#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

#include "reports/yield/YieldDataSets.h"
#include "session/DeploymentConfig.h"

namespace db {
class Query;
}

namespace yield {

// How far, in percentage points, a yield may stray from its planned yield before it is marked;
// 0 turns the marks off.
inline constexpr double DefaultYieldTolerance = session::DeploymentConfig::DefaultYieldTolerance;

// Where the kilos of one product or production order went.
struct YieldLossRow
{
    // Per production order the order (the production table); accumulated the product the
    // tables were to make, in grouped mode the final product. A number, or null where the
    // data set has none.
    QVariant code;
    // Per order the products made, "code - description", several joined by "; "; otherwise
    // the product's description.
    QString description;
    double kgIn = 0;         // consumed input
    double kgOut = 0;        // produced output
    double lossKg = 0;       // kgIn - kgOut; negative is a gain
    double yieldPercent = 0; // the yield as the report prints it
    // Planned output over planned input, rounded as the yield; none where nothing was planned.
    std::optional<double> plannedYieldPercent;
    // yieldPercent - plannedYieldPercent, in points, rounded as the yield.
    std::optional<double> deviationPoints;
    // The share of all positive losses, in percent, taken by this row and the rows above it;
    // none when nothing was lost anywhere.
    std::optional<double> cumulativeLossShare;
    bool outOfTolerance = false;
};

// The yield of a run broken down by where the kilos were lost, made in one pass over the rows of
// the open data set the report reads (the query is not run again, and its cursor stays where it
// was), so its figures are the report's.
//
// What a row sums, per kind of run:
//   single, accumulated    one row per product the tables were to make (CODIGO_PRODUTO_FILTRO):
//                          in PESO_CONSUMIDO_E, out PESO_PRODUZIDO_S, planned PESO_PROGRAMADA_S
//                          and, from PESO_PROGRAMADO_E, YieldPlannedInput; yield
//                          PERCENTUAL_RENDIMENTO_PRODUTO
//   single, per order      one row per production table (ID_TABELA_PCP), over all its products:
//                          the same weights; yield PERCENTUAL_RENDIMENTO_OP
//   grouped                one row per data set row (a line, or a table on a line), named by
//                          its final product: in PESO_ENTRADA_1, out PESO_SAIDA_2, yield
//                          RENDIMENTO_TOTAL; no planned weights, so no planned yield
// Every yield is the data set's figure rounded as the report's percentage columns print it.
//
// Rows come by loss in kg, largest first; equal losses keep the order in which the data set
// first lists them.
class YieldLossTable
{
public:
    YieldLossTable() = default;

    // Throws db::DatabaseError when the data set lacks a column of its mode.
    static YieldLossTable fromDataSet(const db::Query &dataSet, YieldMode mode, bool perOrder,
                                      double tolerance = DefaultYieldTolerance);

    const QList<YieldLossRow> &rows() const { return m_rows; }
    YieldMode mode() const { return m_mode; }
    bool perOrder() const { return m_perOrder; }
    double tolerance() const { return m_tolerance; }
    // Whether the row of the table that record `record` of the data set was summed into is out
    // of tolerance: what the report's lines of that record mark.
    bool recordOutOfTolerance(int record) const
    {
        return record >= 0 && record < m_recordOutOfTolerance.size()
               && m_recordOutOfTolerance.at(record);
    }

private:
    QList<YieldLossRow> m_rows;
    QList<bool> m_recordOutOfTolerance;
    YieldMode m_mode = YieldMode::Single;
    bool m_perOrder = false;
    double m_tolerance = DefaultYieldTolerance;
};

} // namespace yield
