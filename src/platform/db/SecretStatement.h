#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace db {

// Runs one statement whose values are secrets (passwords) and must never become text of a
// statement. Qt's PostgreSQL driver writes bound values into the text of the EXECUTE it sends,
// and the server logs that text with every statement that fails; here the values travel as
// parameters of the protocol itself (libpq's PQexecParams on the driver's connection), as the
// embedded server's bound values always do. A server that logs every statement with its
// parameters still shows them unless log_parameter_max_length is 0.
//
// Each value is marked "?" in the statement, which holds no other question mark; a null value
// is SQL NULL. Throws DatabaseError with the server's text, which never holds the values.
void runSecretStatement(QSqlDatabase &database, const QString &statement,
                        const QStringList &values);

} // namespace db
