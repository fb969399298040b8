/*
 * Executes a statement whose values are bound as protocol parameters. runSecretStatement checks
 * that the connection is open, then for the QPSQL driver takes the libpq handle and calls
 * runOnServer. That function renumbers each '?' to $1, $2, … and sends the values through
 * PQexecParams. Any other driver goes through runEmbedded, a prepared QSqlQuery with positional
 * bind values. Both paths turn a null QString into SQL NULL and report failure by throwing
 * DatabaseError.
 */
#include "platform/db/SecretStatement.h"

#include <QSqlError>
#include <QSqlQuery>

#include <vector>

#include "platform/db/DatabaseError.h"
#include "platform/db/DriverHandles_p.h"

namespace db {
namespace {

// libpq numbers its parameters: the n-th "?" becomes "$n".
QByteArray numberedMarkers(const QString &statement)
{
    QString numbered;
    int count = 0;
    // Markers are numbered in order of appearance: "a = ? AND b = ?" becomes "a = $1 AND b = $2";
    // this relies on the statement holding no other question mark.
    for (const QChar character : statement) {
        if (character == QLatin1Char('?'))
            numbered += QLatin1Char('$') + QString::number(++count);
        else
            numbered += character;
    }
    return numbered.toUtf8();
}

void runOnServer(PGconn *connection, const QString &statement, const QStringList &values)
{
    const QByteArray text = numberedMarkers(statement);
    std::vector<QByteArray> encoded;
    std::vector<const char *> parameters;
    // Reserved up front so that encoded does not reallocate while pointers into its elements are
    // being collected.
    encoded.reserve(size_t(values.size()));
    for (const QString &value : values) {
        encoded.push_back(value.toUtf8());
        // A null QString passes a null pointer, which libpq sends as SQL NULL; an empty one passes
        // an empty text.
        parameters.push_back(value.isNull() ? nullptr : encoded.back().constData());
    }
    // Qt's driver asks for UTF-8 when it connects; the values are texts the server converts.
    PGresult *result = PQexecParams(connection, text.constData(), int(parameters.size()), nullptr,
                                    parameters.data(), nullptr, nullptr, 0);
    // A null result is treated as a fatal error; both a command without rows and a row-returning
    // query count as success.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        PQclear(result);
        return;
    }
    // In the words Qt's driver uses for any other refused statement: the server's message and
    // its SQLSTATE in parentheses.
    QString message = QString::fromUtf8(result ? PQresultErrorMessage(result)
                                               : PQerrorMessage(connection));
    // The SQLSTATE can only be read from a result; without one, the connection's message stands
    // alone.
    if (const char *code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr)
        message += QLatin1Char('(') + QLatin1StringView(code) + QLatin1Char(')');
    // PQclear ignores a null result, so this frees whatever the call returned on every failure
    // path.
    PQclear(result);
    // Trimmed of the trailing line break libpq messages carry; an empty message falls back to a
    // fixed text.
    message = message.trimmed();
    throw DatabaseError(message.isEmpty() ? QStringLiteral("the database refused the statement")
                                          : message);
}

void runEmbedded(QSqlDatabase &database, const QString &statement, const QStringList &values)
{
    QSqlQuery query(database);
    // A failed prepare skips binding and exec, and reaches the same error report as a failed exec.
    bool ran = query.prepare(statement);
    if (ran) {
        // A null QString binds as a null of string type, the same SQL NULL the server path sends.
        for (const QString &value : values)
            query.addBindValue(value.isNull() ? QVariant(QMetaType::fromType<QString>())
                                              : QVariant(value));
        ran = query.exec();
    }
    if (!ran)
        throw DatabaseError(errorText(query.lastError()));
}

} // namespace

void runSecretStatement(QSqlDatabase &database, const QString &statement, const QStringList &values)
{
    // Checked before either path, so neither runs on a closed connection.
    if (!database.isOpen())
        throw DatabaseError(QStringLiteral("no connection to the server"));
    // Matched against Qt's exact driver name; every other driver, the embedded one included, binds
    // through QSqlQuery.
    if (database.driverName() == QLatin1StringView("QPSQL")) {
        PGconn *connection = postgresHandle(database);
        // A missing libpq handle is reported the same way as a closed connection.
        if (!connection)
            throw DatabaseError(QStringLiteral("no connection to the server"));
        runOnServer(connection, statement, values);
        return;
    }
    runEmbedded(database, statement, values);
}

} // namespace db
