#pragma once

#include "platform/report/fill/TextMeasure_p.h"
#include "platform/report/pages/Document.h"

#include <QHash>

#include <memory>
#include <unordered_map>
#include <vector>

namespace report {

// How a text is set in its box: in which style, and how far below the box's top it hangs.
struct FittedText
{
    int style = -1; // index into the document's styles
    float dropMm = 0;
};

// The text styles of a document being laid out, each with its measure, and the one rule by
// which every text meets its box: no character is ever dropped, since a figure without its
// minus or an order number without its first digit reads as another, valid value. A text too
// wide for its box is set in a smaller size of its font (Layout::pointSizeStep steps, down to
// Layout::minimumPointSize) and lowered so that its baseline stays on the line of its
// neighbours; one still too wide at that size runs past the box on the side away from its
// alignment edge. Texts that fit, nearly all of them, cost one sum of cached advances.
class TextFitter
{
public:
    explicit TextFitter(QList<TextStyle> &styles);
    ~TextFitter();

    // The style's index in the document, added when new.
    int styleIndex(const QFont &font, const QColor &colour);
    const TextMeasure &measure(int style) const { return *m_measures.at(style); }

    FittedText fit(int style, const QString &text, double widthMm);

private:
    // A smaller size of a style, in steps of Layout::pointSizeStep: measured when tried, added
    // to the document only when a text is set in it.
    struct Smaller
    {
        std::unique_ptr<TextMeasure> measure;
        int style = -1;
    };

    Smaller &smaller(int style, int steps);
    QFont fontAt(int style, int steps) const;
    // A text `fullWidth` wide in its style, wider than its box.
    FittedText fitSmaller(int style, const QString &text, double widthMm, double fullWidth);

    // Texts near the edge of their box or past it, fitted already: a description repeated on
    // every row is shaped once, not at each size tried on each row.
    struct FitKey
    {
        int style;
        double widthMm;
        QString text;
        bool operator==(const FitKey &) const = default;
        friend size_t qHash(const FitKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.style, key.widthMm, key.text);
        }
    };
    static constexpr qsizetype fittedKept = 4096;

    QList<TextStyle> &m_styles;
    std::vector<std::unique_ptr<TextMeasure>> m_measures; // one per style
    std::unordered_map<quint64, Smaller> m_smaller;       // by style and size
    QHash<FitKey, FittedText> m_fitted;
};

} // namespace report
