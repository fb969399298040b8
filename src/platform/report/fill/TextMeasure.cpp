#include "platform/report/fill/TextMeasure_p.h"

#include "platform/report/fill/Layout.h"

#include <QImage>
#include <QStringList>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace report {

namespace {

constexpr double mmPerDot = 25.4 / Layout::measureDpi;

// A paint device whose only purpose is to pin the resolution fonts are measured at.
const QImage &measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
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

bool TextMeasure::clearlyFits(const QString &text, double widthMm) const
{
    double estimate = 0;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code >= 256)
            return false; // unknown advance: to be measured in full
        estimate += m_advanceMm[code];
    }
    // Kerning makes the sum slightly wrong either way.
    return estimate < widthMm * 0.97;
}

bool TextMeasure::fits(const QString &text, double widthMm) const
{
    // Only texts near the edge are measured.
    return clearlyFits(text, widthMm) || this->widthMm(text) <= widthMm;
}

namespace {

// The faces the layouts name and their metric-compatible free faces.
constexpr std::array<std::pair<const char *, const char *>, 3> substitutes{{
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
}};

struct Substitutions
{
    std::mutex mutex;
    std::atomic<bool> installed = false;
    QStringList added; // only what the engine added, so only that is taken away again
};

Substitutions &substitutions()
{
    static Substitutions state;
    return state;
}

} // namespace

void TextMeasure::installFontSubstitutions()
{
    Substitutions &state = substitutions();
    if (state.installed.load(std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.installed.load(std::memory_order_relaxed))
        return;
    // A program that maps these faces itself keeps its own choice.
    for (const auto &[family, substitute] : substitutes) {
        const QString name = QLatin1StringView(family);
        if (!QFont::substitutes(name).isEmpty())
            continue;
        QFont::insertSubstitution(name, QLatin1StringView(substitute));
        state.added.append(name);
    }
    state.installed.store(true, std::memory_order_release);
}

void TextMeasure::removeFontSubstitutions()
{
    Substitutions &state = substitutions();
    const std::lock_guard<std::mutex> lock(state.mutex);
    for (const QString &family : std::as_const(state.added))
        QFont::removeSubstitutions(family);
    state.added.clear();
    state.installed.store(false, std::memory_order_release);
}

} // namespace report
