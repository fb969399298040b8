#include "platform/db/DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"

namespace db {

QStringList plantSchemas()
{
    return {QStringLiteral("velto"),     QStringLiteral("velto_fis"), QStringLiteral("velto_pcp"),
            QStringLiteral("velto_pec"), QStringLiteral("velto_ven"), QStringLiteral("velto_mat")};
}

void attachPlantFiles(QSqlDatabase &database, const QString &folder)
{
    const QDir files(folder);
    QSqlQuery attach(database);
    for (const QString &schema : plantSchemas()) {
        // Schema names are our own fixed words; the file name travels as a value.
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + schema);
        attach.addBindValue(files.filePath(schema + QStringLiteral(".sqlite")));
        if (!attach.exec())
            throw DatabaseError(attach.lastError().text());
    }
}

DatabaseLocation DatabaseLocation::parse(const QString &text)
{
    DatabaseLocation location;
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("postgresql://"))
        && !trimmed.startsWith(QLatin1String("postgres://"))) {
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
        if (key == QLatin1String("host"))
            location.host = value;
        else if (key == QLatin1String("port"))
            location.port = value.toInt();
        else if (key == QLatin1String("user"))
            location.userName = value;
        else if (key == QLatin1String("password"))
            location.password = value;
        else if (key == QLatin1String("dbname"))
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

QSqlDatabase openEmbedded(const DatabaseLocation &location, const QString &connectionName,
                          const QString &userName)
{
    const QDir folder(location.folder);
    for (const QString &schema : plantSchemas()) {
        if (!QFileInfo::exists(folder.filePath(schema + QStringLiteral(".sqlite"))))
            throw DatabaseError(
                QStringLiteral("The plant database \"%1\" has no file %2.sqlite")
                    .arg(location.folder, schema));
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(QStringLiteral(":memory:"));
    database.setUserName(userName);
    try {
        if (!database.open())
            throw DatabaseError(database.lastError().text());
        attachPlantFiles(database, location.folder);
    } catch (const DatabaseError &) {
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
