#include "platform/db/DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"

namespace db {

QStringList plantSchemas()
{
    return {QStringLiteral("velto"),     QStringLiteral("velto_fis"), QStringLiteral("velto_pcp"),
            QStringLiteral("velto_pec"), QStringLiteral("velto_ven"), QStringLiteral("velto_mat")};
}

DatabaseLocation DatabaseLocation::parse(const QString &text)
{
    DatabaseLocation location;
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1StringView("postgresql://"))
        && !trimmed.startsWith(QLatin1StringView("postgres://"))) {
        if (trimmed.isEmpty())
            throw DatabaseError(QStringLiteral("No database given"));
        location.kind = Kind::Embedded;
        location.folder = QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
        return location;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        throw DatabaseError(QStringLiteral("Malformed database address"));
    location.kind = Kind::Server;
    location.host = url.host();
    location.port = url.port(-1);
    location.userName = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    location.databaseName = url.path(QUrl::FullyDecoded).mid(1);
    QStringList options;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1StringView("host"))
            location.host = value;
        else if (key == QLatin1StringView("port"))
            location.port = value.toInt();
        else if (key == QLatin1StringView("user"))
            location.userName = value;
        else if (key == QLatin1StringView("password"))
            location.password = value;
        else if (key == QLatin1StringView("dbname"))
            location.databaseName = value;
        else
            options.append(key + QLatin1Char('=') + value);
    }
    location.options = options.join(QLatin1Char(';'));
    return location;
}

QString DatabaseLocation::displayText() const
{
    if (kind == Kind::Embedded)
        return folder;
    QString text = QStringLiteral("postgresql://");
    if (!userName.isEmpty())
        text += userName + QLatin1Char('@');
    if (!host.startsWith(QLatin1Char('/')))
        text += host;
    if (port > 0 && !host.startsWith(QLatin1Char('/')))
        text += QLatin1Char(':') + QString::number(port);
    text += QLatin1Char('/') + databaseName;
    if (host.startsWith(QLatin1Char('/')))
        text += QStringLiteral("?host=") + host
                + (port > 0 ? QStringLiteral("&port=") + QString::number(port) : QString());
    return text;
}

namespace {

// Removes the password from a driver message, in case a driver ever echoes it.
QString scrubbed(QString message, const QString &password)
{
    if (!password.isEmpty())
        message.replace(password, QStringLiteral("********"));
    return message;
}

int &embeddedBusyTimeout()
{
    static int milliseconds = defaultEmbeddedBusyTimeoutMs;
    return milliseconds;
}

QString plantFile(const QDir &folder, const QString &schema)
{
    return QDir::toNativeSeparators(folder.filePath(schema + QStringLiteral(".sqlite")));
}

// Each attached file has a page cache of its own, and a statement's sorts keep as much in memory
// as the main database's cache may hold before they spill to a temporary file. At the
// server's default (2 MB each) that grows with the period a yield statement reads, up to some
// 20 MB for two years; a megabyte each reads the same statements no slower. A connection the
// host lends is the host's and keeps its settings.
constexpr int cacheKibibytes = 1024;

void limitCaches(QSqlDatabase &database)
{
    QSqlQuery query(database);
    QStringList schemas = plantSchemas();
    schemas.prepend(QStringLiteral("main"));
    for (const QString &schema : std::as_const(schemas)) {
        // Schema names are our own fixed words.
        if (!query.exec(
                QStringLiteral("PRAGMA %1.cache_size = -%2").arg(schema).arg(cacheKibibytes)))
            throw DatabaseError(errorText(query.lastError()));
    }
}

QSqlDatabase openEmbedded(const DatabaseLocation &location, const QString &connectionName,
                          const QString &userName)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(QStringLiteral(":memory:"));
    database.setUserName(userName);
    // Another writer holding the plant makes every statement wait this long, then fail with
    // "database is locked", which the error texts turn into a message the user acts on.
    database.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(embeddedBusyTimeout()));
    try {
        if (!database.open())
            throw DatabaseError(database.lastError().text());
        attachPlantFiles(database, location.folder);
        limitCaches(database);
    } catch (...) {
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    Dialect::sqlite().prepare(database);
    return database;
}

QSqlDatabase openServer(const DatabaseLocation &location, const QString &connectionName,
                        const QString &userName, const QString &password)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    database.setHostName(location.host);
    if (location.port > 0)
        database.setPort(location.port);
    database.setDatabaseName(location.databaseName);
    database.setUserName(userName);
    database.setPassword(password);
    database.setConnectOptions(location.options);
    if (!database.open()) {
        const QString message = scrubbed(database.lastError().text(), password);
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DatabaseError(message);
    }
    QSqlQuery quiet(database);
    quiet.exec(QStringLiteral("SET client_min_messages TO warning"));
    return database;
}

} // namespace

// SQLite opens an attached file only when a statement first reads it, so a file that is not a
// database, or one that cannot be read, would otherwise fail on some later statement with a
// message that does not say which of the six files is at fault.
void attachPlantFiles(QSqlDatabase &database, const QString &folderPath, PlantFiles files)
{
    const QDir folder(folderPath);
    QSqlQuery query(database);
    for (const QString &schema : plantSchemas()) {
        const QString path = plantFile(folder, schema);
        const QFileInfo file(path);
        if (!file.exists() && files == PlantFiles::MustExist)
            throw DatabaseError(
                QStringLiteral("The plant database file %1 does not exist").arg(path));
        if (file.exists() && !file.isFile())
            throw DatabaseError(
                QStringLiteral("The plant database file %1 is not a file").arg(path));
        query.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + schema);
        query.addBindValue(path);
        bool attached = query.exec();
        if (attached) {
            // Schema names are our own fixed words.
            attached = query.exec(
                QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master").arg(schema));
        }
        if (!attached) {
            throw DatabaseError(QStringLiteral("The plant database file %1 cannot be opened: %2")
                                    .arg(path, errorText(query.lastError())));
        }
    }
}

int setEmbeddedBusyTimeoutMs(int milliseconds)
{
    return std::exchange(embeddedBusyTimeout(), milliseconds);
}

QSqlDatabase openDatabase(const DatabaseLocation &location, const QString &connectionName,
                          const QString &userName, const QString &password)
{
    const QString user = userName.isEmpty() ? location.userName : userName;
    const QString secret = password.isEmpty() ? location.password : password;
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    if (location.kind == DatabaseLocation::Kind::Embedded)
        return openEmbedded(location, connectionName, user);
    return openServer(location, connectionName, user, secret);
}

} // namespace db
