#pragma once

#include <QString>

namespace db {
class Query;
}

// The oldest pick list's re-sort on a title click, usable on any query: the statement is
// rewritten as one line with its condition kept and an ordering on `fieldName` appended,
// ascending the first time and flipping between descending and ascending on each further click
// of the same title. The statement's parameters keep their values.
//
// When the rewritten statement fails, the user reads "Erro no filtro!", the old statement is
// put back and reopened, and the action ends silently.
void sortOnTitle(db::Query &query, const QString &fieldName);

// The text sortOnTitle() makes of a statement (lines each ended by CR LF) for a click on
// `fieldName`.
QString titleSortedStatement(const QString &statement, const QString &fieldName);

QString filterErrorText();
