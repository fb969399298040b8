/*
 * Tests QueryPipeline, which lets the report engine read a db::Query's rows by index. init opens
 * an in-memory SQLite database and attaches it to a db::Connection registered as "Data_Base",
 * which the tests open queries through. cleanup undoes those steps in reverse.
 */
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Report.h"
#include "platform/report/pages/Document.h"
#include "platform/reportdata/QueryPipeline.h"

#include <QSqlDatabase>
#include <QtTest>

// The report engine reads a query's rows through the pipeline adapter, without moving its cursor.
class tst_QueryPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readsTheFetchedRows();
    void closedQueryHasNoRows();

private:
    QSqlDatabase m_host;
};

// Name under which the SQLite handle is registered with QSqlDatabase, so init and cleanup can add
// and remove it.
static const char *const HostName = "tst-querypipeline-host";

void tst_QueryPipeline::init()
{
    m_host = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1StringView(HostName));
    m_host.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_host.open());
    db::Connection::create(QStringLiteral("Data_Base")).attach(m_host);
}

void tst_QueryPipeline::cleanup()
{
    db::Connection::remove(QStringLiteral("Data_Base"));
    m_host.close();
    // The handle is dropped before removeDatabase, which Qt expects once no copies of the
    // connection remain in use.
    m_host = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1StringView(HostName));
}

void tst_QueryPipeline::readsTheFetchedRows()
{
    db::Query query(QStringLiteral("Data_Base"));
    query.setSql(QStringLiteral("SELECT 1 AS ID, 'um' AS NAME, 1.5 AS PESO "
                                "UNION ALL SELECT 2, NULL, NULL "
                                "UNION ALL SELECT 3, 'três', 2.25"));
    query.open();
    // The cursor sits on record 1 before the adapter is made. The final check shows reading rows
    // by index left it there.
    query.moveTo(1);

    QueryPipeline pipeline(&query);
    QCOMPARE(pipeline.fieldNames(), (QStringList{"ID", "NAME", "PESO"}));
    // Field lookup ignores case: "peso" finds "PESO" at index 2.
    QCOMPARE(pipeline.fieldIndex(QStringLiteral("peso")), 2);
    QCOMPARE(pipeline.rowCount(), 3);
    QCOMPARE(pipeline.value(0, 1).toString(), QStringLiteral("um"));
    QVERIFY(pipeline.value(1, 1).isNull());
    QCOMPARE(pipeline.value(2, 2).toDouble(), 2.25);
    // An out-of-range row or field gives a null value rather than throwing.
    QVERIFY(pipeline.value(3, 0).isNull());
    QVERIFY(pipeline.value(0, 7).isNull());

    report::Report report;
    report.detail()->setHeight(5);
    auto *name = report.detail()->add<report::DataText>(QStringLiteral("txtName"));
    name->setGeometry(0, 0, 40, 4);
    name->setField(QStringLiteral("NAME"));
    report.setPipeline(&pipeline);
    const auto document = report::generate(report);
    // Row 2's NAME is SQL NULL, so only two texts appear.
    QCOMPARE(document->page(0).texts(), (QStringList{"um", "três"}));
    QCOMPARE(query.recNo(), 1);
}

void tst_QueryPipeline::closedQueryHasNoRows()
{
    auto query = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    query->setSql(QStringLiteral("SELECT 1 AS ID"));
    query->open();
    QueryPipeline pipeline(query.get());
    QCOMPARE(pipeline.rowCount(), 1);
    query->close();
    // Closing the query leaves the adapter with no rows. After the query is destroyed it still
    // answers, with no rows and no fields.
    QCOMPARE(pipeline.rowCount(), 0);
    QVERIFY(pipeline.value(0, 0).isNull());
    query.reset();
    QCOMPARE(pipeline.rowCount(), 0);
    QCOMPARE(pipeline.fieldNames(), QStringList());
}

QTEST_MAIN(tst_QueryPipeline)
#include "tst_QueryPipeline.moc"
