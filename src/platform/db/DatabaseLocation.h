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
    QString folder; // embedded
    QString host;   // server: a host name or a socket folder
    int port = -1;
    QString databaseName;
    QString userName;
    QString password;
    QString options; // extra libpq options, "key=value;key=value"

    // Throws DatabaseError on a malformed URI. Anything not starting with "postgresql://" or
    // "postgres://" is an embedded folder.
    static DatabaseLocation parse(const QString &text);
    // The location as text with the password left out, for messages.
    QString displayText() const;
};

// The six schemas of the plant database; on the embedded server each is one file
// "<schema>.sqlite" in the folder, attached under the schema's name.
QStringList plantSchemas();

// Opens a new connection to the location under the given Qt connection name, prepared for the
// module (on the embedded server: the six files attached and the server routines registered).
// User name and password, when given, override those of the location. Throws DatabaseError;
// the message never holds the password.
// Attaches the six files of an embedded plant folder to an open SQLite connection, each under its
// schema's name, and reads each once. Throws DatabaseError naming the file that is missing,
// cannot be read or is not a database; files attached before the failure stay attached.
// Create makes the files that are missing (a new plant) instead of refusing them.
enum class PlantFiles { MustExist, Create };
void attachPlantFiles(QSqlDatabase &database, const QString &folder,
                      PlantFiles files = PlantFiles::MustExist);

// A file that is missing, unreadable or not a database is named in the message.
QSqlDatabase openDatabase(const DatabaseLocation &location, const QString &connectionName,
                          const QString &userName = {}, const QString &password = {});

// How long a statement on an embedded plant waits for another writer to let go of it before it
// fails. Applies to connections opened from then on; returns the previous value.
inline constexpr int defaultEmbeddedBusyTimeoutMs = 5000;
int setEmbeddedBusyTimeoutMs(int milliseconds);

} // namespace db
