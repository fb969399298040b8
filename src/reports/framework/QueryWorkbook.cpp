/*
 * Writes a query's records into one sheet of a WorkbookFile, titles in row 0 and one record per
 * row below, top to bottom, since a written row cannot change. writeQuerySheet picks each cell's
 * kind from the value's own type. writeQuerySheetByText goes through display text, reads numbers
 * and dates back out of it, and widens columns to fit. Both start at the first record and leave
 * the query at eof.
 */
#include "reports/framework/QueryWorkbook.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"
#include "platform/format/FormatSettings.h"
#include "platform/xlsx/WorkbookFile.h"

namespace {

// Rows between two progress reports: often enough for a progress bar, rarely enough to cost
// nothing.
constexpr int progressBlock = 1024;

// A spreadsheet column's width before anyone sets it, in characters.
constexpr double defaultColumnWidth = 8.43;

// Reports every progressBlock rows and at the last row: for 2500 rows, at 1024, 2048 and 2500. It
// holds a reference, so the caller's ExportProgress must outlive it; an empty one makes rowDone do
// nothing.
class ProgressReporter
{
public:
    ProgressReporter(const ExportProgress &progress, int rowCount)
        : m_progress(progress)
        , m_rowCount(rowCount)
    {}

    void rowDone(int rowsDone)
    {
        if (m_progress && (rowsDone % progressBlock == 0 || rowsDone == m_rowCount))
            m_progress(rowsDone, m_rowCount);
    }

private:
    const ExportProgress &m_progress;
    int m_rowCount;
};

bool fitsInteger32(qint64 value)
{
    return value >= std::numeric_limits<qint32>::min()
           && value <= std::numeric_limits<qint32>::max();
}

// A number as the module reads one typed by a user: optional sign, digits, the module's decimal
// separator, an exponent; no grouping, nothing else around it but spaces.
std::optional<double> readNumber(const QString &text)
{
    QString plain = text.trimmed();
    if (plain.isEmpty())
        return std::nullopt;
    const QChar decimal = format::FormatSettings::instance().decimalSeparator();
    // With ',' as the separator, "1.5" is refused and "1,5" becomes "1.5" for the C locale to
    // read.
    if (decimal != QLatin1Char('.')) {
        if (plain.contains(QLatin1Char('.')))
            return std::nullopt;
        plain.replace(decimal, QLatin1Char('.'));
    }
    QLocale c = QLocale::c();
    // With '.' as the separator, "1,000" fails here instead of reading as a thousand.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDate> readDate(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(),
                                         format::FormatSettings::instance().shortDateFormat());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// A value as what it is: on the embedded server a column's values need not share a type (a text
// in a column whose first value was a number), so the column's type speaks only for its nulls.
void writeTypedCell(xlsx::WorkbookFile &file, int sheet, int row, int column,
                    const db::Field &field, db::FieldType columnType)
{
    switch (field.isNull() ? columnType : field.valueType()) {
    case db::FieldType::Float:
        file.writeNumber(sheet, row, column, field.asFloat());
        return;
    case db::FieldType::Integer: {
        const qint64 value = field.asInteger();
        // Integers outside the 32-bit range go out as their display text, not as a number.
        if (fitsInteger32(value))
            file.writeNumber(sheet, row, column, double(value));
        else
            file.writeText(sheet, row, column, field.displayText());
        return;
    }
    case db::FieldType::DateTime:
        // A null date-time is written as serial 0, which shows as a date (format 14).
        file.writeDateTime(sheet, row, column,
                           field.isNull() ? 0.0 : xlsx::WorkbookFile::serialOf(field.asDateTime()));
        return;
    default:
        file.writeText(sheet, row, column, field.displayText());
        return;
    }
}

} // namespace

void writeQuerySheet(db::Query &query, xlsx::WorkbookFile &file, int sheet,
                     const ExportProgress &progress)
{
    const int columns = query.fieldCount();
    std::vector<db::FieldType> types(columns);
    // The column types come from the first record's fields, and the titles are written even when
    // the query has no records.
    query.first();
    for (int column = 0; column < columns; ++column) {
        const db::Field field = query.field(column);
        types[column] = field.dataType();
        file.writeText(sheet, 0, column, field.displayLabel());
    }
    ProgressReporter reporter(progress, query.recordCount());
    int row = 0;
    while (!query.eof()) {
        for (int column = 0; column < columns; ++column)
            writeTypedCell(file, sheet, row + 1, column, query.field(column), types[column]);
        query.next();
        ++row;
        reporter.rowDone(row);
    }
}

void writeQuerySheetByText(db::Query &query, xlsx::WorkbookFile &file, int sheet, int columnCount,
                           const ExportProgress &progress)
{
    const int columns = columnCount > 0 ? columnCount : query.fieldCount();
    std::vector<double> widths(columns, defaultColumnWidth);
    ProgressReporter reporter(progress, query.recordCount());
    query.first();
    int row = 1;
    while (!query.eof()) {
        // The titles come with the first record, all before its values: the rows of a file
        // are written in order.
        for (int column = 0; row == 1 && column < columns; ++column) {
            const QString title = query.field(column).displayLabel();
            // A title longer than the width so far sets it to its length plus 3: a 12-character
            // title gives 15, while an 8-character one leaves 8.43.
            if (widths[column] < title.size())
                widths[column] = title.size() + 3;
            file.writeText(sheet, 0, column, title);
        }
        for (int column = 0; column < columns; ++column) {
            const db::Field field = query.field(column);
            if (field.isNull()) {
                // A null cell is written as empty text, whatever the column's type.
                file.writeText(sheet, row, column, QString());
                continue;
            }
            const db::FieldType type = field.valueType();
            const QString text = format::DisplayFormat::displayText(field.value());
            // A longer value sets the width to its length plus 10: a 20-character text makes it
            // 30.
            if (widths[column] < text.size())
                widths[column] = text.size() + 10;
            if (type == db::FieldType::Integer || type == db::FieldType::Float) {
                file.writeNumber(sheet, row, column, field.asFloat());
            } else if (type == db::FieldType::DateTime) {
                file.writeDateTime(sheet, row, column,
                                   xlsx::WorkbookFile::serialOf(field.asDateTime()));
            } else if (const std::optional<double> number = readNumber(text)) {
                file.writeNumber(sheet, row, column, *number);
            } else if (const std::optional<QDate> date = readDate(text)) {
                file.writeDateTime(sheet, row, column,
                                   xlsx::WorkbookFile::serialOf(
                                       QDateTime(*date, QTime(0, 0), Qt::UTC)));
            } else {
                file.writeText(sheet, row, column, text);
            }
        }
        query.next();
        // row starts at 1, so the first record reports rowDone(1): the count is of records
        // written.
        reporter.rowDone(row);
        ++row;
    }
    for (int column = 0; column < columns; ++column) {
        // Only widened columns get a width; the rest keep the spreadsheet's default.
        if (widths[column] != defaultColumnWidth)
            file.setColumnWidth(sheet, column, widths[column]);
    }
}
