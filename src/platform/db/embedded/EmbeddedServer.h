#pragma once

#include <QSqlDatabase>

namespace db::embedded {

// The embedded server is a set of SQLite functions that stand in for the suite server's packages
// (current company, server clock, database user, error texts, role and language set-up,
// accounting inconsistencies). They live on the connection, so they are registered on every
// SQLite connection the module uses, its own or one borrowed from the host. Registering twice
// on one connection is harmless. Session state (the current company) belongs to the connection.
void install(QSqlDatabase &database);

// The server clock is the local clock plus an offset of its own, so tests can put the server
// hours away from the desktop. The setting is read from PCP050_SERVER_CLOCK_OFFSET (seconds)
// when set, else from the value given here.
void setClockOffsetSeconds(qint64 seconds);
qint64 clockOffsetSeconds();

} // namespace db::embedded
