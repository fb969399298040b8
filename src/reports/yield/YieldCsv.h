#pragma once

#include <QString>

#include "reports/yield/CsvRecord.h"

class QTextStream;

namespace db {
class Query;
}

namespace yield {

// A yield data set as CSV (RFC 4180): a header of the column names in upper case, then one
// line per row in the data set's order, each written by csvRecord().
void writeDataSetCsv(const db::Query &query, QTextStream &out);
QString dataSetCsv(const db::Query &query);
// The same, written as the statement hands over its rows, none of them held: the query runs
// once more and stays as it was (closed, or open on its earlier rows).
void streamDataSetCsv(db::Query &query, QTextStream &out);

} // namespace yield
