/*
 * Reads a TrueType font from its tables and builds a smaller font file that keeps only some
 * outlines. read fetches a fixed list of tables through a TableSource, rejects the font when a
 * required table is missing or too short, and takes the metrics, advances, kerning pairs and
 * PostScript name from them. subset first marks glyph 0 and the components of composite glyphs,
 * then rebuilds glyf and loca with 32-bit offsets, and finally assembles a file with a table
 * directory and checksums. Every field is read through Reader, which answers 0 past the end of a
 * table.
 */
#include "platform/report/devices/pdf/TrueTypeFont.h"

#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <map>

namespace report::pdf {

namespace {

// Packs the four characters big-endian, so "head" becomes 0x68656164, the number a font's table
// directory stores.
constexpr quint32 tag(const char (&name)[5])
{
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16
           | quint32(quint8(name[2])) << 8 | quint32(quint8(name[3]));
}

// Reads big-endian fields, answering 0 past the end so that a short table cannot overrun.
class Reader
{
public:
    explicit Reader(const QByteArray &data)
        : m_data(data)
    {}
    // Needs two whole bytes: with a 10-byte table, u16(9) answers 0 and does not read byte 10.
    quint16 u16(qsizetype at) const
    {
        return at >= 0 && at + 2 <= m_data.size() ? qFromBigEndian<quint16>(m_data.constData() + at)
                                                  : 0;
    }
    qint16 s16(qsizetype at) const { return qint16(u16(at)); }
    quint32 u32(qsizetype at) const
    {
        return at >= 0 && at + 4 <= m_data.size() ? qFromBigEndian<quint32>(m_data.constData() + at)
                                                  : 0;
    }

private:
    // A reference, not a copy: the QByteArray must outlive the Reader, which is why outline keeps
    // its own copies of the tables.
    const QByteArray &m_data;
};

void appendU16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8)).append(char(value & 0xff));
}

void appendU32(QByteArray &out, quint32 value)
{
    appendU16(out, quint16(value >> 16));
    appendU16(out, quint16(value & 0xffff));
}

void padToFour(QByteArray &data)
{
    // Table data in a font file start on four-byte boundaries, and checksums are taken over whole
    // 32-bit words.
    while (data.size() % 4 != 0)
        data.append('\0');
}

// Adds the big-endian 32-bit words, wrapping modulo 2^32; a short last word is padded with zeros
// on the right, so the trailing bytes 01 02 count as 0x01020000.
quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    const Reader reader(data);
    for (qsizetype at = 0; at < data.size(); at += 4) {
        if (at + 4 <= data.size()) {
            sum += reader.u32(at);
        } else {
            quint32 last = 0;
            for (qsizetype i = at; i < at + 4; ++i)
                last = last << 8 | (i < data.size() ? quint8(data.at(i)) : 0);
            sum += last;
        }
    }
    return sum;
}

// Component flags of a composite glyph.
constexpr quint16 argumentsAreWords = 0x0001;
constexpr quint16 hasScale = 0x0008;
constexpr quint16 moreComponents = 0x0020;
constexpr quint16 hasXYScale = 0x0040;
constexpr quint16 hasTwoByTwo = 0x0080;

// Name 6 of the naming table, from a Windows (UTF-16) or Macintosh (single-byte) record.
QByteArray postScriptNameIn(const QByteArray &table)
{
    const Reader reader(table);
    // Header: record count at 2, offset of the string storage at 4; the 12-byte records follow
    // from byte 6.
    const int count = reader.u16(2);
    const int storage = reader.u16(4);
    for (int record = 0; record < count; ++record) {
        const qsizetype at = 6 + qsizetype(record) * 12;
        const quint16 platform = reader.u16(at);
        // The name ID is at record offset 6; only Macintosh (1) and Windows (3) records are taken.
        if (reader.u16(at + 6) != 6 || (platform != 1 && platform != 3))
            continue;
        // A string's offset counts from the start of storage; a string running past the table is
        // skipped.
        const qsizetype start = storage + reader.u16(at + 10);
        const qsizetype length = reader.u16(at + 8);
        if (start + length > table.size())
            continue;
        QByteArray name;
        const int step = platform == 3 ? 2 : 1;
        // For UTF-16 only the second byte of each code unit is read, so 00 41 gives 'A' and the
        // high bytes are dropped.
        for (qsizetype i = start + step - 1; i < start + length; i += step) {
            const char c = table.at(i);
            // Only what a PDF name may carry without escapes.
            if (c > 32 && c < 127 && !QByteArray("()<>[]{}/%#").contains(c))
                name += c;
        }
        // The first record that leaves any permitted character wins.
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// The horizontal pairs of a kerning table: the format-0 subtables that are neither minimums
// nor cross-stream, added up where several give the same pair.
std::vector<std::pair<quint32, qint16>> kerningPairsIn(const QByteArray &table)
{
    std::vector<std::pair<quint32, qint16>> pairs;
    const Reader reader(table);
    // Only a version-0 table header is understood; any other version gives no pairs.
    if (table.size() < 4 || reader.u16(0) != 0)
        return pairs;
    const int subtables = reader.u16(2);
    qsizetype at = 4;
    for (int subtable = 0; subtable < subtables && at + 6 <= table.size(); ++subtable) {
        const quint16 length = reader.u16(at + 2);
        const quint16 coverage = reader.u16(at + 4);
        const bool horizontal = coverage & 0x1;
        const bool minimum = coverage & 0x2;
        const bool crossStream = coverage & 0x4;
        qsizetype next = at + length;
        // The subtable format is in the high byte of coverage; other formats are skipped by their
        // stated length.
        if ((coverage >> 8) == 0) {
            const int count = reader.u16(at + 6);
            if (horizontal && !minimum && !crossStream) {
                for (int pair = 0; pair < count; ++pair) {
                    // Pairs start 14 bytes into the subtable, after its 6-byte header and the pair
                    // count with its three search fields; each 6-byte pair holds the left and
                    // right glyphs, read together as one key, and the value.
                    const qsizetype entry = at + 14 + qsizetype(pair) * 6;
                    if (entry + 6 > table.size())
                        break;
                    pairs.emplace_back(reader.u32(entry), reader.s16(entry + 4));
                }
            }
            // The length has 16 bits, and fonts with many pairs let it wrap: the next subtable
            // starts behind the last pair. Taking the length alone would also let subtables
            // overlap, and a small table would give the same pairs over and over.
            next = std::max(next, at + 14 + qsizetype(count) * 6);
        }
        // A zero or tiny length would leave `at` in place or move it back; stopping here ends the
        // loop.
        if (next < at + 6)
            break;
        at = next;
    }
    // Equal keys must lie side by side for the merge below, and kerning() searches the merged
    // result by binary search.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::pair<quint32, qint16>> merged;
    for (const auto &pair : pairs) {
        if (!merged.empty() && merged.back().first == pair.first)
            merged.back().second = qint16(merged.back().second + pair.second);
        else
            merged.push_back(pair);
    }
    return merged;
}

// The glyphs a composite glyph's outline draws; none for a simple glyph.
std::vector<quint16> componentsOf(const QByteArray &outline)
{
    std::vector<quint16> components;
    const Reader reader(outline);
    // A negative contour count marks a composite; its components start after the 10-byte glyph
    // header.
    if (outline.size() < 10 || reader.s16(0) >= 0)
        return components;
    qsizetype at = 10;
    quint16 flags = 0;
    do {
        flags = reader.u16(at);
        components.push_back(reader.u16(at + 2));
        // Flags and glyph number take 4 bytes, then the offsets take 2 or 4: flags 0x0009 (word
        // arguments and one scale) advance 4 + 4 + 2 = 10 bytes.
        at += 4 + ((flags & argumentsAreWords) ? 4 : 2);
        if (flags & hasScale)
            at += 2;
        else if (flags & hasXYScale)
            at += 4;
        else if (flags & hasTwoByTwo)
            at += 8;
    } while ((flags & moreComponents) && at < outline.size());
    return components;
}

// A font file of `tables` (by tag, the order its directory lists them in), with the head
// table's whole-file checksum adjustment set.
QByteArray fontFile(std::map<quint32, QByteArray> tables)
{
    // The map orders tables by tag, as the directory needs. checkSumAdjustment is zeroed before
    // head's own checksum is taken, since that checksum counts the field as 0.
    QByteArray &head = tables[tag("head")];
    for (int i = 8; i < 12; ++i)
        head[i] = 0; // checkSumAdjustment, set below

    const quint16 count = quint16(tables.size());
    quint16 power = 1, log2 = 0;
    // The largest power of two not above the table count: 9 tables give power 8 and log2 3, so
    // searchRange 128 and rangeShift 144 - 128 = 16.
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    appendU32(file, 0x00010000);
    appendU16(file, count);
    appendU16(file, quint16(power * 16));
    appendU16(file, log2);
    appendU16(file, quint16(count * 16 - power * 16));
    // The first table starts after the 12-byte header and one 16-byte directory entry per table.
    quint32 offset = 12 + 16 * count;
    for (auto &[name, data] : tables) {
        appendU32(file, name);
        appendU32(file, checksum(data));
        appendU32(file, offset);
        appendU32(file, quint32(data.size()));
        // Offsets advance by the padded size, matching the padToFour in the loop that copies the
        // data.
        offset += quint32((data.size() + 3) / 4 * 4);
    }
    qsizetype headOffset = 0;
    for (auto &[name, data] : tables) {
        if (name == tag("head"))
            headOffset = file.size();
        file += data;
        padToFour(file);
    }
    // Set so that the checksum of the whole file, with the adjustment in place, comes to
    // 0xB1B0AFBA.
    const quint32 adjustment = 0xB1B0AFBAu - checksum(file);
    for (int i = 0; i < 4; ++i)
        file[headOffset + 8 + i] = char(adjustment >> (24 - 8 * i));
    return file;
}

} // namespace

std::optional<TrueTypeFont> TrueTypeFont::read(const QRawFont &font)
{
    if (!font.isValid())
        return std::nullopt;
    return read([&font](const char *tag) { return font.fontTable(tag); });
}

std::optional<TrueTypeFont> TrueTypeFont::read(const TableSource &tables)
{
    TrueTypeFont result;
    for (const quint32 name :
         {tag("head"), tag("hhea"), tag("hmtx"), tag("maxp"), tag("loca"), tag("glyf"), tag("cvt "),
          tag("fpgm"), tag("prep"), tag("OS/2"), tag("post")}) {
        char text[5] = {char(name >> 24), char(name >> 16), char(name >> 8), char(name), 0};
        const QByteArray table = tables(text);
        if (!table.isEmpty())
            result.m_tables.insert(name, table);
    }
    for (const quint32 required :
         {tag("head"), tag("hhea"), tag("hmtx"), tag("maxp"), tag("loca"), tag("glyf")}) {
        if (!result.m_tables.contains(required))
            return std::nullopt;
    }
    const QByteArray &head = result.m_tables[tag("head")];
    const QByteArray &hhea = result.m_tables[tag("hhea")];
    const QByteArray &maxp = result.m_tables[tag("maxp")];
    const Reader headReader(head), hheaReader(hhea), maxpReader(maxp);
    // These sizes cover every field read below: indexToLocFormat at 50 in head, numberOfHMetrics
    // at 34 in hhea, numGlyphs at 4 in maxp.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6)
        return std::nullopt;
    result.m_unitsPerEm = headReader.u16(18);
    result.m_boundingBox = QRect(QPoint(headReader.s16(36), headReader.s16(38)),
                                 QPoint(headReader.s16(40), headReader.s16(42)));
    result.m_longOffsets = headReader.s16(50) == 1;
    result.m_ascent = hheaReader.s16(4);
    result.m_descent = hheaReader.s16(6);
    const int metricCount = hheaReader.u16(34);
    result.m_glyphCount = maxpReader.u16(4);
    // loca holds one offset more than there are glyphs: 100 glyphs with short offsets need 202
    // bytes.
    const qsizetype locaNeeded = qsizetype(result.m_glyphCount + 1)
                                 * (result.m_longOffsets ? 4 : 2);
    if (result.m_unitsPerEm < 16 || result.m_glyphCount == 0 || metricCount == 0
        || result.m_tables[tag("loca")].size() < locaNeeded
        || result.m_tables[tag("hmtx")].size() < qsizetype(metricCount) * 4)
        return std::nullopt;

    const Reader hmtx(result.m_tables[tag("hmtx")]);
    result.m_advances.resize(metricCount);
    // Each long metric is 4 bytes, advance first; the side bearings are not kept.
    for (int metric = 0; metric < metricCount; ++metric)
        result.m_advances[metric] = hmtx.u16(qsizetype(metric) * 4);

    // Cap height falls back to the ascent; only an OS/2 table of version 2 or later carries it, at
    // byte 88.
    result.m_capHeight = result.m_ascent;
    if (const auto os2 = result.m_tables.constFind(tag("OS/2")); os2 != result.m_tables.cend()) {
        const Reader reader(os2.value());
        if (reader.u16(0) >= 2 && os2.value().size() >= 90)
            result.m_capHeight = reader.s16(88);
    }
    if (const auto post = result.m_tables.constFind(tag("post")); post != result.m_tables.cend()) {
        const Reader reader(post.value());
        // The angle is 16.16 fixed point: 0xFFF40000 gives -12.0.
        result.m_italicAngle = qint32(reader.u32(4)) / 65536.0;
        result.m_fixedPitch = reader.u32(12) != 0;
    }
    // name and kern are read here but not kept in m_tables, so a subset file carries neither
    // table.
    result.m_postScriptName = postScriptNameIn(tables("name"));
    result.m_kerning = kerningPairsIn(tables("kern"));
    return result;
}

// read rejects fonts without metrics, so the advance vector is never empty here.
int TrueTypeFont::advance(quint32 glyph) const
{
    // Glyphs past the last metric share its advance.
    return m_advances[std::min<size_t>(glyph, m_advances.size() - 1)];
}

int TrueTypeFont::kerning(quint32 left, quint32 right) const
{
    // Keys pack two 16-bit glyph numbers; larger numbers cannot appear in the table.
    if (m_kerning.empty() || left > 0xffff || right > 0xffff)
        return 0;
    const quint32 key = left << 16 | right;
    const auto found = std::lower_bound(m_kerning.cbegin(), m_kerning.cend(), key,
                                        [](const auto &pair, quint32 k) { return pair.first < k; });
    return found != m_kerning.cend() && found->first == key ? found->second : 0;
}

QByteArray TrueTypeFont::outline(quint32 glyph) const
{
    if (glyph >= quint32(m_glyphCount))
        return {};
    // The const operator[] gives a copy: the reader must not keep a reference to it.
    const QByteArray locaTable = m_tables.value(tag("loca"));
    const Reader loca(locaTable);
    // Short offsets store half the byte offset, hence the doubling.
    const qsizetype start = m_longOffsets ? qsizetype(loca.u32(glyph * 4))
                                          : qsizetype(loca.u16(glyph * 2)) * 2;
    const qsizetype end = m_longOffsets ? qsizetype(loca.u32((glyph + 1) * 4))
                                        : qsizetype(loca.u16((glyph + 1) * 2)) * 2;
    const QByteArray glyf = m_tables.value(tag("glyf"));
    // Equal offsets mark a glyph without outline, such as a space, and give an empty result.
    if (end <= start || end > glyf.size())
        return {};
    return glyf.mid(start, end - start);
}

// `used` is indexed up to the glyph count, so it must be at least that long. Each glyph is pushed
// once, when first marked, so nested composites are followed and cycles among components end.
std::vector<bool> TrueTypeFont::withComponents(std::vector<bool> used) const
{
    std::vector<quint32> pending;
    for (quint32 glyph = 0; glyph < quint32(m_glyphCount); ++glyph) {
        if (used[glyph])
            pending.push_back(glyph);
    }
    while (!pending.empty()) {
        const quint32 glyph = pending.back();
        pending.pop_back();
        for (const quint16 component : componentsOf(outline(glyph))) {
            if (component < m_glyphCount && !used[component]) {
                used[component] = true;
                pending.push_back(component);
            }
        }
    }
    return used;
}

std::map<quint32, QByteArray> TrueTypeFont::subsetTables(const std::vector<bool> &kept) const
{
    QByteArray glyf;
    QByteArray loca;
    loca.reserve((m_glyphCount + 1) * 4);
    for (quint32 glyph = 0; glyph < quint32(m_glyphCount); ++glyph) {
        // Every glyph keeps a loca entry, so glyph numbers do not shift; a dropped glyph 3 gets
        // loca[3] equal to loca[4], an empty outline.
        appendU32(loca, quint32(glyf.size()));
        if (kept[glyph]) {
            glyf += outline(glyph);
            padToFour(glyf);
        }
    }
    appendU32(loca, quint32(glyf.size()));
    // Only blank glyphs used: the outlines are still a table of their own. Readers that see
    // tables through QRawFont (this one among them) take an empty table for a missing one.
    if (glyf.isEmpty())
        glyf = QByteArray(4, '\0');

    std::map<quint32, QByteArray> tables;
    for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it) {
        // OS/2 and post are left out; the other tables read, instructions and metrics among them,
        // are copied as they are.
        if (it.key() != tag("OS/2") && it.key() != tag("post"))
            tables[it.key()] = it.value();
    }
    tables[tag("glyf")] = glyf;
    tables[tag("loca")] = loca;
    QByteArray &head = tables[tag("head")];
    // indexToLocFormat 1 matches the 32-bit offsets written above; only the copy in `tables`
    // changes, not m_tables.
    head[50] = 0; // offsets of the new loca are long
    head[51] = 1;
    return tables;
}

QByteArray TrueTypeFont::subset(std::vector<bool> used) const
{
    // Entries past the glyph count are dropped, and missing ones count as unused.
    used.resize(m_glyphCount, false);
    if (!used.empty())
        used[0] = true;
    return fontFile(subsetTables(withComponents(std::move(used))));
}

} // namespace report::pdf
