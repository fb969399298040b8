/*
 * Draws a line chart of a period's yield onto a report section's surface, in millimetres from the
 * top of its body. fill asks the source for the series each time the section is drawn, and draw
 * then sets down, in order, the title, a legend, a grid with tick labels, date labels under the
 * plot, the planned reference line and the series' line with its marks. The vertical range comes
 * from YieldLossChart::axisTicks over every real and planned yield, and points share the plot's
 * width in equal slots. Days without a yield leave gaps in the line.
 */
#include "reports/yield/YieldPeriodChart.h"

#include <QCoreApplication>
#include <QFont>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/format/DisplayFormat.h"
#include "platform/report/fill/SectionSurface.h"
#include "reports/yield/YieldChartFont.h"
#include "reports/yield/YieldLossChart.h"
#include "reports/yield/YieldPageFrame.h"
#include "reports/yield/YieldPeriodSeries.h"

namespace yield {

namespace {

// A dark line over light grid lines: apart in grey as well as in colour.
constexpr QRgb LineColour = qRgb(31, 73, 125);
constexpr QRgb PlannedColour = qRgb(0, 0, 0);
constexpr QRgb GridColour = qRgb(200, 200, 200);
constexpr QRgb RuleColour = qRgb(0, 0, 0);

// The plot's frame inside the body, in millimetres.
constexpr double AxisLabelWidth = 16;
constexpr double DayLabelHeight = 5;
constexpr double LongestPlot = 120;
// Day labels at least this far apart.
constexpr double DayLabelSpacing = 14;
constexpr double MarkSize = 1.2;

QString tr(const char *text)
{
    return QCoreApplication::translate("yield::YieldPeriodChart", text);
}

// The format of an axis's ticks: as many decimals as its step needs.
QString tickFormat(const QList<double> &ticks)
{
    // The step is the distance between the first two ticks; with fewer than two ticks it counts as
    // 1. A step of 0.5 gives one decimal and 0.25 gives two; the 1e-9 slack keeps a step such as
    // 0.09999999 from rounding down to the next format.
    const double step = ticks.size() > 1 ? ticks.at(1) - ticks.at(0) : 1;
    if (step >= 1 - 1e-9)
        return QStringLiteral("#,0");
    if (step >= 0.1 - 1e-9)
        return QStringLiteral("#,0.0");
    return QStringLiteral("#,0.00");
}

} // namespace

YieldPeriodChart::YieldPeriodChart(SeriesSource source)
    : m_source(std::move(source))
{}

YieldPeriodChart::~YieldPeriodChart() = default;

void YieldPeriodChart::fill(report::SectionSurface &surface) const
{
    // The source is called on every fill, so the series reflects its data when the section is
    // drawn, not when it was built.
    draw(m_source(), surface);
}

void YieldPeriodChart::draw(const YieldPeriodSeries &series, report::SectionSurface &surface)
{
    const QRectF body = surface.body();
    const QFont titleFont = chartFont(10, true);
    const QFont text = chartFont(7);
    double y = body.top();
    surface.addText(QRectF(body.left(), y, body.width() * 0.6, 5),
                    series.isWeekly() ? tr("Rendimento no período, por semana")
                                      : tr("Rendimento no período, por dia"),
                    titleFont);
    // The legend starts 0.8 mm below the title's line.
    y += surface.lineHeight(titleFont) + 0.8;

    // The legend: the line, and the reference the period was planned at.
    const double legendHeight = surface.lineHeight(text);
    const format::DisplayFormat percent{QString(layout::PercentFormat)};
    double x = body.left();
    surface.addLine(QPointF(x, y + legendHeight / 2), QPointF(x + 6, y + legendHeight / 2),
                    LineColour, 1.5);
    // Each legend entry is a 6 mm line sample, its text 7 mm from the entry's start, and a 3 mm
    // gap after the 28 mm text.
    x += 7;
    surface.addText(QRectF(x, y, 28, legendHeight), tr("Rendimento real %"), text);
    x += 31;
    const std::optional<double> planned = series.plannedYieldPercent();
    if (planned) {
        surface.addLine(QPointF(x, y + legendHeight / 2), QPointF(x + 6, y + legendHeight / 2),
                        PlannedColour, 0.75);
        x += 7;
        surface.addText(QRectF(x, y, 60, legendHeight),
                        tr("Rendimento previsto do período: %1 %").arg(percent.format(*planned)),
                        text);
    } else {
        surface.addText(QRectF(x, y, 60, legendHeight), tr("Sem rendimento previsto"), text);
    }
    y += legendHeight + 2;

    // The axis holds every yield of the period and the planned one.
    const QList<YieldPeriodPoint> &points = series.points();
    // Starting at +∞ and -∞ lets the first value that counts set both ends; include ignores
    // missing, NaN and infinite values.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    const auto include = [&low, &high](const std::optional<double> &value) {
        if (value && std::isfinite(*value)) {
            low = std::min(low, *value);
            high = std::max(high, *value);
        }
    };
    for (const YieldPeriodPoint &point : points)
        include(point.yieldPercent);
    include(planned);
    // Still infinite only when no value counted, as with no points and no plan; the axis then
    // spans 0 to 100.
    if (!std::isfinite(low)) {
        low = 0;
        high = 100;
    }
    const QList<double> ticks = YieldLossChart::axisTicks(low, high);
    // The plot spans exactly from the first tick to the last, so the lowest tick lies on the
    // plot's bottom.
    low = ticks.first();
    high = ticks.last();

    // The plot takes what is left of the body under the legend, above the day labels, up to 120
    // mm, and never less than 10 mm.
    const double plotHeight = std::min(LongestPlot, body.bottom() - y - DayLabelHeight);
    const QRectF plot(body.left() + AxisLabelWidth, y, body.width() - AxisLabelWidth,
                      std::max(10.0, plotHeight));
    const auto yOf = [&](double value) {
        // For example, with ticks from 80 to 100 on a 100 mm plot, a yield of 90 lands 50 mm above
        // the bottom.
        return plot.bottom() - (value - low) / (high - low) * plot.height();
    };
    // Each point is centred in an equal slot: 10 points on 200 mm give 20 mm slots, centred at 10,
    // 30, … mm from the plot's left edge.
    const double slot = points.isEmpty() ? plot.width() : plot.width() / points.size();
    const auto xOf = [&](qsizetype index) { return plot.left() + (index + 0.5) * slot; };

    // Grid and tick labels.
    const format::DisplayFormat tickText{tickFormat(ticks)};
    for (const double tick : ticks) {
        const double at = yOf(tick);
        surface.addLine(QPointF(plot.left(), at), QPointF(plot.right(), at),
                        QColor(tick == low ? RuleColour : GridColour), tick == low ? 0.5 : 0.25);
        surface.addText(QRectF(body.left(), at - legendHeight / 2, AxisLabelWidth - 1.5,
                               legendHeight),
                        tickText.format(tick), text, Qt::black, Qt::AlignRight);
    }
    surface.addLine(plot.topLeft(), plot.bottomLeft(), RuleColour, 0.5);

    // Day (or week) labels under the plot, as many as fit apart.
    const qsizetype every = std::max<qsizetype>(1, qsizetype(std::ceil(DayLabelSpacing / slot)));
    for (qsizetype index = 0; index < points.size(); index += every) {
        const double at = xOf(index);
        surface.addLine(QPointF(at, plot.bottom()), QPointF(at, plot.bottom() + 1), RuleColour,
                        0.5);
        surface.addText(QRectF(at - DayLabelSpacing / 2, plot.bottom() + 1.2, DayLabelSpacing,
                               legendHeight),
                        points.at(index).first.toString(QStringLiteral("dd/MM")), text, Qt::black,
                        Qt::AlignHCenter);
    }

    // The reference line is added after the grid and before the series, so the series' line and
    // marks come after it.
    if (planned) {
        surface.addLine(QPointF(plot.left(), yOf(*planned)), QPointF(plot.right(), yOf(*planned)),
                        PlannedColour, 0.75);
    }
    // The line joins neighbouring points that have a yield; a mark on every such point, so that
    // a point alone (a period of one day) shows too.
    for (qsizetype index = 0; index < points.size(); ++index) {
        const std::optional<double> &value = points.at(index).yieldPercent;
        if (!value)
            continue;
        const QPointF here(xOf(index), yOf(*value));
        // A segment joins a point only to a previous point that has a yield, so a day without
        // input breaks the line.
        if (index > 0 && points.at(index - 1).yieldPercent) {
            surface.addLine(QPointF(xOf(index - 1), yOf(*points.at(index - 1).yieldPercent)), here,
                            LineColour, 1.5);
        }
        // A 1.2 mm square is centred on each point that has a yield.
        surface.addRectangle(QRectF(here.x() - MarkSize / 2, here.y() - MarkSize / 2, MarkSize,
                                    MarkSize),
                             QColor(LineColour));
    }
}

} // namespace yield
