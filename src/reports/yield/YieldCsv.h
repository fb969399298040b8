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

} // namespace yield
