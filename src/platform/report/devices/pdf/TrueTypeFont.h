#pragma once

#include <QByteArray>
#include <QHash>
#include <QRectF>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QRawFont;

namespace report::pdf {

// A font with TrueType outlines, read from its tables: the metrics a PDF font descriptor needs
// and a copy of the font that keeps the outlines of the glyphs a document uses and no others.
class TrueTypeFont
{
public:
    // Nothing when the font has no TrueType outlines (a CFF font, a bitmap font) or its
    // tables are damaged.
    static std::optional<TrueTypeFont> read(const QRawFont &font);
    // The same from the font's tables by their four-letter tag ("head", "glyf"...), each
    // empty when the font has no such table. The file's tables are outside input: anything
    // may be in them.
    using TableSource = std::function<QByteArray(const char *tag)>;
    static std::optional<TrueTypeFont> read(const TableSource &tables);

    int unitsPerEm() const { return m_unitsPerEm; }
    int glyphCount() const { return m_glyphCount; }
    // The advance of `glyph` in font units.
    int advance(quint32 glyph) const;
    // How much closer `right` stands to `left` than their advances say (negative: closer), in
    // font units, from the font's kerning table.
    int kerning(quint32 left, quint32 right) const;
    QRect boundingBox() const { return m_boundingBox; } // font units, y up
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int capHeight() const { return m_capHeight; }
    double italicAngle() const { return m_italicAngle; }
    bool fixedPitch() const { return m_fixedPitch; }
    // The name a PostScript program would call the face by; empty when the font has none.
    QByteArray postScriptName() const { return m_postScriptName; }

    // A font file with every glyph number in place but outlines only for `used` (indexed by
    // glyph number; glyphs that others are built from are kept too). Glyph 0 always stays.
    QByteArray subset(std::vector<bool> used) const;

private:
    // The outline of `glyph` within the glyf table.
    QByteArray outline(quint32 glyph) const;
    // `used` and the glyphs that composite glyphs among them are built from, and theirs.
    std::vector<bool> withComponents(std::vector<bool> used) const;
    // The tables of the font file that keeps the outlines of the `kept` glyphs only.
    std::map<quint32, QByteArray> subsetTables(const std::vector<bool> &kept) const;

    QHash<quint32, QByteArray> m_tables; // by tag, as read
    int m_unitsPerEm = 1000;
    int m_glyphCount = 0;
    bool m_longOffsets = false;
    QRect m_boundingBox;
    int m_ascent = 0;
    int m_descent = 0;
    int m_capHeight = 0;
    double m_italicAngle = 0;
    bool m_fixedPitch = false;
    QByteArray m_postScriptName;
    std::vector<quint16> m_advances;                   // by glyph, from the horizontal metrics
    std::vector<std::pair<quint32, qint16>> m_kerning; // (left << 16 | right, value), sorted
};

} // namespace report::pdf
