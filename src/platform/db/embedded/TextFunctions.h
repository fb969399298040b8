#pragma once

#include <QSqlDatabase>

namespace db::embedded {

// SQLite's own UPPER and LOWER change only the letters A to Z, and its LIKE ignores the case of
// those same letters. The suite server folds every letter and compares LIKE exactly, and users
// search Portuguese words with accents, so the embedded server offers PCP_UPPER and PCP_LOWER,
// which fold every letter ("ção" and "ÇÃO" meet), and makes LIKE case-sensitive. PostgreSQL
// has functions of the same names. SQLite's own UPPER and LOWER are left alone: the connection
// may be the host's, and it must not keep code of ours once we let it go.
//
// Does nothing on a connection that is not SQLite. Safe to call more than once.
void installTextFunctions(QSqlDatabase &database);
// Takes them off again and gives LIKE back the letter-case rule it had before the install.
void uninstallTextFunctions(QSqlDatabase &database);

} // namespace db::embedded
