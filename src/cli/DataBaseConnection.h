#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace cli {

// Attaches "Data_Base" to a new connection to `location` (an embedded plant folder or a
// postgresql:// URI), named `connectionName`. The command removes it (db::Connection::remove)
// when it is done, so nothing of it outlives the command.
db::Connection &openDataBase(const QString &location, const QString &connectionName);

} // namespace cli
