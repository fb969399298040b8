#pragma once

#include <QString>
#include <QStringList>

namespace xlsx {

// The worksheets of a workbook, by name and in order, as a form keeps its spreadsheet component
// between exports. Cells are not kept here: they stream into the file while it is written
// (WorkbookFile), so a workbook of a million cells never holds a million cells in memory, and
// every file starts its worksheets empty: there is nothing of an earlier file to clear.
//
// A new workbook has one worksheet, "Sheet1"; appended ones are named "Sheet<n>", n the first
// number after the existing worksheets that no worksheet uses yet.
class Workbook
{
public:
    Workbook();

    int worksheetCount() const { return int(m_names.size()); }
    QString worksheetName(int index) const { return m_names.at(index); }
    QStringList worksheetNames() const { return m_names; }

    // Appends a worksheet with the default name; returns its index.
    int addWorksheet();
    // Throws XlsxError for a name a spreadsheet refuses (empty, over 31 characters, one of
    // []:*?/\, an apostrophe at either end, or the name of another worksheet in any case).
    void renameWorksheet(int index, const QString &name);

private:
    QStringList m_names;
};

} // namespace xlsx
