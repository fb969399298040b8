#include "platform/db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DriverHandles_p.h"

namespace db {
namespace {

const char savepointName[] = "pcp050_unidade";

// Qt's drivers keep no account of transactions begun by statements, so the client libraries
// are asked.
bool insideTransaction(const QSqlDatabase &database)
{
    if (sqlite3 *handle = sqliteHandle(database))
        return sqlite3_get_autocommit(handle) == 0;
    if (PGconn *connection = postgresHandle(database)) {
        const PGTransactionStatusType status = PQtransactionStatus(connection);
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
    }
    return false;
}

} // namespace

Transaction::Transaction(const QString &connectionName)
    : m_database(Connection::byName(connectionName).database())
{
    m_savepoint = insideTransaction(m_database);
    if (m_savepoint)
        run(QStringLiteral("SAVEPOINT ") + QLatin1StringView(savepointName));
    else if (sqliteHandle(m_database))
        run(QStringLiteral("BEGIN IMMEDIATE"));
    else
        run(QStringLiteral("BEGIN"));
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        undo();
}

void Transaction::commit()
{
    if (!m_open)
        return;
    try {
        run(m_savepoint ? QStringLiteral("RELEASE SAVEPOINT ") + QLatin1StringView(savepointName)
                        : QStringLiteral("COMMIT"));
    } catch (...) {
        undo();
        throw;
    }
    m_open = false;
}

void Transaction::run(const QString &statement)
{
    QSqlQuery query(m_database);
    if (query.exec(statement))
        return;
    throw DatabaseError(errorText(query.lastError()));
}

void Transaction::undo() noexcept
{
    m_open = false;
    // A server may have ended the transaction on its own already (the embedded one does on a
    // full disk, for one); then there is nothing left to undo.
    try {
        if (m_savepoint) {
            run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + QLatin1StringView(savepointName));
            run(QStringLiteral("RELEASE SAVEPOINT ") + QLatin1StringView(savepointName));
        } else if (insideTransaction(m_database)) {
            run(QStringLiteral("ROLLBACK"));
        }
    } catch (...) {
    }
}

} // namespace db
