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

} // namespace plant
