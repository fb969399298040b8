/*
 * Measures text in millimetres against a fixed 1200 dpi device, so the results depend on no screen
 * or printer. Each measurer caches the advances of the first 256 code points for a quick fit test
 * and measures the whole text only when that test cannot decide.
 */
#include "platform/report/TextMeasure_p.h"

#include "platform/report/Layout.h"

#include <QImage>

namespace report {

namespace {

// One dot at 1200 dpi is 25.4/1200 ≈ 0.0212 mm.
constexpr double mmPerDot = 25.4 / Layout::measureDpi;

// A paint device whose only purpose is to pin the resolution fonts are measured at.
const QImage &measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        // 1200 dpi is qRound(1200 / 0.0254) = 47244 dots per metre.
        const int dotsPerMeter = qRound(Layout::measureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace

TextMeasure::TextMeasure(const QFont &font)
{
    installFontSubstitutions();
    m_metrics = std::make_unique<QFontMetricsF>(font, &measureDevice());
    m_lineHeightMm = m_metrics->height() * mmPerDot;
    m_ascentMm = m_metrics->ascent() * mmPerDot;
    for (int c = 0; c < 256; ++c)
        m_advanceMm[c] = float(m_metrics->horizontalAdvance(QChar(c)) * mmPerDot);
}

double TextMeasure::widthMm(const QString &text) const
{
    return m_metrics->horizontalAdvance(text) * mmPerDot;
}

bool TextMeasure::fits(const QString &text, double widthMm) const
{
    // For a 50 mm box, a cached sum of 48 mm passes at once (below 48.5) and 49 mm is measured in
    // full; a character past 255 sets the estimate to the full width, which always fails the quick
    // test.
    double estimate = 0;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code >= 256) {
            estimate = widthMm;   // unknown advance: measure in full below
            break;
        }
        estimate += m_advanceMm[code];
    }
    // Kerning makes the sum slightly wrong either way; only texts near the edge are measured.
    return estimate < widthMm * 0.97 || this->widthMm(text) <= widthMm;
}

void TextMeasure::installFontSubstitutions()
{
    // The lambda runs only on the first call, and a face that already has a substitute is left as
    // it is.
    static const bool installed = [] {
        if (QFont::substitutes(QStringLiteral("Arial")).isEmpty())
            QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        if (QFont::substitutes(QStringLiteral("Times New Roman")).isEmpty()) {
            QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                                      QStringLiteral("Liberation Serif"));
        }
        if (QFont::substitutes(QStringLiteral("Courier New")).isEmpty()) {
            QFont::insertSubstitution(QStringLiteral("Courier New"),
                                      QStringLiteral("Liberation Mono"));
        }
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace report
