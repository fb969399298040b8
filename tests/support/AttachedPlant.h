#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

#include "session/PlantDatabase.h"
#include "session/U_Datamodule_Library.h"
#include "support/TestDatabases.h"

namespace testsupport {

// A fresh plant opened as the host opens it, with a data module attached to that connection, as
// after the host's hand-over. Header only: the tests that use it link the module's units.
class AttachedPlant
{
public:
    AttachedPlant(Backend backend, const char *connectionName)
        : fresh(backend)
        , m_connectionName(QLatin1StringView(connectionName))
    {
        database = plant::initialize(fresh.location(), m_connectionName);
        dataModule = std::make_unique<TDataModule_Library>();
        dataModule->Database1().attach(database);
    }

    ~AttachedPlant()
    {
        dataModule.reset();
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }

    // Runs a statement on the host's connection, with positional values.
    void exec(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery query(database);
        QVERIFY2(query.prepare(statement), qPrintable(query.lastError().text()));
        for (const QVariant &value : values)
            query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    // Runs a statement without preparing it: PostgreSQL prepares no DDL.
    void execDirect(const QString &statement)
    {
        QSqlQuery query(database);
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    }

    FreshDatabase fresh;
    QSqlDatabase database;
    std::unique_ptr<TDataModule_Library> dataModule;

private:
    QString m_connectionName;
};

} // namespace testsupport
