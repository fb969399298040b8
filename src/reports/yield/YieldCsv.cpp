/*
 * Turns a yield data set into CSV text: writeTitles heads it with the column names in upper case,
 * then each row goes out through csvRecord. writeDataSetCsv walks the rows the query already
 * holds, streamDataSetCsv lets the query hand them over as it reads, and dataSetCsv gathers the
 * held rows into a string.
 */
#include "reports/yield/YieldCsv.h"

#include <QTextStream>

#include "platform/db/Query.h"

namespace yield {

namespace {

void writeTitles(const QStringList &names, QTextStream &out)
{
    QVariantList titles;
    titles.reserve(names.size());
    for (const QString &name : names)
        titles.append(name.toUpper());
    out << csvRecord(titles);
}

} // namespace

void writeDataSetCsv(const db::Query &query, QTextStream &out)
{
    const QStringList names = query.fieldNames();
    writeTitles(names, out);
    const int columns = int(names.size());
    QVariantList values(columns);
    for (int row = 0; row < query.recordCount(); ++row) {
        for (int column = 0; column < columns; ++column)
            values[column] = query.valueAt(row, column);
        out << csvRecord(values);
    }
}

void streamDataSetCsv(db::Query &query, QTextStream &out)
{
    query.readForward([&out](const QStringList &names) { writeTitles(names, out); },
                      [&out](const QVariantList &values) { out << csvRecord(values); });
}

QString dataSetCsv(const db::Query &query)
{
    QString text;
    QTextStream out(&text);
    writeDataSetCsv(query, out);
    // Flushed so the string holds every buffered record before it is returned.
    out.flush();
    return text;
}

} // namespace yield
