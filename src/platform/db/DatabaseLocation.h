#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

// Where a plant database lives: an embedded folder of SQLite files, or a PostgreSQL server given
// as a libpq URI ("postgresql://user:password@host:port/db", "postgresql://user@/db?host=/dir").
struct DatabaseLocation
{
    enum class Kind { Embedded, Server };

    Kind kind = Kind::Embedded;
    QString folder;        // embedded
    QString host;          // server: a host name or a socket folder
    int port = -1;
    QString databaseName;
    QString userName;
    QString password;
    QString options;       // extra libpq options, "key=value;key=value"

    // Throws DatabaseError on a malformed URI. Anything not starting with "postgresql://" or
    // "postgres://" is an embedded folder.
    static DatabaseLocation parse(const QString &text);
    // The location as text with the password left out, for messages.
    QString displayText() const;
};

// The six schemas of the plant database; on the embedded server each is one file
// "<schema>.sqlite" in the folder, attached under the schema's name.
QStringList plantSchemas();

// Attaches the six files of the embedded plant in `folder` to an open SQLite connection, each
// under its schema's name. Throws DatabaseError with the driver's text; files attached before
// the failure stay attached.
void attachPlantFiles(QSqlDatabase &database, const QString &folder);

// Opens a new connection to the location under the given Qt connection name, prepared for the
// module (on the embedded server: the six files attached and the server routines registered).
// User name and password, when given, override those of the location. Throws DatabaseError;
// the message never holds the password.
QSqlDatabase openDatabase(const DatabaseLocation &location, const QString &connectionName,
                          const QString &userName = {}, const QString &password = {});

} // namespace db
