#pragma once

#include <QSqlDatabase>
#include <QTest>

#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseLocation.h"
#include "support/TestDatabases.h"

namespace testsupport {

// The module's "Data_Base" connection on an empty database: an embedded one in memory, or a
// fresh PostgreSQL database. For tests that bring their own statements and need no plant.
// Header only: the tests that use it link the database area.
class ScratchDataBase
{
public:
    ScratchDataBase(Backend backend, const QString &hostConnection)
        : m_hostConnection(hostConnection)
    {
        if (backend == Backend::Postgres) {
            m_fresh = std::make_unique<FreshDatabase>(backend);
            m_database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), hostConnection);
            const db::DatabaseLocation location = m_fresh->location();
            m_database.setHostName(location.host);
            m_database.setPort(location.port);
            m_database.setDatabaseName(location.databaseName);
            m_database.setUserName(location.userName);
        } else {
            m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), hostConnection);
            m_database.setDatabaseName(QStringLiteral(":memory:"));
        }
        if (!m_database.open())
            QTest::qFail("the test database did not open", __FILE__, __LINE__);
        db::Connection::create(db::DataBaseAlias).attach(m_database);
    }

    ~ScratchDataBase()
    {
        db::Connection::remove(db::DataBaseAlias);
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_hostConnection);
    }

    Q_DISABLE_COPY(ScratchDataBase)

private:
    QString m_hostConnection;
    std::unique_ptr<FreshDatabase> m_fresh;
    QSqlDatabase m_database;
};

} // namespace testsupport
