#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace testsupport {

// A worksheet as openpyxl (Debian's python3-openpyxl, an independent reader) sees it. Each row
// lists its cells up to the last one that holds something:
//   ""                 no value
//   "s|text"           text
//   "n|12.5"           number (Python's repr: "7" for a whole number written as such)
//   "d|<iso>|<id>"     a date-time cell: its value as openpyxl converts it and the built-in
//                      number format id (14, 20, 22...) or the format text when not built-in.
struct XlsxSheet
{
    QString name;
    QList<QStringList> rows;
    QMap<QString, double> columnWidths; // by column letter, only those set
};

// Reads the workbook at `path`; a file the reader refuses fails the current test and gives an
// empty list (check QTest::currentTestFailed()).
QList<XlsxSheet> readWorkbook(const QString &path);

// The names of the sheets, in order.
QStringList sheetNames(const QList<XlsxSheet> &sheets);

} // namespace testsupport
