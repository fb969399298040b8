#pragma once

#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <memory>

#include "reports/yield/YieldDataSets.h"
#include "reports/yield/YieldLossTable.h"
#include "reports/yield/YieldReportHeader.h"

namespace db {
class Query;
}
namespace report {
class Report;
}

namespace yield {

// What a run whose filter finds no rows tells the user (the trailing blank is the plants' own).
inline constexpr QStringView SemDados = u"Atenção! Não há dados para os parametros informados. ";

class YieldReportPrivate;

// The yield report of one mode, put together in one place for every caller: the data set of the
// mode (Q_RelatorioUnico or Q_RelatorioAgrupado, on "Data_Base"), the layout of the mode reading
// it, and the print-time hook that sets the header texts and fetches the logo once in the life of
// the assembly. The screen keeps one per mode for the life of its window; `pcp050 report` and
// the tests make one per run. Whatever a run adds to the pages belongs here, so that the screen,
// the command and the tests print it alike.
class YieldReport final
{
public:
    // Gives the header when the report starts printing: the screen reads its fields then.
    using HeaderSource = std::function<YieldReportHeader()>;

    explicit YieldReport(YieldMode mode);
    ~YieldReport();
    Q_DISABLE_COPY(YieldReport)

    YieldMode mode() const;
    db::Query &dataSet() const;
    report::Report &report() const;

    // Where the print-time hook takes the header from; until one is given it prints the empty
    // header.
    void setHeaderSource(HeaderSource source);
    // A header known before the run, printed as it is.
    void setHeader(const YieldReportHeader &header);

    // Closes the data set, binds `filter` and opens it again, its columns titled with their names
    // in upper case. False when it found no rows (the caller says SemDados); the data set stays
    // open either way.
    bool open(const YieldFilter &filter);

    // With the chart on, the report ends with the loss chart of the rows it printed
    // (YieldLossChart) and the yield over the period (YieldPeriodChart), and every yield that
    // strays from its planned yield by more than `tolerance` points (0: none) is marked on the
    // report's lines and in the chart. Off, as it starts, the report prints as it always did.
    void setChart(bool on, double tolerance = DefaultYieldTolerance);

private:
    std::unique_ptr<YieldReportPrivate> d;
};

} // namespace yield
