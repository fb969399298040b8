#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QDateTime;

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace io {
class StagedFile;
}

namespace xlsx {

class Workbook;

// One xlsx file being written from a Workbook's worksheets. Cells stream into the file row by
// row (a row written, the rows above it can no longer change), so memory stays flat however many
// rows there are. Rows and columns count from 0.
//
// Nothing reaches the target until commit(): an earlier file at the path stays as it was until
// the new one is complete, and a failure or an uncommitted destruction leaves it untouched and no
// temporary file behind.
class WorkbookFile
{
public:
    // Claims a temporary file in the target's folder at once, so a missing folder or a folder
    // without write permission shows before any row is written. Throws XlsxError.
    WorkbookFile(const Workbook &workbook, const QString &path);
    ~WorkbookFile();
    Q_DISABLE_COPY(WorkbookFile)

    QString path() const { return m_path; }

    // Each throws XlsxError when the cell cannot be written: a row above one already written, a
    // row or column beyond a spreadsheet's limits, a text over 32767 characters.
    void writeText(int sheet, int row, int column, const QString &text);
    // Infinities and NaN, which a spreadsheet cannot hold as numbers, are written as text.
    void writeNumber(int sheet, int row, int column, double value);
    // A day count from 30/12/1899 with the time of day as the fraction, shown with the built-in
    // format that fits it: 14 (date) when it has no time of day, 20 (time) when it has no days,
    // 22 (date and time) otherwise. 0 is a date.
    void writeDateTime(int sheet, int row, int column, double serial);
    void setColumnWidth(int sheet, int column, double width);

    // Completes the file and puts it in place of the target. Throws XlsxError, naming the file
    // and the system's reason (no space left, no permission...), with the target untouched.
    void commit();

    // The date-time serial of a wall-clock moment.
    static double serialOf(const QDateTime &moment);
    // The built-in number format writeDateTime() gives a serial: 14, 20 or 22.
    static int dateTimeFormatOf(double serial);

private:
    lxw_worksheet *sheetAt(int sheet) const;
    void check(int result, int row, int column);
    [[noreturn]] void fail(const QString &reason);
    [[noreturn]] void failWith(const QString &message);
    void discard();

    QString m_path;
    std::unique_ptr<io::StagedFile> m_target;
    lxw_workbook *m_workbook = nullptr;
    std::vector<lxw_worksheet *> m_sheets;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_timeFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
    QByteArray m_utf8;
};

} // namespace xlsx
