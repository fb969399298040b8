/*
 * Stores fetched values column by column in parallel vectors. append() turns each QVariant into a
 * one-byte tag plus an eight-byte payload, and value() reverses that by the tag. Numbers and bools
 * go straight into the payload and doubles by bit copy. Texts are stored as an index into a
 * per-column list, deduplicated through a hash, and any other type as an index into a list of
 * whole variants. reset() must come first so the columns exist. endFill() drops the hash, so texts
 * appended after it still read back but are no longer shared with earlier ones.
 */
#include "platform/db/RowStore_p.h"

#include <bit>

namespace db {

void RowStore::reset(int columnCount)
{
    m_columns.clear();
    // clear() then resize() leaves columnCount fresh, empty Column objects, so nothing of the
    // previous fill survives.
    m_columns.resize(columnCount);
    m_rowCount = 0;
}

void RowStore::clear()
{
    reset(0);
}

void RowStore::append(int column, const QVariant &value)
{
    // No bounds check: column must lie within the column count of the last reset().
    Column &cells = m_columns[column];
    const auto put = [&cells](Tag tag, quint64 payload) {
        cells.tags.push_back(tag);
        cells.payload.push_back(payload);
    };
    const int type = value.metaType().id();
    if (value.isNull()) {
        // The payload keeps the null's type id, so value() can rebuild a null of that type; a null
        // double reads back as a null QVariant of type double, not an invalid one.
        put(Tag::Null, quint64(type));
        return;
    }
    switch (type) {
    case QMetaType::Int:
        // Sign-extended through qint64, so -1 is stored as all ones, and value() recovers it by
        // narrowing back to int.
        put(Tag::Int, quint64(qint64(value.toInt())));
        return;
    case QMetaType::UInt:
        put(Tag::UInt, quint64(value.toUInt()));
        return;
    case QMetaType::LongLong:
        put(Tag::LongLong, quint64(value.toLongLong()));
        return;
    case QMetaType::ULongLong:
        put(Tag::ULongLong, value.toULongLong());
        return;
    case QMetaType::Double:
        // bit_cast copies the double's bits, so NaN and negative zero come back unchanged.
        put(Tag::Double, std::bit_cast<quint64>(value.toDouble()));
        return;
    case QMetaType::Bool:
        put(Tag::Bool, value.toBool() ? 1 : 0);
        return;
    case QMetaType::QString: {
        const QString text = value.toString();
        // A null text inside a value that is not null reads back as such: it is not shared
        // with the empty ones.
        if (text.isNull())
            break;
        // A repeated text reuses the index of its first occurrence in this column, so a thousand
        // rows of one code hold a single QString.
        const auto found = cells.textIndex.constFind(text);
        if (found != cells.textIndex.constEnd()) {
            put(Tag::Text, found.value());
            return;
        }
        // The index is taken before push_back, so it equals the new text's position in texts.
        const auto index = quint32(cells.texts.size());
        cells.texts.push_back(text);
        cells.textIndex.insert(text, index);
        put(Tag::Text, index);
        return;
    }
    default:
        break;
    }
    // Null texts and every type not listed above land here: the whole QVariant is kept and its
    // position in others is stored as the payload.
    put(Tag::Other, quint64(cells.others.size()));
    cells.others.push_back(value);
}

void RowStore::endFill()
{
    for (Column &cells : m_columns) {
        // Assigning an empty hash frees it; shrink_to_fit gives back the spare capacity left by
        // growth.
        cells.textIndex = {};
        cells.payload.shrink_to_fit();
        cells.tags.shrink_to_fit();
        cells.texts.shrink_to_fit();
        cells.others.shrink_to_fit();
    }
}

QVariant RowStore::value(int row, int column) const
{
    const Column &cells = m_columns[column];
    // Row is not checked either; it must be below rowCount().
    const quint64 payload = cells.payload[row];
    switch (cells.tags[row]) {
    case Tag::Null:
        return QVariant(QMetaType(int(payload)));
    case Tag::Int:
        return QVariant(int(qint64(payload)));
    case Tag::UInt:
        return QVariant(uint(payload));
    case Tag::LongLong:
        return QVariant(qlonglong(payload));
    case Tag::ULongLong:
        return QVariant(qulonglong(payload));
    case Tag::Double:
        return QVariant(std::bit_cast<double>(payload));
    case Tag::Bool:
        return QVariant(payload != 0);
    case Tag::Text:
        return QVariant(cells.texts[payload]);
    case Tag::Other:
        return cells.others[payload];
    }
    // Reached only for a tag value outside the enum.
    return {};
}

} // namespace db
