#pragma once

#include <QString>

namespace db {
class Query;
}

namespace yield {

// The screen's list and pick-list statements (":/sql/reports/yield/lists/<name>"), as text.
QString listSql(const QString &name);

// Puts the process-group list's statement into `query`. Its process names are joined with the
// string aggregate of the server that "Data_Base" runs on, so this needs that connection.
void loadProcessoAgrupado(db::Query &query);

} // namespace yield
