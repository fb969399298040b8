/*
 * Reads an .xlsx file through a separate Python interpreter running openpyxl, so the tests check
 * written workbooks with a reader other than the writer. readWorkbook runs the embedded script
 * with the path as its only argument and waits up to two minutes. It turns the JSON array the
 * script prints into one XlsxSheet per worksheet: the sheet's name, its rows as tagged cell
 * strings, and its custom column widths keyed by letter. A timeout or a failed run fails the
 * current test through QTest::qFail and returns an empty list. sheetNames only picks out the
 * names, in order.
 */
#include "support/XlsxReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace testsupport {

namespace {

// Debian's interpreter, where python3-openpyxl is installed, whatever else is on the PATH.
constexpr char python[] = "/usr/bin/python3";

// The script prints a single JSON array on stdout. It tags each cell "s|", "n|" or "d|", writes an
// empty cell inside a row as "", and drops trailing empty cells so that each row ends at its last
// value. For a date cell, BUILTIN_FORMATS_REVERSE turns the format text into its built-in id when
// it has one; otherwise the text is kept.
constexpr char script[] = R"(
import json, sys
import openpyxl
from openpyxl.styles.numbers import BUILTIN_FORMATS_REVERSE

# Opened as a file, so that a name without ".xlsx" (the exports use names as typed) is read too.
book = openpyxl.load_workbook(open(sys.argv[1], "rb"))
sheets = []
for sheet in book.worksheets:
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            if cell.value is None:
                cells.append("")
            elif cell.is_date:
                fmt = BUILTIN_FORMATS_REVERSE.get(cell.number_format, cell.number_format)
                cells.append("d|%s|%s" % (cell.value.isoformat(), fmt))
            elif cell.data_type == "n":
                cells.append("n|" + repr(cell.value))
            else:
                cells.append("s|" + str(cell.value))
        while cells and cells[-1] == "":
            cells.pop()
        rows.append(cells)
    widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth}
    sheets.append({"name": sheet.title, "rows": rows, "widths": widths})
print(json.dumps(sheets))
)";

} // namespace

QList<XlsxSheet> readWorkbook(const QString &path)
{
    QProcess reader;
    // The script is passed as the argument of -c, so inside it sys.argv[1] is path.
    reader.start(QLatin1StringView(python),
                 {QStringLiteral("-c"), QLatin1StringView(script), path});
    // The limit is 120000 ms. A process still running then is killed and waited for before the
    // test fails, so no child outlives the call.
    if (!reader.waitForFinished(120000)) {
        reader.kill();
        reader.waitForFinished();
        QTest::qFail("openpyxl did not finish", __FILE__, __LINE__);
        return {};
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("openpyxl refused %1: %2")
                                    .arg(path, QString::fromUtf8(reader.readAllStandardError()))),
                     __FILE__, __LINE__);
        return {};
    }
    QList<XlsxSheet> sheets;
    // Output that is not valid JSON yields an empty array, and so an empty list without a recorded
    // failure.
    const QJsonArray read = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    for (const QJsonValue &entry : read) {
        const QJsonObject object = entry.toObject();
        XlsxSheet sheet;
        sheet.name = object.value(QStringLiteral("name")).toString();
        for (const QJsonValue &row : object.value(QStringLiteral("rows")).toArray()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells.append(cell.toString());
            sheet.rows.append(cells);
        }
        const QJsonObject widths = object.value(QStringLiteral("widths")).toObject();
        // Only columns with a custom width appear here, for example "C" mapped to 18.28515625.
        for (auto it = widths.begin(); it != widths.end(); ++it)
            sheet.columnWidths.insert(it.key(), it.value().toDouble());
        sheets.append(sheet);
    }
    return sheets;
}

QStringList sheetNames(const QList<XlsxSheet> &sheets)
{
    QStringList names;
    for (const XlsxSheet &sheet : sheets)
        names.append(sheet.name);
    return names;
}

} // namespace testsupport
