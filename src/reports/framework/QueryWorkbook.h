#pragma once

#include <functional>

namespace db {
class Query;
}

namespace xlsx {
class WorkbookFile;
}

// How the rows of a query become the cells of a worksheet. Both walks take the query's fields in
// field-list order as the columns (hidden fields too) and its records from the first to the last
// as the rows, and leave the query at its end.

// Told after every block of rows written and after the last one: rows done, rows in all.
using ExportProgress = std::function<void(int rowsDone, int rowCount)>;

// From this many rows on an export shows its progress.
inline constexpr int exportProgressRows = 10000;

// Row 0 the fields' display labels, then one row per record, each value typed by what it is (a
// null by its field's type):
//   - float: the number (0 when null);
//   - integer: the number (0 when null); one beyond 32 bits as its display text, which a
//     spreadsheet's number would round;
//   - date-time: the date-time serial with the built-in format that fits it (a null as 0, a date);
//   - anything else: the display text (empty when null).
void writeQuerySheet(db::Query &query, xlsx::WorkbookFile &file, int sheet,
                     const ExportProgress &progress = {});

// The rules of the export that once went through a spreadsheet application: the first
// `columnCount` fields (all when 0); the titles are written with the first record, so an empty
// query gives an empty sheet. A value's text that reads as a number under the module's settings
// becomes that number ("007" becomes 7, "12,5" with a decimal comma 12.5), then one that reads
// as a date in the module's short date format becomes that date, anything else stays text; numbers
// and date-times are written as such. A column is widened to the title's length + 3 when that is
// more than its width, and to a value's length + 10 likewise; nulls are written as empty text and
// leave the width alone.
void writeQuerySheetByText(db::Query &query, xlsx::WorkbookFile &file, int sheet, int columnCount,
                           const ExportProgress &progress = {});
