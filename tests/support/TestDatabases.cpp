#include "support/TestDatabases.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <stdexcept>

#include "platform/db/DatabaseError.h"

namespace testsupport {

namespace {

QAtomicInt counter;

// Runs one statement on the cluster's maintenance database.
void adminExec(const QString &statement)
{
    const QString uri = qEnvironmentVariable("PCP050_TEST_PG_URI");
    if (uri.isEmpty())
        throw std::runtime_error("PCP050_TEST_PG_URI is not set: run the tests through "
                                 "./run test, which starts the PostgreSQL test cluster");
    const QString name = QStringLiteral("pcp050-test-admin");
    {
        QSqlDatabase admin = db::openDatabase(db::DatabaseLocation::parse(uri), name);
        QSqlQuery query(admin);
        if (!query.exec(statement))
            throw std::runtime_error(query.lastError().text().toStdString());
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

QStringList sessionRowNames(QSqlDatabase &database)
{
    QSqlQuery query(database);
    query.exec(QStringLiteral("SELECT name FROM velto.velto_session ORDER BY name"));
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

void dropConnection(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

QString backendName(Backend backend)
{
    return backend == Backend::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

FreshDatabase::FreshDatabase(Backend backend)
    : m_backend(backend)
{
    if (backend == Backend::Sqlite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_locationText = m_dir->path();
        return;
    }
    m_pgDatabase = QStringLiteral("t_%1_%2_%3")
                       .arg(QCoreApplication::applicationName().toLower().remove(
                                QRegularExpression(QStringLiteral("[^a-z0-9_]"))))
                       .arg(QCoreApplication::applicationPid())
                       .arg(counter.fetchAndAddRelaxed(1));
    adminExec(QStringLiteral("CREATE DATABASE \"%1\"").arg(m_pgDatabase));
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
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_pgDatabase));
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
        const QString name = prefix ? QString::fromUtf8(prefix) + QLatin1Char(':') + backendName(backend)
                                    : backendName(backend);
        QTest::newRow(qPrintable(name)) << backend;
    }
}

} // namespace testsupport
