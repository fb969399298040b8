#pragma once

#include "platform/report/devices/pdf/TrueTypeFont.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>

#include <optional>

#include <vector>

namespace report::pdf {

class PdfObjectWriter;

// A text ready for a content stream: the glyph string operator with its kerning, and its width.
struct PdfText
{
    QByteArray showOperator; // "<...> Tj" or "[...] TJ"
    double widthEm = 0;      // in ems of the font's size
};

// One font face of a document, embedded as a subset with glyph numbers as character codes
// (Identity-H), and a map from those glyphs back to the characters so that readers can copy
// and search the text.
class EmbeddedFont
{
public:
    // `objectId`: the number the font's dictionary gets; the rest are reserved at the end.
    EmbeddedFont(const QRawFont &face, TrueTypeFont font, int objectId);

    int objectId() const { return m_objectId; }
    // Height of the line's top above the baseline, in ems, as Qt lays text out.
    double ascentEm() const { return m_ascentEm; }

    // Nothing when the face has no glyph for one of the characters: another font would have
    // to draw it.
    std::optional<PdfText> shape(const QString &line);

    // Writes the font's objects; call once, after the last page.
    void writeObjects(PdfObjectWriter &writer) const;

private:
    QByteArray postScriptName() const;

    QRawFont m_face; // at a pixel size of one em in font units
    TrueTypeFont m_font;
    int m_objectId = 0;
    double m_ascentEm = 0;
    std::vector<bool> m_used;
    std::vector<char16_t> m_characters; // by glyph: the character it was drawn for
};

} // namespace report::pdf
