#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace plant {

// The statements of an SQL script, split at the semicolons that end them. Quoted texts, quoted
// names and dollar-quoted bodies of server routines are kept whole; comments outside them are
// dropped, and so are statements left empty.
QStringList splitSqlStatements(const QString &script);

// Runs the statements of a script kept as a resource (":/sql/..."), in order. Throws
// db::DatabaseError with the server's text on the first failure.
void runSqlScript(QSqlDatabase &database, const QString &resourcePath);

// Runs one statement without parameters. Throws db::DatabaseError.
void runSqlStatement(QSqlDatabase &database, const QString &statement);

} // namespace plant
