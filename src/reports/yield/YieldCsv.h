#pragma once

#include <QString>
#include <QVariant>

class QTextStream;

namespace db {
class Query;
}

namespace yield {

// A yield data set as CSV (RFC 4180): a header of the column names in upper case, then one
// line per row in the data set's order. NULL is an empty field; numbers use '.' without
// grouping, in the shortest form that reads back to the same double (whole numbers without a
// point); texts as stored, quoted only where RFC 4180 needs it. Lines end in CR LF.
void writeDataSetCsv(const db::Query &query, QTextStream &out);
QString dataSetCsv(const db::Query &query);

// One field as it appears in the CSV, quoting included.
QString csvField(const QVariant &value);

} // namespace yield
