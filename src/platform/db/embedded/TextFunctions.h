#pragma once

#include <QSqlDatabase>

namespace db::embedded {

// SQLite's own UPPER and LOWER change only the letters A to Z, and its LIKE ignores the case of
// those same letters. The suite server folds every letter and compares LIKE exactly, and users
// search Portuguese words with accents, so the embedded server is made to behave like the
// suite server: UPPER and LOWER are replaced by versions that fold every letter ("ção" and
// "ÇÃO" meet), and LIKE becomes case-sensitive.
//
// Does nothing on a connection that is not SQLite. Safe to call more than once on the same
// connection: the functions are replaced only when they are still SQLite's own.
void installTextFunctions(QSqlDatabase &database);

} // namespace db::embedded
