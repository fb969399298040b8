/*
 * Draws the loss table as a chart of bars, figures and a Pareto line on a report section surface.
 * YieldLossChart::fill asks its source for the table only when the section is filled, then hands
 * it to draw(). draw() first fixes one axis for all pages from the yields and axisTicks(). It then
 * builds a ChartPage for each page and draws, in this order, the headings, the grid, the row
 * shapes, the Pareto line and the row texts. ChartPage keeps references to the surface, the table
 * and the ticks, and scales its design columns to the body's width.
 */
#include "reports/yield/YieldLossChart.h"

#include <QCoreApplication>
#include <QFont>

#include <algorithm>
#include <cmath>

#include "platform/format/DisplayFormat.h"
#include "platform/report/fill/SectionSurface.h"
#include "reports/yield/YieldChartFont.h"
#include "reports/yield/YieldLossTable.h"
#include "reports/yield/YieldPageFrame.h"

namespace yield {

namespace {

// Light bars and a dark alert: apart in grey as well as in colour. Plain values, so nothing is
// built when the module is loaded.
constexpr QRgb BarColour = qRgb(158, 186, 214);
constexpr QRgb AlertColour = qRgb(176, 32, 32);
constexpr QRgb PlannedColour = qRgb(0, 0, 0);
constexpr QRgb ParetoColour = qRgb(64, 64, 64);
constexpr QRgb GridColour = qRgb(200, 200, 200);
constexpr QRgb RuleColour = qRgb(0, 0, 0);

// Where the columns stand across a landscape page's 284.3 mm; a narrower body scales them.
constexpr double DesignWidth = 284.3;
// A column's left and right edges in design millimetres; box() scales them to the body.
struct Span
{
    double left;
    double right;
};
constexpr Span CodeColumn{0, 16};
constexpr Span DescriptionColumn{17, 76};
constexpr Span BarColumn{77, 160};
constexpr Span YieldColumn{161, 177};
constexpr Span PlannedColumn{178, 194};
constexpr Span DeviationColumn{195, 212};
constexpr Span LossColumn{213, 237};
constexpr Span ParetoColumn{241, 268};
constexpr Span ShareColumn{269, 284.3};

// Heights are used as they stand: only the columns' horizontal positions follow the body's width.
constexpr double RowHeight = 3.5;
constexpr double BarHeight = 2.3;
constexpr double HeadingHeight = 4.5;

// All the chart's texts share the translation context "yield::YieldLossChart".
QString tr(const char *text)
{
    return QCoreApplication::translate("yield::YieldLossChart", text);
}

// One page of the chart being drawn: the columns placed on the body, and the scales.
class ChartPage
{
public:
    // m_scale maps design millimetres onto the body: a body 142.15 wide gives 0.5, so BarColumn's
    // 77 to 160 lands 38.5 to 80 from the body's left edge. draw() passes low and high from the
    // first and last ticks, which differ, so barX never divides by zero.
    ChartPage(report::SectionSurface &surface, const YieldLossTable &table, double low, double high,
              const QList<double> &ticks)
        : m_surface(surface)
        , m_table(table)
        , m_scale(surface.body().width() / DesignWidth)
        , m_low(low)
        , m_high(high)
        , m_ticks(ticks)
    {}

    // Only the horizontal span is scaled and shifted by the body's left edge; top and height are
    // taken as given.
    QRectF box(const Span &span, double top, double height = RowHeight) const
    {
        const double left = m_surface.body().left();
        return QRectF(left + span.left * m_scale, top, (span.right - span.left) * m_scale, height);
    }

    // A linear map of a percentage onto the bar column: at scale 1, with low 0 and high 100, the
    // column is 83 wide and 50 lands 41.5 right of its left edge. Values outside low to high fall
    // outside the column, so callers clamp them first.
    double barX(double percent) const
    {
        const QRectF bars = box(BarColumn, 0);
        return bars.left() + (percent - m_low) / (m_high - m_low) * bars.width();
    }

    // The share is clamped to 0 to 100, so a point never leaves its strip.
    double paretoX(double share) const
    {
        const QRectF strip = box(ParetoColumn, 0);
        return strip.left() + std::clamp(share, 0.0, 100.0) / 100 * strip.width();
    }

    // Title, legend and the headings over the columns; returns where the rows start.
    double drawHeadings(bool continued)
    {
        const QRectF body = m_surface.body();
        double y = body.top();
        QString title = tr("Onde os quilos foram perdidos");
        if (continued)
            title += tr(" (continuação)");
        m_surface.addText(QRectF(body.left(), y, body.width() * 0.6, 5), title,
                          chartFont(10, true));
        // The title's line height plus a small gap, then the legend goes below it.
        y += m_surface.lineHeight(chartFont(10, true)) + 0.8;
        y = drawLegend(y);
        // The column headings and, over the bars, the axis's ticks.
        const QFont heading = chartFont(7, true);
        const bool perOrder = m_table.perOrder();
        addHeading(CodeColumn, y, perOrder ? tr("OP") : tr("Código"), Qt::AlignLeft);
        addHeading(DescriptionColumn, y, tr("Descrição"), Qt::AlignLeft);
        addHeading(YieldColumn, y, tr("Rend. %"), Qt::AlignRight);
        addHeading(PlannedColumn, y, tr("Previsto %"), Qt::AlignRight);
        addHeading(DeviationColumn, y, tr("Desvio pts"), Qt::AlignRight);
        addHeading(LossColumn, y, tr("Perda kg"), Qt::AlignRight);
        addHeading(ShareColumn, y, tr("Acum. %"), Qt::AlignRight);
        // One pattern serves the labels of both axes.
        const format::DisplayFormat tickFormat(QStringLiteral("#,0"));
        // Tick labels sit in the heading row, centred over the grid lines that drawGrid draws
        // later at the same x.
        for (double tick : m_ticks)
            addCentred(barX(tick), y, tickFormat.format(tick), heading);
        for (double share : {0.0, 50.0, 100.0})
            addCentred(paretoX(share), y, tickFormat.format(share), heading);
        y += HeadingHeight;
        m_surface.addLine(QPointF(body.left(), y), QPointF(body.right(), y), RuleColour, 0.5);
        // A small gap below the rule keeps the first row off it.
        return y + 0.4;
    }

    void drawGrid(double top, double bottom)
    {
        // A page with no rows has bottom equal to top, so no grid is drawn.
        if (bottom <= top)
            return;
        for (double tick : m_ticks) {
            const double x = barX(tick);
            // Each axis's zero line is the darker 0.5 rule; the other lines are light 0.25 lines.
            m_surface.addLine(QPointF(x, top), QPointF(x, bottom),
                              QColor(tick == 0 ? RuleColour : GridColour), tick == 0 ? 0.5 : 0.25);
        }
        for (double share : {0.0, 50.0, 100.0}) {
            const double x = paretoX(share);
            m_surface.addLine(QPointF(x, top), QPointF(x, bottom),
                              QColor(share == 0 ? RuleColour : GridColour),
                              share == 0 ? 0.5 : 0.25);
        }
    }

    // The bar and the planned tick of a row.
    void drawRowShapes(const YieldLossRow &row, double top)
    {
        // The bar is centred in its row: (3.5 - 2.3) / 2 puts it 0.6 below the row's top.
        const double barTop = top + (RowHeight - BarHeight) / 2;
        // A NaN or infinite yield draws no bar, but drawRowTexts still prints its figures.
        if (std::isfinite(row.yieldPercent)) {
            // The bar grows from 0, which draw's axis always holds, to the clamped yield, so a
            // negative yield draws to the left of 0.
            const double from = barX(std::clamp(0.0, m_low, m_high));
            const double to = barX(std::clamp(row.yieldPercent, m_low, m_high));
            // A yield of exactly 0 would give a zero-width bar, so none is drawn.
            if (to != from) {
                m_surface.addRectangle(QRectF(QPointF(std::min(from, to), barTop),
                                              QPointF(std::max(from, to), barTop + BarHeight)),
                                       QColor(row.outOfTolerance ? AlertColour : BarColour));
            }
        }
        // The planned tick reaches 0.5 above and 0.5 below the bar.
        if (row.plannedYieldPercent && std::isfinite(*row.plannedYieldPercent)) {
            const double x = barX(std::clamp(*row.plannedYieldPercent, m_low, m_high));
            m_surface.addLine(QPointF(x, barTop - 0.5), QPointF(x, barTop + BarHeight + 0.5),
                              PlannedColour, 1.5);
        }
    }

    // The code, description and figures of a row. A page's texts follow all its shapes: no
    // text and shape overlap, and texts in a row cost the page no switches between the two.
    void drawRowTexts(const YieldLossRow &row, double top)
    {
        const QColor ink = row.outOfTolerance ? AlertColour : qRgb(0, 0, 0);
        // Yield and deviation figures and the code turn bold and alert-coloured out of tolerance;
        // the description, planned yield, loss and share stay plain black.
        const QFont &figureFont = row.outOfTolerance ? m_alertFont : m_rowFont;
        m_surface.addText(box(CodeColumn, top), format::DisplayFormat::displayText(row.code),
                          figureFont, ink, Qt::AlignLeft);
        m_surface.addText(box(DescriptionColumn, top), shortDescription(row.description), m_rowFont,
                          Qt::black, Qt::AlignLeft);
        m_surface.addText(box(YieldColumn, top), m_percent.format(row.yieldPercent), figureFont,
                          ink, Qt::AlignRight);
        // Optional figures leave their column blank when the row has no value.
        if (row.plannedYieldPercent) {
            m_surface.addText(box(PlannedColumn, top), m_percent.format(*row.plannedYieldPercent),
                              m_rowFont, Qt::black, Qt::AlignRight);
        }
        if (row.deviationPoints) {
            m_surface.addText(box(DeviationColumn, top), m_percent.format(*row.deviationPoints),
                              figureFont, ink, Qt::AlignRight);
        }
        m_surface.addText(box(LossColumn, top), m_weight.format(row.lossKg), m_rowFont, Qt::black,
                          Qt::AlignRight);
        if (row.cumulativeLossShare) {
            m_surface.addText(box(ShareColumn, top), m_percent.format(*row.cumulativeLossShare),
                              m_rowFont, Qt::black, Qt::AlignRight);
        }
    }

    // The Pareto line through the rows of this page, a dot on each.
    void drawPareto(const QList<QPointF> &points)
    {
        // Lines join consecutive points on this page only, so no segment crosses a page break.
        for (qsizetype index = 1; index < points.size(); ++index)
            m_surface.addLine(points.at(index - 1), points.at(index), ParetoColour, 1);
        for (const QPointF &point : points) {
            m_surface.addRectangle(QRectF(point.x() - 0.5, point.y() - 0.5, 1, 1), ParetoColour);
        }
    }

private:
    // An order that made several products names the first and counts the others: all of them
    // would run over the bars (the "Resumo" sheet lists them all).
    static QString shortDescription(const QString &description)
    {
        // For example, "A; B; C" becomes "A (+2)"; a description without "; " comes back
        // unchanged.
        const QStringList products = description.split(QStringLiteral("; "));
        if (products.size() < 2)
            return description;
        return products.first() + QStringLiteral(" (+%1)").arg(products.size() - 1);
    }

    // Items are laid left to right with x advancing past each one; the result is the y below the
    // legend's line.
    double drawLegend(double y)
    {
        const QFont font = chartFont(7);
        const double height = m_surface.lineHeight(font);
        const double left = m_surface.body().left();
        double x = left;
        const auto swatch = [&](QRgb colour) {
            m_surface.addRectangle(QRectF(x, y + height / 2 - 1.2, 6, 2.4), QColor(colour));
            x += 7;
        };
        const auto words = [&](const QString &text, double width) {
            m_surface.addText(QRectF(x, y, width, height), text, font);
            x += width + 3;
        };
        swatch(BarColour);
        words(tr("Rendimento real %"), 28);
        // The planned marker copies the rows' tick: a vertical 1.5-wide line, 3.4 tall, centred on
        // the line.
        m_surface.addLine(QPointF(x + 3, y + height / 2 - 1.7),
                          QPointF(x + 3, y + height / 2 + 1.7), PlannedColour, 1.5);
        x += 7;
        words(tr("Rendimento previsto %"), 32);
        // The Pareto marker is a 6-long horizontal line in the Pareto colour.
        m_surface.addLine(QPointF(x, y + height / 2), QPointF(x + 6, y + height / 2), ParetoColour,
                          1);
        x += 7;
        words(tr("Perda acumulada % (Pareto)"), 38);
        swatch(AlertColour);
        // A tolerance of 0 or less states that no row is marked, matching the table's own
        // tolerance > 0 test.
        const double tolerance = m_table.tolerance();
        const QString toleranceText
            = tolerance > 0
                  ? tr("Fora da tolerância: desvio além de %1 pontos")
                        .arg(
                            format::DisplayFormat(QString(layout::PercentFormat)).format(tolerance))
                  : tr("Sem tolerância: nenhuma linha marcada");
        words(toleranceText, 70);
        return y + height + 1.5;
    }

    void addHeading(const Span &span, double top, const QString &text, Qt::Alignment alignment)
    {
        m_surface.addText(box(span, top, HeadingHeight), text, chartFont(7, true), Qt::black,
                          alignment);
    }

    // The label's box is 12 wide and centred on x.
    void addCentred(double x, double top, const QString &text, const QFont &font)
    {
        m_surface.addText(QRectF(x - 6, top, 12, HeadingHeight), text, font, Qt::black,
                          Qt::AlignHCenter);
    }

    report::SectionSurface &m_surface;
    const YieldLossTable &m_table;
    const double m_scale;
    const double m_low;
    const double m_high;
    // Held by reference, so the list must outlive the page; draw's ticks live through its whole
    // loop.
    const QList<double> &m_ticks;
    // Built once a page, not once a row.
    const QFont m_rowFont = chartFont(7);
    const QFont m_alertFont = chartFont(7, true);
    const format::DisplayFormat m_percent{QString(layout::PercentFormat)};
    const format::DisplayFormat m_weight{QString(layout::WeightFormat)};
};

} // namespace

YieldLossChart::YieldLossChart(TableSource source)
    : m_source(std::move(source))
{}

YieldLossChart::~YieldLossChart() = default;

// The table is read from the source only now, when the section is filled.
void YieldLossChart::fill(report::SectionSurface &surface) const
{
    draw(m_source(), surface);
}

QList<double> YieldLossChart::axisTicks(double low, double high)
{
    // Non-finite or reversed bounds give no ticks.
    if (!std::isfinite(low) || !std::isfinite(high) || high < low)
        return {};
    // A zero-width range is widened by 1 so that the step comes out positive.
    if (high == low)
        high = low + 1;
    // About five intervals, the step the first round one at least that wide.
    const double raw = (high - low) / 5;
    // For example, low 0 and high 130 give raw 26 and magnitude 10. Factors 1 and 2 fall short, so
    // 5 gives a step of 50, and the ticks are 0, 50, 100, 150.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // When raw lies above 5 times the magnitude, none of the factors reaches it, and the next
    // power of ten is used.
    double step = magnitude * 10;
    for (double factor : {1.0, 2.0, 5.0}) {
        // The small tolerance stops rounding error from skipping a factor that equals raw.
        if (factor * magnitude >= raw * (1 - 1e-9)) {
            step = factor * magnitude;
            break;
        }
    }
    // The 1e-9 nudges keep a bound lying on a multiple of step from gaining an extra tick beyond
    // it.
    const auto first = std::floor(low / step + 1e-9);
    const auto last = std::ceil(high / step - 1e-9);
    QList<double> ticks;
    for (double n = first; n <= last; ++n)
        ticks.append(n * step == 0 ? 0.0 : n * step);
    return ticks;
}

void YieldLossChart::draw(const YieldLossTable &table, report::SectionSurface &surface)
{
    // The axis holds 0 to 100 and every yield and planned yield there is.
    double low = 0;
    double high = 100;
    // The axis starts at 0 to 100 and widens to any finite yield or planned yield. A yield of 112
    // gives high 112, a step of 50 and ticks 0, 50, 100, 150.
    for (const YieldLossRow &row : table.rows()) {
        for (const std::optional<double> value :
             {std::optional<double>(row.yieldPercent), row.plannedYieldPercent}) {
            if (value && std::isfinite(*value)) {
                low = std::min(low, *value);
                high = std::max(high, *value);
            }
        }
    }
    const QList<double> ticks = axisTicks(low, high);
    // The axis runs from the first tick to the last, so every tick falls on the bar column.
    low = ticks.first();
    high = ticks.last();

    const QList<YieldLossRow> &rows = table.rows();
    qsizetype next = 0;
    bool continued = false;
    // A do/while loop, so an empty table still draws one page with headings and legend.
    do {
        // A new page is started only after the first page.
        if (continued)
            surface.newPage();
        ChartPage page(surface, table, low, high, ticks);
        const double rowsTop = page.drawHeadings(continued);
        const double bottom = surface.body().bottom();
        // At least one row a page, so that a body too short for one still comes to an end.
        const qsizetype fits = std::max<qsizetype>(1, qsizetype((bottom - rowsTop) / RowHeight));
        const qsizetype end = std::min(rows.size(), next + fits);
        // The grid spans only the rows drawn on this page.
        page.drawGrid(rowsTop, rowsTop + (end - next) * RowHeight);
        const auto rowTop = [&](qsizetype index) { return rowsTop + (index - next) * RowHeight; };
        QList<QPointF> pareto;
        // Shapes come first, then the Pareto line, then all the texts, so texts lie over every
        // shape.
        for (qsizetype index = next; index < end; ++index) {
            const YieldLossRow &row = rows.at(index);
            page.drawRowShapes(row, rowTop(index));
            // Rows without a share add no Pareto point; this is the case when nothing was lost
            // anywhere.
            if (row.cumulativeLossShare) {
                pareto.append(
                    QPointF(page.paretoX(*row.cumulativeLossShare), rowTop(index) + RowHeight / 2));
            }
        }
        page.drawPareto(pareto);
        for (qsizetype index = next; index < end; ++index)
            page.drawRowTexts(rows.at(index), rowTop(index));
        next = end;
        continued = true;
    } while (next < rows.size());
}

} // namespace yield
