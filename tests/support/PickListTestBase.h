#pragma once

#include <QApplication>
#include <QLocale>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

#include <memory>

#include "platform/db/Connection.h"
#include "platform/ui/EventGuard.h"
#include "session/PlantDatabase.h"
#include "support/TestDatabases.h"

namespace testsupport {

// What the pick-list tests share: the errors the dialogs hand to the module's handler are kept
// as texts, each test gets a fresh plant of its own on "Data_Base", and no test may leave the
// wait cursor behind. Header only: the tests that use it link the module's units.
class PickListTestBase : public QObject
{
protected:
    explicit PickListTestBase(const char *hostName) : m_hostName(QLatin1String(hostName)) {}

    // From initTestCase.
    void installHandler()
    {
        QLocale::setDefault(QLocale::c());
        ui::setExceptionHandler([this](QObject *, const std::exception &error) {
            m_handled.append(ui::exceptionText(error));
        });
    }

    // From init.
    void startTest()
    {
        db::Connection::create(db::DataBaseAlias);
        m_handled.clear();
    }

    // From cleanup, once the dialog is gone.
    void finishTest()
    {
        db::Connection::remove(db::DataBaseAlias);
        m_host = QSqlDatabase();
        dropConnection(m_hostName);
        m_fresh.reset();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A fresh plant holding what `statements` insert, attached as "Data_Base" as the host's
    // connection is.
    void openPlant(Backend backend, const QStringList &statements,
                   ServerLocale locale = ServerLocale::Cluster)
    {
        m_fresh = std::make_unique<FreshDatabase>(backend, locale);
        m_host = plant::initialize(m_fresh->location(), m_hostName);
        QSqlQuery insert(m_host);
        for (const QString &statement : statements)
            QVERIFY2(insert.exec(statement), qPrintable(statement));
        db::Connection::byName(db::DataBaseAlias).attach(m_host);
    }

    std::unique_ptr<FreshDatabase> m_fresh;
    QSqlDatabase m_host;
    QStringList m_handled;

private:
    QString m_hostName;
};

} // namespace testsupport
