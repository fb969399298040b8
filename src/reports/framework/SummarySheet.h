#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace db {
class Query;
}
namespace xlsx {
class WorkbookFile;
}

// A second sheet that an export of a query's rows writes after "Relatório", such as a summary
// the report drew from the same rows. It hangs on the query itself (as its child), so whoever
// exports those rows - the report screen or its preview, through the export dialog - finds it
// without being told; deleting it takes it away.
class SummarySheet final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SummarySheet)

public:
    // Writes the sheet's cells into worksheet `sheet` of the file; throws xlsx::XlsxError.
    using Writer = std::function<void(xlsx::WorkbookFile &file, int sheet)>;

    SummarySheet(db::Query &rows, const QString &name, Writer writer);

    QString name() const { return m_name; }
    void write(xlsx::WorkbookFile &file, int sheet) const { m_writer(file, sheet); }

    // The sheet attached to `rows`, or nullptr.
    static const SummarySheet *of(const db::Query &rows);

private:
    const QString m_name;
    const Writer m_writer;
};
