#include "platform/db/Connection.h"

#include <QHash>

#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

namespace db {

namespace {

QHash<QString, Connection *> &registry()
{
    static QHash<QString, Connection *> connections;
    return connections;
}

QString key(const QString &alias)
{
    return alias.trimmed().toLower();
}

} // namespace

Connection &Connection::create(const QString &alias)
{
    Connection *&slot = registry()[key(alias)];
    if (!slot)
        slot = new Connection(alias);
    return *slot;
}

Connection *Connection::find(const QString &alias)
{
    return registry().value(key(alias));
}

Connection &Connection::byName(const QString &alias)
{
    if (Connection *connection = find(alias))
        return *connection;
    // Queries name their connection by alias; an unknown one means the module that owns it has
    // not started or has already been shut down.
    throw DatabaseError(QStringLiteral("A conexão \"%1\" com o banco de dados não está "
                                       "disponível: o módulo ainda não foi iniciado ou já foi "
                                       "encerrado.")
                            .arg(alias));
}

void Connection::remove(const QString &alias)
{
    delete registry().take(key(alias));
}

Connection::Connection(const QString &alias)
    : m_alias(alias)
    , m_ownName(QStringLiteral("pcp050-own-") + key(alias))
{}

Connection::~Connection()
{
    release();
}

void Connection::release()
{
    // Letting go for good: the host's connection keeps nothing of ours.
    if (m_attached && m_database.isValid() && m_database.isOpen())
        Dialect::of(m_database).release(m_database);
    close();
}

QSqlDatabase Connection::database()
{
    if (!isConnected())
        openOwn();
    return m_database;
}

const Dialect &Connection::dialect()
{
    return Dialect::of(database());
}

bool Connection::isConnected() const
{
    return m_attached ? m_database.isValid() : (m_ownOpen && m_database.isOpen());
}

void Connection::attach(const QSqlDatabase &borrowed)
{
    if (!borrowed.isValid() || !borrowed.isOpen())
        throw DatabaseError(QStringLiteral("The connection handed over is not open"));
    if (m_ownOpen)
        close();
    m_database = borrowed;
    m_attached = true;
    // The host's connection is ours to use, so the embedded server's routines must be there too.
    Dialect::of(m_database).prepare(m_database);
}

void Connection::detach()
{
    if (!m_attached)
        return;
    m_database = QSqlDatabase();
    m_attached = false;
}

void Connection::close()
{
    const auto queries = m_openQueries;
    for (const QPointer<Query> &query : queries) {
        if (query)
            query->close();
    }
    m_openQueries.clear();
    if (m_attached) {
        detach();
    } else if (m_ownOpen) {
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_ownName);
        m_ownOpen = false;
    }
}

void Connection::setParameters(const QStringList &lines)
{
    if (m_attached)
        throw DatabaseError(
            QStringLiteral(
                "The parameters of \"%1\" cannot change while it uses a borrowed connection")
                .arg(m_alias));
    m_parameters = lines;
}

QString parameterValue(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

QString Connection::parameter(const QString &name) const
{
    return parameterValue(m_parameters, name);
}

void Connection::openOwn()
{
    if (!m_opener)
        throw DatabaseError(QStringLiteral("The database \"%1\" is not connected").arg(m_alias));
    if (m_ownOpen)
        close();
    m_database = m_opener(m_parameters, m_ownName);
    m_ownOpen = true;
    Dialect::of(m_database).prepare(m_database);
    if (m_afterConnect) {
        try {
            m_afterConnect();
        } catch (...) {
            // A refused after-connect step makes the whole connection attempt fail.
            close();
            throw;
        }
    }
}

void Connection::registerOpenQuery(Query *query)
{
    if (!m_openQueries.contains(query))
        m_openQueries.append(query);
}

void Connection::unregisterOpenQuery(Query *query)
{
    m_openQueries.removeAll(query);
}

} // namespace db
