// The TrueType table reader and subsetter on fuzzed font files. A font that reads is asked
// for everything the PDF writer asks, subset, and the subset read back: it must be a font with
// the same glyph numbers, metrics and outlines for the glyphs kept, correct checksums, and
// subsetting it again must change nothing.

#include "FuzzSupport.h"

#include "platform/report/devices/pdf/TrueTypeFont.h"

#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

#include <optional>

namespace {

using report::pdf::TrueTypeFont;

// Big-endian fields, 0 past the end.
quint32 u32(const QByteArray &data, qsizetype at)
{
    return at >= 0 && at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

quint16 u16(const QByteArray &data, qsizetype at)
{
    return at >= 0 && at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

// The table directory of an sfnt file: tables by tag, the first of a tag winning; a record
// that points outside the file is left out.
QHash<QByteArray, QByteArray> tablesOf(const QByteArray &file)
{
    QHash<QByteArray, QByteArray> tables;
    const int count = u16(file, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 12 + qsizetype(i) * 16;
        if (record + 16 > file.size())
            break;
        const QByteArray tag = file.mid(record, 4);
        const qsizetype offset = u32(file, record + 8);
        const qsizetype length = u32(file, record + 12);
        if (offset + length <= file.size() && !tables.contains(tag))
            tables.insert(tag, file.mid(offset, length));
    }
    return tables;
}

std::optional<TrueTypeFont> readFont(const QHash<QByteArray, QByteArray> &tables)
{
    return TrueTypeFont::read([&tables](const char *tag) { return tables.value(tag); });
}

quint32 checksum(const QByteArray &data)
{
    QByteArray padded = data;
    while (padded.size() % 4)
        padded.append('\0');
    quint32 sum = 0;
    for (qsizetype at = 0; at < padded.size(); at += 4)
        sum += u32(padded, at);
    return sum;
}

// The outline of `glyph` through the font's own loca table.
QByteArray outline(const QHash<QByteArray, QByteArray> &tables, quint32 glyph)
{
    const QByteArray loca = tables.value("loca");
    const QByteArray glyf = tables.value("glyf");
    const bool longOffsets = qint16(u16(tables.value("head"), 50)) == 1;
    const qsizetype start = longOffsets ? u32(loca, glyph * 4) : u16(loca, glyph * 2) * 2;
    const qsizetype end = longOffsets ? u32(loca, (glyph + 1) * 4) : u16(loca, (glyph + 1) * 2) * 2;
    if (end <= start || end > glyf.size())
        return {};
    return glyf.mid(start, end - start);
}

void checkSubset(const QByteArray &file, const QHash<QByteArray, QByteArray> &tables,
                 const TrueTypeFont &font)
{
    const int glyphs = font.glyphCount();
    // The glyphs a document uses: chosen by the last bytes of the file.
    std::vector<bool> used(size_t(glyphs), false);
    std::vector<quint32> asked;
    for (qsizetype at = file.size() - 2; at >= 0 && at >= file.size() - 16; at -= 2) {
        asked.push_back(u16(file, at) % quint32(glyphs));
        used[asked.back()] = true;
    }
    for (size_t i = 0; i + 1 < asked.size(); ++i)
        font.kerning(asked[i], asked[i + 1]);

    const QByteArray subset = font.subset(used);
    const QHash<QByteArray, QByteArray> subsetTables = tablesOf(subset);
    const std::optional<TrueTypeFont> back = readFont(subsetTables);
    fuzz::check(back.has_value(), "subset: reads as a font");
    fuzz::check(back->glyphCount() == glyphs && back->unitsPerEm() == font.unitsPerEm()
                    && back->boundingBox() == font.boundingBox() && back->ascent() == font.ascent()
                    && back->descent() == font.descent(),
                "subset: same glyph count and face metrics");
    for (int glyph = 0; glyph < glyphs; ++glyph) {
        if (back->advance(quint32(glyph)) != font.advance(quint32(glyph)))
            fuzz::fail("subset: same advances", QString::number(glyph));
    }
    for (const quint32 glyph : asked) {
        const QByteArray kept = outline(subsetTables, glyph);
        const QByteArray original = outline(tables, glyph);
        fuzz::check(kept.startsWith(original) && kept.size() == (original.size() + 3) / 4 * 4,
                    "subset: the outline of a used glyph kept", QString::number(glyph));
    }

    // The checksums a strict reader verifies.
    fuzz::check(checksum(subset) == 0xB1B0AFBAu, "subset: the file's checksum adjustment");
    const int count = u16(subset, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 12 + qsizetype(i) * 16;
        const QByteArray table = subset.mid(u32(subset, record + 8), u32(subset, record + 12));
        const QByteArray tag = subset.mid(record, 4);
        // The head table's sum is taken with its adjustment field at 0.
        QByteArray summed = table;
        if (tag == "head")
            summed.replace(8, 4, QByteArray(4, '\0'));
        fuzz::check(checksum(summed) == u32(subset, record + 4), "subset: table checksums",
                    QString::fromLatin1(tag));
    }
    fuzz::check(back->subset(used) == subset, "subset: subsetting again changes nothing");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Faces are read through Qt's font engine, which needs the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    // The way the PDF writer reads a face: through Qt, whatever Qt makes of the file.
    const QRawFont face(file, 12);
    if (const std::optional<TrueTypeFont> font = TrueTypeFont::read(face)) {
        for (int glyph = 0; glyph <= font->glyphCount(); ++glyph)
            font->advance(quint32(glyph));
        font->postScriptName();
    }

    const QHash<QByteArray, QByteArray> tables = tablesOf(file);
    const std::optional<TrueTypeFont> font = readFont(tables);
    if (!font)
        return 0;
    fuzz::check(font->glyphCount() > 0 && font->unitsPerEm() >= 16, "read: a usable face");
    checkSubset(file, tables, *font);
    return 0;
}
