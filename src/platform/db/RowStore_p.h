#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace db {

// The rows a query fetched, held compactly: column by column, each value in eight bytes and a
// tag of one, numbers as numbers, and a text that repeats in its column held once. A year of a
// plant's yield data set is tens of thousands of rows of the same product names and codes.
// Values read back exactly as the driver gave them, of the same type, nulls with theirs.
class RowStore
{
public:
    void reset(int columnCount);
    void clear();

    // Rows are added value by value, column after column, then closed with endRow().
    void append(int column, const QVariant &value);
    void endRow() { ++m_rowCount; }
    // Once every row is in: lets go of what only the filling needed.
    void endFill();

    int rowCount() const { return m_rowCount; }
    QVariant value(int row, int column) const;

private:
    enum class Tag : quint8 { Null, Int, UInt, LongLong, ULongLong, Double, Bool, Text, Other };

    struct Column
    {
        std::vector<quint64> payload; // the number, the text's or other value's index, or
                                      // for a null the type it has
        std::vector<Tag> tags;
        std::vector<QString> texts;
        QHash<QString, quint32> textIndex; // while filling
        std::vector<QVariant> others;      // dates, blobs and whatever else is rare
    };

    std::vector<Column> m_columns;
    int m_rowCount = 0;
};

} // namespace db
