#include "platform/report/fill/TextFitter_p.h"

#include "platform/report/fill/Layout.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Sizes are counted in whole steps; the slack keeps 6.0 / 0.25 from landing just above 24.
constexpr double stepSlack = 1e-9;

int stepsAtMost(double pointSize)
{
    return int(std::floor(pointSize / Layout::pointSizeStep + stepSlack));
}

int stepsBelow(double pointSize)
{
    return int(std::ceil(pointSize / Layout::pointSizeStep - stepSlack)) - 1;
}

} // namespace

TextFitter::TextFitter(QList<TextStyle> &styles)
    : m_styles(styles)
{}

TextFitter::~TextFitter() = default;

int TextFitter::styleIndex(const QFont &font, const QColor &colour)
{
    const TextStyle style{font, colour};
    const qsizetype found = m_styles.indexOf(style);
    if (found >= 0)
        return int(found);
    m_styles.append(style);
    m_measures.push_back(std::make_unique<TextMeasure>(font));
    return int(m_styles.size() - 1);
}

FittedText TextFitter::fit(int style, const QString &text, double widthMm)
{
    const TextMeasure &full = measure(style);
    if (full.clearlyFits(text, widthMm))
        return {style, 0};
    FitKey key{style, widthMm, text};
    if (const auto found = m_fitted.constFind(key); found != m_fitted.constEnd())
        return found.value();
    const double fullWidth = full.widthMm(text);
    const FittedText fitted = fullWidth <= widthMm ? FittedText{style, 0}
                                                   : fitSmaller(style, text, widthMm, fullWidth);
    if (m_fitted.size() >= fittedKept)
        m_fitted.clear();
    m_fitted.insert(std::move(key), fitted);
    return fitted;
}

FittedText TextFitter::fitSmaller(int style, const QString &text, double widthMm, double fullWidth)
{
    const TextMeasure &full = measure(style);
    // A font sized in pixels has no point size to step down from.
    const double fullSize = m_styles.at(style).font.pointSizeF();
    const int floorSteps = int(
        std::ceil(Layout::minimumPointSize / Layout::pointSizeStep - stepSlack));
    const int largestSteps = stepsBelow(fullSize);
    if (fullSize <= 0 || largestSteps < floorSteps || fullWidth <= 0)
        return {style, 0};
    // Widths grow with the size all but exactly: start from the size at which the text would
    // just fit and step down while hinting still keeps it too wide.
    const double fittingSize = fullSize * std::max(0.0, widthMm) / fullWidth;
    int steps = std::clamp(stepsAtMost(fittingSize), floorSteps, largestSteps);
    while (steps > floorSteps && !smaller(style, steps).measure->fits(text, widthMm))
        --steps;
    Smaller &chosen = smaller(style, steps);
    if (chosen.style < 0) {
        const QColor colour = m_styles.at(style).colour;
        chosen.style = styleIndex(fontAt(style, steps), colour);
    }
    // Ascents scale with the size; the measured one of the smaller size is whole dots.
    const double scale = steps * Layout::pointSizeStep / fullSize;
    return {chosen.style, float(full.ascentMm() * (1 - scale))};
}

TextFitter::Smaller &TextFitter::smaller(int style, int steps)
{
    Smaller &entry = m_smaller[(quint64(style) << 32) | quint32(steps)];
    if (!entry.measure)
        entry.measure = std::make_unique<TextMeasure>(fontAt(style, steps));
    return entry;
}

QFont TextFitter::fontAt(int style, int steps) const
{
    QFont font = m_styles.at(style).font;
    font.setPointSizeF(steps * Layout::pointSizeStep);
    return font;
}

} // namespace report
