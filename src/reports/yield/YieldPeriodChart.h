#pragma once

#include <functional>

#include "platform/report/model/PageSection.h"

namespace yield {

class YieldPeriodSeries;

// "Yield over the period": the overall yield of each day (each week over a long period) of the
// run as a line, with the period's planned yield as a reference line, on a page of its own after
// the loss chart. A day without input has no point: the line breaks there rather than fall to 0.
class YieldPeriodChart final : public report::PageSection
{
public:
    // Gives the series when the section is drawn.
    using SeriesSource = std::function<YieldPeriodSeries()>;

    explicit YieldPeriodChart(SeriesSource source);
    ~YieldPeriodChart() override;

    void fill(report::SectionSurface &surface) const override;

    // Draws `series` from the top of the surface's body on.
    static void draw(const YieldPeriodSeries &series, report::SectionSurface &surface);

private:
    SeriesSource m_source;
};

} // namespace yield
