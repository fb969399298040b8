#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <memory>

namespace report {

// Measures text of one font at the engine's fixed resolution, so that every device cuts texts
// at the same character. Most texts are digits and plain letters: their advances are kept in a
// table and summed, and only a text that comes close to its box is measured in full.
class TextMeasure
{
public:
    explicit TextMeasure(const QFont &font);

    // The text as far as it fits `widthMm`, cut where a box of that width would clip it: at the
    // end, or at the start for right-aligned text.
    QString fit(const QString &text, double widthMm, bool alignedRight = false) const;
    double widthMm(const QString &text) const;
    double lineHeightMm() const { return m_lineHeightMm; }

    // Arial and the other faces the layouts name map to their metric-compatible free faces.
    static void installFontSubstitutions();
    // Takes away the substitutions installFontSubstitutions() added (see
    // releaseSharedResources()).
    static void removeFontSubstitutions();

private:
    std::unique_ptr<QFontMetricsF> m_metrics;
    std::array<float, 256> m_advanceMm {};
    double m_lineHeightMm = 0;
};

} // namespace report
