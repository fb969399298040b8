#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <memory>

namespace report {

// Measures text of one font at the engine's fixed resolution, so that every device sizes texts
// the same way. Most texts are digits and plain letters: their advances are kept in a table and
// summed, and only a text that comes close to its box is measured in full.
class TextMeasure
{
public:
    explicit TextMeasure(const QFont &font);

    bool fits(const QString &text, double widthMm) const;
    // By the sum of cached advances alone: false for a text near the edge or wider.
    bool clearlyFits(const QString &text, double widthMm) const;
    double widthMm(const QString &text) const;
    double lineHeightMm() const { return m_lineHeightMm; }
    double ascentMm() const { return m_ascentMm; }

    // Arial and the other faces the layouts name map to their metric-compatible free faces.
    static void installFontSubstitutions();
    // Takes away the substitutions installFontSubstitutions() added (see
    // releaseSharedResources()).
    static void removeFontSubstitutions();

private:
    std::unique_ptr<QFontMetricsF> m_metrics;
    std::array<float, 256> m_advanceMm{};
    double m_lineHeightMm = 0;
    double m_ascentMm = 0;
};

} // namespace report
