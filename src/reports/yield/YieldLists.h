#pragma once

#include <QString>

namespace db {
class Query;
}

namespace yield {

// The caption of a code filter left at 0: every line, shift or product.
inline constexpr QLatin1StringView Todos("<Todos>");

// The screen's list and pick-list statements (":/sql/reports/yield/lists/<name>"), as text,
// with their shared expressions put in (statementFile()).
QString listSql(const QString &name);

// Puts the process-group list's statement into `query`. Its process names are joined with the
// string aggregate of the server that "Data_Base" runs on, so this needs that connection.
void loadProcessoAgrupado(db::Query &query);

} // namespace yield
