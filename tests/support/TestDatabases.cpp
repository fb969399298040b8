/*
 * Creates and removes the throwaway databases and roles the tests run against, and fills Qt Test
 * data tables with one row per backend or text server. uniqueName joins the application name, a
 * kind, the process id and a per-process counter, so test binaries running at the same time and
 * repeated calls in one process get different names. PostgreSQL work goes through administer,
 * which opens a connection from PCP050_TEST_PG_URI for a single statement; LoginRole and
 * FreshDatabase create their object in the constructor and drop it in the destructor, where a
 * failure becomes a warning.
 */
#include "support/TestDatabases.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <stdexcept>

#include "platform/db/DatabaseError.h"

namespace testsupport {

namespace {

// The fetch-and-add hands every call a different number, even when calls come from different
// threads.
QAtomicInt counter;

QString uniqueName(const char *kind)
{
    // Everything outside a-z, 0-9 and '_' is removed from the lowercased application name:
    // "Tst_Pick-List", kind "db", pid 4242 and counter 3 give "t_tst_picklist_db_4242_3".
    return QStringLiteral("t_%1_%2_%3_%4")
        .arg(QCoreApplication::applicationName().toLower().remove(
            QRegularExpression(QStringLiteral("[^a-z0-9_]"))))
        .arg(QString::fromLatin1(kind))
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

void administer(const QString &statement)
{
    const QString uri = qEnvironmentVariable("PCP050_TEST_PG_URI");
    if (uri.isEmpty())
        throw std::runtime_error("PCP050_TEST_PG_URI is not set: run the tests through "
                                 "./run test, which starts the PostgreSQL test cluster");
    const QString name = QStringLiteral("pcp050-test-admin");
    {
        // The inner block ends admin and query before removeDatabase runs, since the connection
        // must no longer be in use when it is removed.
        QSqlDatabase admin = db::openDatabase(db::DatabaseLocation::parse(uri), name);
        QSqlQuery query(admin);
        if (!query.exec(statement))
            throw std::runtime_error(query.lastError().text().toStdString());
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
}

LoginRole::LoginRole()
    : m_name(uniqueName("login"))
{
    administer(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(m_name));
}

LoginRole::~LoginRole()
{
    // A destructor must not throw, so a failed drop becomes a warning and leaves the role on the
    // server.
    try {
        administer(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_name));
    } catch (const std::exception &e) {
        qWarning("could not drop test role: %s", e.what());
    }
}

QStringList sessionRowNames(QSqlDatabase &database)
{
    QSqlQuery query(database);
    // The result of exec is not checked: on a failed query next() is false and the list comes back
    // empty.
    query.exec(QStringLiteral("SELECT name FROM velto.velto_session ORDER BY name"));
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

// Gives the table rows are written to: on PostgreSQL a view (relkind "v") maps to "<name>_base",
// so "velto.velto_session" becomes "velto.velto_session_base"; other relations, and every other
// driver, give the name unchanged.
QString rowTable(QSqlDatabase &database, const QString &name)
{
    if (database.driverName() != QLatin1StringView("QPSQL"))
        return name;
    QSqlQuery query(database);
    // The cast to regclass resolves the name through the server's search path and fails for an
    // unknown relation, which then throws.
    query.prepare(QStringLiteral("SELECT relkind FROM pg_class WHERE oid = CAST(? AS regclass)"));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        throw std::runtime_error(query.lastError().text().toStdString());
    return query.value(0).toString() == QLatin1StringView("v") ? name + QStringLiteral("_base")
                                                               : name;
}

void dropConnection(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    // database(name, false) fetches the connection without opening it, so a closed one is not
    // opened only to be closed again.
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

QString backendName(Backend backend)
{
    return backend == Backend::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

FreshDatabase::FreshDatabase(Backend backend, ServerLocale locale)
    : m_backend(backend)
{
    if (backend == Backend::Sqlite) {
        // The plant is a folder inside the test's own temporary folder, so a test may change
        // the plant folder's parent (its rights, say) without touching the system's /tmp.
        m_dir = std::make_unique<QTemporaryDir>();
        m_locationText = m_dir->filePath(QStringLiteral("plant"));
        if (!QDir().mkdir(m_locationText))
            qFatal("could not create the test plant folder %s", qPrintable(m_locationText));
        return;
    }
    // m_pgDatabase stays empty for SQLite; the destructor relies on that to skip the drop.
    m_pgDatabase = uniqueName("db");
    QString create = QStringLiteral("CREATE DATABASE \"%1\"").arg(m_pgDatabase);
    switch (locale) {
    case ServerLocale::Cluster:
        break;
    case ServerLocale::C:
        // A collation that differs from template1's needs a copy of template0, which PostgreSQL
        // otherwise refuses.
        create += QLatin1StringView(" TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'");
        break;
    case ServerLocale::IcuPortuguese:
        create += QLatin1StringView(" TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'pt-BR'");
        break;
    }
    administer(create);
    // The same server and credentials as the admin URI, with only the database name replaced.
    db::DatabaseLocation location = db::DatabaseLocation::parse(
        qEnvironmentVariable("PCP050_TEST_PG_URI"));
    location.databaseName = m_pgDatabase;
    m_locationText = location.displayText();
}

FreshDatabase::~FreshDatabase()
{
    if (m_pgDatabase.isEmpty())
        return;
    try {
        // WITH (FORCE) ends sessions still connected to the database, which would otherwise block
        // the drop.
        administer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_pgDatabase));
    } catch (const std::exception &e) {
        qWarning("could not drop test database: %s", e.what());
    }
}

void addBackendColumn()
{
    QTest::addColumn<Backend>("backend");
}

void addBackendRows(const char *prefix)
{
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // Prefix "save" gives rows "save:sqlite" and "save:postgres"; a null prefix gives just the
        // backend names.
        const QString name = prefix ? QString::fromUtf8(prefix) + QLatin1Char(':')
                                          + backendName(backend)
                                    : backendName(backend);
        QTest::newRow(qPrintable(name)) << backend;
    }
}

QList<TextServer> textServers()
{
    // SQLite appears once, with Cluster; the other server locales are set up only on PostgreSQL.
    return {{Backend::Sqlite, ServerLocale::Cluster, "sqlite"},
            {Backend::Postgres, ServerLocale::Cluster, "postgres"},
            {Backend::Postgres, ServerLocale::C, "postgres-c"},
            {Backend::Postgres, ServerLocale::IcuPortuguese, "postgres-icu"}};
}

void addTextServerColumns()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<ServerLocale>("locale");
}

void addTextServerRows(const char *prefix)
{
    for (const TextServer &server : textServers()) {
        // Named as in addBackendRows: prefix "sort" gives rows such as "sort:postgres-icu".
        const QByteArray name = prefix ? QByteArray(prefix) + ':' + server.name
                                       : QByteArray(server.name);
        QTest::newRow(name.constData()) << server.backend << server.locale;
    }
}

} // namespace testsupport
