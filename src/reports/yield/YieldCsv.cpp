#include "reports/yield/YieldCsv.h"

#include <QTextStream>

#include "platform/db/Query.h"

namespace yield {

void writeDataSetCsv(const db::Query &query, QTextStream &out)
{
    const QStringList names = query.fieldNames();
    QVariantList values;
    values.reserve(names.size());
    for (const QString &name : names)
        values.append(name.toUpper());
    out << csvRecord(values);
    const int columns = int(names.size());
    for (int row = 0; row < query.recordCount(); ++row) {
        for (int column = 0; column < columns; ++column)
            values[column] = query.valueAt(row, column);
        out << csvRecord(values);
    }
}

QString dataSetCsv(const db::Query &query)
{
    QString text;
    QTextStream out(&text);
    writeDataSetCsv(query, out);
    out.flush();
    return text;
}

} // namespace yield
