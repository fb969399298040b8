/*
 * Parses the location, creates the connection registered under db::DataBaseAlias, and attaches to
 * it a database opened from that location under the given name.
 */
#include "cli/DataBaseConnection.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseLocation.h"

namespace cli {

db::Connection &openDataBase(const QString &location, const QString &connectionName)
{
    const db::DatabaseLocation where = db::DatabaseLocation::parse(location);
    db::Connection &connection = db::Connection::create(db::DataBaseAlias);
    connection.attach(db::openDatabase(where, connectionName));
    return connection;
}

} // namespace cli
