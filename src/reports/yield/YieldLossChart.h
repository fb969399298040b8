#pragma once

#include <QList>

#include <functional>

#include "platform/report/model/PageSection.h"

namespace yield {

class YieldLossTable;

// "Where the kilos went": the loss table drawn as the section that ends the yield report. One
// horizontal bar per row of the table (a product, or a production order), largest loss first:
// the bar is the yield as the report prints it, a tick on it the planned yield, and beside it
// the yield, the planned yield, the deviation in points and the loss in kg as figures, then the
// cumulative share of the loss as a Pareto line. A row out of tolerance is drawn in the alert
// colour, and the legend on every page states the tolerance. The section runs over as many
// pages as the rows need, repeating its headings.
//
// The colours differ in lightness as well as in hue, so a page printed in grey keeps them apart.
class YieldLossChart final : public report::PageSection
{
public:
    // Gives the table when the section is drawn: read then from the rows the report read.
    using TableSource = std::function<YieldLossTable()>;

    explicit YieldLossChart(TableSource source);
    ~YieldLossChart() override;

    void fill(report::SectionSurface &surface) const override;

    // Draws `table` from the top of the surface's body on.
    static void draw(const YieldLossTable &table, report::SectionSurface &surface);

    // The ticks of an axis that runs at least from `low` to `high`: round values (1, 2 or 5
    // times a power of ten apart), the first at or below `low` and the last at or above `high`.
    static QList<double> axisTicks(double low, double high);

private:
    TableSource m_source;
};

} // namespace yield
