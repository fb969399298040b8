#pragma once

#include <QSqlDatabase>
#include <QString>

#include "platform/db/DatabaseLocation.h"

namespace plant {

// Creates the plant database at a location, empty: on the embedded server the six files with
// their tables and indexes; on PostgreSQL the six schemas, their tables and indexes, the suite's
// server routines, the role and the error-text table. Running it on an existing plant keeps the
// data. Returns an open connection under the given Qt connection name. Throws db::DatabaseError.
QSqlDatabase initialize(const db::DatabaseLocation &location, const QString &connectionName);

// Stores the password that enables the suite's role velto_user, as a bcrypt hash (salted and
// slow): on PostgreSQL made by the server's pgcrypto from the password bound as a value, on the
// embedded plant made here. The password itself is kept nowhere. An empty password removes the
// stored one, after which every password is refused. Throws db::DatabaseError.
void setRolePassword(QSqlDatabase &database, const QString &password);

// Whether a connection runs on PostgreSQL (else it is the embedded server).
bool isServer(const QSqlDatabase &database);

} // namespace plant
