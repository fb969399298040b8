/*
 * Turns lines of text into glyph strings for a PDF content stream, then writes one TrueType face
 * as an embedded subset. shape() maps each character to a glyph of the face, marks that glyph as
 * used and records the first character it stood for, and builds a plain Tj or a kerned TJ operator
 * with the text's width. writeObjects() reads those two per-glyph tables to write the composite
 * font, its descendant font with widths for the used glyphs only, the descriptor, the subset
 * program and the ToUnicode map. Every shape() call must therefore come before writeObjects(), or
 * the glyphs it marks are left out of the subset.
 */
#include "platform/report/devices/pdf/EmbeddedFont.h"

#include "platform/report/devices/pdf/PdfObjectWriter.h"

#include <QCryptographicHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace report::pdf {

namespace {

const char hexDigits[] = "0123456789ABCDEF";

// Writes the low 16 bits of value as four upper-case hex digits, most significant first; for
// example 300 gives "012C".
void appendHex4(QByteArray &out, unsigned value)
{
    const char digits[4] = {hexDigits[(value >> 12) & 0xf], hexDigits[(value >> 8) & 0xf],
                            hexDigits[(value >> 4) & 0xf], hexDigits[value & 0xf]};
    out.append(digits, 4);
}

// Letters, digits and signs of the alphabetic scripts sit one glyph after another. Combining
// marks, invisible format characters (a soft hyphen) and the scripts whose letters join or
// reorder need a shaper, which only the painter has.
bool drawnGlyphAfterGlyph(QChar c)
{
    // A surrogate half is refused below as well, so any character outside the Basic Multilingual
    // Plane sends the whole line to the painter.
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        break;
    default:
        return false;
    }
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
        return false;
    default:
        return true;
    }
}

} // namespace

// Both per-glyph tables are sized to the font's glyph count, so shape() can index them by glyph
// number and refuse any glyph outside them.
EmbeddedFont::EmbeddedFont(const QRawFont &face, TrueTypeFont font, int objectId)
    : m_face(face)
    , m_font(std::move(font))
    , m_objectId(objectId)
{
    // At one em in font units the advances come out in font units and unrounded.
    m_face.setPixelSize(m_font.unitsPerEm());
    // The ascent comes out in font units at this pixel size, so dividing by units per em gives
    // ems; for example 1900 at 2048 units per em is about 0.93 em.
    m_ascentEm = m_face.ascent() / m_font.unitsPerEm();
    m_used.assign(m_font.glyphCount(), false);
    m_characters.assign(m_font.glyphCount(), 0);
}

std::optional<PdfText> EmbeddedFont::shape(const QString &line)
{
    const qsizetype length = line.size();
    // One refused character refuses the whole line, so a line is never drawn half by this font and
    // half by another.
    if (!std::all_of(line.cbegin(), line.cend(), drawnGlyphAfterGlyph))
        return std::nullopt;
    QVarLengthArray<quint32, 64> glyphs(length);
    int glyphCount = int(length);
    // An empty line skips the lookup and comes out as "<> Tj" with a width of zero.
    if (length > 0
        && !m_face.glyphIndexesForChars(line.constData(), int(length), glyphs.data(), &glyphCount))
        return std::nullopt;
    // One glyph per UTF-16 unit is expected; any other count means glyphs and characters no longer
    // line up index by index.
    if (glyphCount != length)
        return std::nullopt;
    const double unitsPerEm = m_font.unitsPerEm();
    PdfText text;
    QByteArray hex;
    QByteArray array;
    bool kerned = false;
    double width = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const quint32 glyph = glyphs[i];
        // Glyph 0 is the face's missing-glyph box, so a character the face lacks refuses the line
        // instead of printing that box.
        if (glyph == 0 || glyph >= m_used.size())
            return std::nullopt;
        m_used[glyph] = true;
        // Only the first character drawn with a glyph is kept, so later characters that map to the
        // same glyph do not change its ToUnicode entry.
        if (m_characters[glyph] == 0)
            m_characters[glyph] = line.at(i).unicode();
        appendHex4(hex, glyph);
        // The font's own advances, as a reader draws a glyph string, moved by the kerning of
        // each pair.
        const int kerning = i + 1 < length ? m_font.kerning(glyph, glyphs[i + 1]) : 0;
        // The width is in font units. For example, advances of 600 and 500 with a kerning of -50
        // between them give 1050; at 1000 units per em the TJ array gets 50 after the first glyph.
        width += m_font.advance(glyph) + kerning;
        // The glyphs gathered so far are closed into one string before the adjustment, so each
        // kerned pair splits the glyph string.
        if (kerning != 0) {
            // TJ moves the next glyph back by thousandths of an em.
            array += '<' + hex + "> ";
            appendNumber(array, -kerning * 1000.0 / unitsPerEm);
            array += ' ';
            hex.clear();
            kerned = true;
        }
    }
    // Glyphs after the last kerned pair are still open in hex and are closed into the array here.
    if (kerned) {
        if (!hex.isEmpty())
            array += '<' + hex + '>';
        text.showOperator = '[' + array + "] TJ";
    } else {
        text.showOperator = '<' + hex + "> Tj";
    }
    // For example, 1050 font units at 1000 units per em give 1.05 em.
    text.widthEm = width / unitsPerEm;
    return text;
}

// Without a PostScript name, the family and style are joined and only ASCII letters and digits are
// kept, so a face "My Face" in "Regular" becomes "MyFaceRegular".
QByteArray EmbeddedFont::postScriptName() const
{
    QByteArray name = m_font.postScriptName();
    if (name.isEmpty()) {
        const QString face = m_face.familyName() + QLatin1Char('-') + m_face.styleName();
        for (QChar c : face) {
            if (c.isLetterOrNumber() && c.unicode() < 127)
                name += char(c.unicode());
        }
    }
    // A subset is named after its face with a tag of six capitals that tells subsets apart.
    const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Md5);
    // Each of the first six bytes of the name's MD5 digest is reduced modulo 26 to a capital, so
    // the same name always gets the same tag; a byte of 27 gives 'B'.
    QByteArray subsetTag;
    for (int i = 0; i < 6; ++i)
        subsetTag += char('A' + quint8(digest.at(i)) % 26);
    return subsetTag + '+' + name;
}

void EmbeddedFont::writeObjects(PdfObjectWriter &writer) const
{
    // PDF font metrics are in thousandths of an em; at 2048 units per em an advance of 1229
    // becomes round(600.1) = 600.
    const double toThousandths = 1000.0 / m_font.unitsPerEm();
    const auto scaled = [toThousandths](double units) {
        QByteArray out;
        appendNumber(out, std::round(units * toThousandths));
        return out;
    };
    const QByteArray name = postScriptName();
    // All four numbers are reserved before anything is written, so each dictionary can refer to
    // objects that are written after it.
    const int descendantId = writer.reserve();
    const int descriptorId = writer.reserve();
    const int fileId = writer.reserve();
    const int toUnicodeId = writer.reserve();

    writer.writeObject(m_objectId, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                                       + " /Encoding /Identity-H /DescendantFonts ["
                                       + QByteArray::number(descendantId) + " 0 R] /ToUnicode "
                                       + QByteArray::number(toUnicodeId) + " 0 R >>");

    QByteArray widths = "[";
    // Consecutive used glyphs share one bracket, and runEnd starts at -2 so that glyph 0 cannot
    // count as continuing a run. For example, used glyphs 3, 4 and 7 give "[3 [w3 w4] 7 [w7]]".
    int runEnd = -2;
    for (int glyph = 0; glyph < int(m_used.size()); ++glyph) {
        if (!m_used[glyph])
            continue;
        if (glyph != runEnd + 1) {
            if (runEnd >= 0)
                widths += "] ";
            widths += QByteArray::number(glyph) + " [";
        } else {
            widths += ' ';
        }
        widths += scaled(m_font.advance(glyph));
        runEnd = glyph;
    }
    if (runEnd >= 0)
        widths += ']';
    widths += ']';
    // DW, the advance of glyph 0, is the width a reader takes for any glyph the W array leaves
    // out.
    writer.writeObject(descendantId,
                       "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                           + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity)"
                             " /Supplement 0 >> /FontDescriptor "
                           + QByteArray::number(descriptorId) + " 0 R /CIDToGIDMap /Identity /DW "
                           + scaled(m_font.advance(0)) + " /W " + widths + " >>");

    const QRect box = m_font.boundingBox();
    int flags = 32; // nonsymbolic: the Latin character set
    // The fixed-pitch bit follows the font's own flag, and the italic bit is set for any non-zero
    // italic angle.
    if (m_font.fixedPitch())
        flags |= 1;
    if (m_font.italicAngle() != 0)
        flags |= 64;
    QByteArray italicAngle;
    appendNumber(italicAngle, m_font.italicAngle());
    writer.writeObject(descriptorId,
                       "<< /Type /FontDescriptor /FontName /" + name + " /Flags "
                           + QByteArray::number(flags) + " /FontBBox [" + scaled(box.left()) + ' '
                           + scaled(box.top()) + ' ' + scaled(box.right()) + ' '
                           + scaled(box.bottom()) + "] /ItalicAngle " + italicAngle + " /Ascent "
                           + scaled(m_font.ascent()) + " /Descent " + scaled(m_font.descent())
                           + " /CapHeight " + scaled(m_font.capHeight()) + " /StemV 80 /FontFile2 "
                           + QByteArray::number(fileId) + " 0 R >>");

    // The subset is built from the same used-glyph table that chose which widths were written.
    const QByteArray program = m_font.subset(m_used);
    // Length1 gives the length of the font program as written into the stream.
    writer.writeStream(fileId, program, "/Length1 " + QByteArray::number(program.size()));

    QByteArray entries;
    int entryCount = 0;
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const auto flushEntries = [&] {
        if (entryCount == 0)
            return;
        cmap += QByteArray::number(entryCount) + " beginbfchar\n" + entries + "endbfchar\n";
        entries.clear();
        entryCount = 0;
    };
    // Only used glyphs with a recorded character get an entry, each mapping a two-byte glyph code
    // to a single UTF-16 unit.
    for (int glyph = 0; glyph < int(m_characters.size()); ++glyph) {
        if (!m_used[glyph] || m_characters[glyph] == 0)
            continue;
        entries += '<';
        appendHex4(entries, unsigned(glyph));
        entries += "> <";
        appendHex4(entries, m_characters[glyph]);
        entries += ">\n";
        if (++entryCount == 100) // the most one block may hold
            flushEntries();
    }
    // This writes the last partial block; 250 entries become blocks of 100, 100 and 50.
    flushEntries();
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writer.writeStream(toUnicodeId, cmap);
}

} // namespace report::pdf
