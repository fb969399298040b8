/*
 * Exercises the database layer (db::Connection, db::Query, its fields and parameters, db::Dialect
 * and db::QueryTableModel) on SQLite and PostgreSQL. init registers the alias "Data_Base" and
 * cleanup removes it along with the host connection and the fresh database, so every case starts
 * with nothing attached. openOn creates a fresh database, opens it with plain Qt under HostName,
 * builds table t with three rows, the third null apart from its id, and lends that connection to
 * the alias. db::Query objects then run through the alias without being given a connection.
 * Results are checked against direct QSqlQuery reads, signal counts and thrown db::DatabaseError.
 */
#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/QueryTableModel.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

// The database layer on both servers, against a throwaway table; nothing of the plant.
class tst_Query : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void namedParameters_data();
    void namedParameters();
    void markersInsideLiteralsAndComments_data();
    void markersInsideLiteralsAndComments();
    void wholeDoublesAsDigits_data();
    void wholeDoublesAsDigits();
    void dateParameterRoundTrip_data();
    void dateParameterRoundTrip();
    void embeddedDateTexts_data();
    void embeddedDateTexts();
    void cursorAndNotifications_data();
    void cursorAndNotifications();
    void aliasAnyCase();
    void closeClosesOpenQueries();
    void borrowedConnectionStaysOpen();
    void afterConnectRunsOnlyWhenConnectingItself();
    void failingAfterConnectFailsTheConnection();
    void errorsAreExceptions();
    void tableModel();
    void rowsReadBackAsFetched_data();
    void rowsReadBackAsFetched();
    void keptStatementRunsAgain_data();
    void keptStatementRunsAgain();

private:
    void openOn(Backend backend);

    // Held by pointer so openOn can choose the backend for each case and cleanup can destroy the
    // database after the connections to it are gone.
    std::unique_ptr<testsupport::FreshDatabase> m_fresh;
    // The host's own connection, used to run statements directly and to show that closing the
    // alias leaves it open.
    QSqlDatabase m_host;
};

// Qt connection name of the host's database; cleanup removes it only when present, since cases
// such as aliasAnyCase never call openOn.
static const char *const HostName = "tst-query-host";

void tst_Query::init()
{
    db::Connection::create(QStringLiteral("Data_Base"));
}

void tst_Query::cleanup()
{
    db::Connection::remove(QStringLiteral("Data_Base"));
    // Drops this handle before removeDatabase, so no live handle still refers to the connection
    // being removed.
    m_host = QSqlDatabase();
    if (QSqlDatabase::contains(QLatin1StringView(HostName)))
        QSqlDatabase::removeDatabase(QLatin1StringView(HostName));
    // Reset last, after every connection to the database has been removed.
    m_fresh.reset();
}

// Opens a fresh database as the host would and lends it to "Data_Base", with one small table.
void tst_Query::openOn(Backend backend)
{
    m_fresh = std::make_unique<testsupport::FreshDatabase>(backend);
    const db::DatabaseLocation location = m_fresh->location();
    // For SQLite, an empty file named <schema>.sqlite is created in the database folder for each
    // name in db::plantSchemas() before the database is opened; WriteOnly creates each file.
    if (backend == Backend::Sqlite) {
        for (const QString &schema : db::plantSchemas()) {
            QFile file(location.folder + QLatin1Char('/') + schema + QStringLiteral(".sqlite"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    m_host = db::openDatabase(location, QLatin1StringView(HostName));
    QSqlQuery ddl(m_host);
    // SQLite gets REAL and TEXT columns, PostgreSQL NUMERIC and TIMESTAMP, so dates are text on
    // one server and timestamps on the other.
    QVERIFY(ddl.exec(QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT, weight %1, at %2)")
                         .arg(backend == Backend::Sqlite ? "REAL" : "NUMERIC",
                              backend == Backend::Sqlite ? "TEXT" : "TIMESTAMP")));
    // Row 1 at midnight on 31 January and row 2 at 13:30 on 1 February set up the date-bound case;
    // row 3's nulls serve the null reads in cursorAndNotifications and tableModel.
    QVERIFY(ddl.exec(
        QStringLiteral("INSERT INTO t VALUES (1, 'um', 1.5, '2026-01-31 00:00:00'), "
                       "(2, 'dois', 2.25, '2026-02-01 13:30:00'), (3, NULL, NULL, NULL)")));
    // The alias is looked up in lower case here against "Data_Base" at creation, so this line also
    // depends on lookup ignoring case.
    db::Connection::byName(QStringLiteral("data_base")).attach(m_host);
}

void tst_Query::namedParameters_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Query::namedParameters()
{
    QFETCH(Backend, backend);
    openOn(backend);
    db::Query query;
    // The same name twice takes one value; letter case does not matter; ":1" is a name.
    query.setSql(QStringList{
        QStringLiteral("SELECT id FROM t"),
        QStringLiteral(
            "WHERE id = CASE WHEN CAST(:Id AS INTEGER) = 0 THEN id ELSE CAST(:ID AS INTEGER) END"),
        QStringLiteral("   OR name = CAST(:1 AS TEXT)"), QStringLiteral("ORDER BY id")});
    // Each name is listed once, in the spelling of its first use: ":Id" and ":ID" collapse into
    // "Id".
    QCOMPARE(query.paramNames(), QStringList({"Id", "1"}));
    // Trace: id is 2, which is not 0, so the WHERE keeps id = 2 and also name 'um' (id 1), giving
    // two rows with id 1 first.
    query.paramByName(QStringLiteral("id")).setAsFloat(2);
    query.paramByName(QStringLiteral("1")).setAsString(QStringLiteral("um"));
    query.open();
    QCOMPARE(query.recordCount(), 2);
    QCOMPARE(query.fieldByName(QStringLiteral("ID")).asInteger(), 1);
    query.next();
    QCOMPARE(query.fieldByName(QStringLiteral("id")).asInteger(), 2);

    // Changing the statement closes the query and keeps the values of names it still uses.
    query.setSql(QStringLiteral("SELECT count(*) AS n FROM t WHERE id <> CAST(:ID AS INTEGER)"));
    QVERIFY(!query.isOpen());
    query.open();
    // ":ID" keeps the 2 set earlier, so ids 1 and 3 differ from it and the count is 2.
    QCOMPARE(query.fieldByName(QStringLiteral("N")).asInteger(), 2);
    // An unknown name throws instead of adding a parameter.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query.paramByName(QStringLiteral("missing")));
}

void tst_Query::markersInsideLiteralsAndComments_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Query::markersInsideLiteralsAndComments()
{
    QFETCH(Backend, backend);
    openOn(backend);
    db::Query query;
    // Markers inside a literal, a literal with a doubled quote, a quoted identifier, a line
    // comment and a block comment must all be skipped, leaving only ":id".
    query.setSql(
        QStringList{QStringLiteral("SELECT ':nada' AS a, 'it''s :x' AS \"b:c\" -- :comentario"),
                    QStringLiteral(
                        "/* Clausula WHERE :w */ FROM t WHERE id = CAST(:id AS INTEGER)")});
    QCOMPARE(query.paramNames(), QStringList({"id"}));
    query.paramByName(QStringLiteral("id")).setAsInteger(1);
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("a")).asString(), QStringLiteral(":nada"));
    // The quoted alias keeps its colon and is found by that exact text.
    QCOMPARE(query.fieldByName(QStringLiteral("b:c")).asString(), QStringLiteral("it's :x"));
}

void tst_Query::wholeDoublesAsDigits_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // A code or a count that the server hands over as a double is handed on as text: a pick
    // list's result, a text cell. An exponent there is another text than the code's.
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        // Whole numbers read back as plain digits, e.g. 1e6 as "1000000", with no exponent.
        QTest::addRow("a million:%s", b.constData()) << backend << 1e6 << "1000000";
        QTest::addRow("10^15:%s", b.constData()) << backend << 1e15 << "1000000000000000";
        QTest::addRow("2^53:%s", b.constData())
            << backend << 9007199254740992.0 << "9007199254740992";
        // 10^20 lies beyond 2^53 yet still reads as all its digits.
        QTest::addRow("10^20:%s", b.constData()) << backend << 1e20 << "100000000000000000000";
        QTest::addRow("negative:%s", b.constData()) << backend << -2500000.0 << "-2500000";
        // Negative zero reads as "0", without a minus sign.
        QTest::addRow("negative zero:%s", b.constData()) << backend << -0.0 << "0";
        // Fractions keep their shortest form: 0.1 reads as "0.1".
        QTest::addRow("a tenth:%s", b.constData()) << backend << 0.1 << "0.1";
        QTest::addRow("a fraction:%s", b.constData()) << backend << 1234.5 << "1234.5";
    }
}

void tst_Query::wholeDoublesAsDigits()
{
    QFETCH(Backend, backend);
    QFETCH(double, value);
    QFETCH(QString, text);
    openOn(backend);
    db::Query query;
    // Casting to each server's double type makes the driver hand over a Double, which the check on
    // the field's type below requires.
    query.setSql(QStringLiteral("SELECT CAST(:v AS %1) AS v")
                     .arg(backend == Backend::Sqlite ? "REAL" : "DOUBLE PRECISION"));
    query.paramByName(QStringLiteral("v")).setAsFloat(value);
    query.open();
    const db::Field field = query.fieldByName(QStringLiteral("v"));
    QCOMPARE(field.value().typeId(), QMetaType::Double);
    QCOMPARE(field.asString(), text);
}

void tst_Query::dateParameterRoundTrip_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Query::dateParameterRoundTrip()
{
    QFETCH(Backend, backend);
    openOn(backend);
    if (backend == Backend::Postgres) {
        // A server in another zone than the desktop must not move the day bounds.
        QSqlQuery zone(m_host);
        QVERIFY(zone.exec(QStringLiteral("SET TIME ZONE 'Asia/Tokyo'")));
    }
    db::Query query;
    // Whole days compare inclusively: 13:30 on the last day is outside.
    query.setSql(QStringLiteral("SELECT id, at FROM t WHERE at BETWEEN :d1 AND :d2 ORDER BY id"));
    query.paramByName(QStringLiteral("d1")).setAsDate(QDate(2026, 1, 31));
    query.paramByName(QStringLiteral("d2")).setAsDate(QDate(2026, 2, 1));
    query.open();
    // Only row 1 lies between the bounds; row 3's null never satisfies BETWEEN.
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.fieldByName(QStringLiteral("at")).asDateTime(),
             QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
    query.close();
    // Moving the upper bound to 2 February takes in row 2 at 13:30 on 1 February, so the count
    // rises to 2.
    query.paramByName(QStringLiteral("d2")).setAsDate(QDate(2026, 2, 2));
    query.open();
    QCOMPARE(query.recordCount(), 2);
}

void tst_Query::embeddedDateTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDate day(2026, 2, 2);
    QTest::newRow("seconds") << "2026-02-02 13:45:07" << QDateTime(day, QTime(13, 45, 7));
    QTest::newRow("milliseconds") << "2026-02-02 13:45:07.123"
                                  << QDateTime(day, QTime(13, 45, 7, 123));
    QTest::newRow("T") << "2026-02-02T13:45:07" << QDateTime(day, QTime(13, 45, 7));
    QTest::newRow("minutes") << "2026-02-02 13:45" << QDateTime(day, QTime(13, 45));
    QTest::newRow("day") << "2026-02-02" << QDateTime(day, QTime(0, 0));
    // Surrounding spaces are ignored.
    QTest::newRow("spaces") << " 2026-12-31 23:59:59 "
                            << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
    // 2028 is a leap year, so 29 February is a valid day.
    QTest::newRow("29 February") << "2028-02-29 00:00:00"
                                 << QDateTime(QDate(2028, 2, 29), QTime(0, 0));
    // Texts that are not valid dates expect an invalid QDateTime, whose date() is an invalid
    // QDate, so readDate must refuse them too.
    QTest::newRow("30 February") << "2026-02-30 00:00:00" << QDateTime();
    QTest::newRow("hour 24") << "2026-02-02 24:00:00" << QDateTime();
    QTest::newRow("minute 60") << "2026-02-02 10:60" << QDateTime();
    // The T form must carry seconds; without them the text is refused, unlike the space form in
    // the "minutes" row.
    QTest::newRow("T without seconds") << "2026-02-02T13:45" << QDateTime();
    QTest::newRow("letters") << "2026-0a-02" << QDateTime();
    QTest::newRow("day first") << "02/02/2026" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

// The embedded server keeps dates as text; each form it writes reads back to its moment and its
// day, and no text that is not a date reads as one.
void tst_Query::embeddedDateTexts()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(db::Dialect::sqlite().readDateTime(text), expected);
    QCOMPARE(db::Dialect::sqlite().readDate(text), expected.date());
}

void tst_Query::cursorAndNotifications_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Query::cursorAndNotifications()
{
    QFETCH(Backend, backend);
    openOn(backend);
    db::Query query;
    query.setSql(QStringLiteral("SELECT id, name, weight FROM t ORDER BY id"));
    // The spies are attached before open so the signals it emits are counted.
    QSignalSpy opened(&query, &db::Query::afterOpen);
    QSignalSpy scrolled(&query, &db::Query::afterScroll);
    query.open();
    QCOMPARE(opened.count(), 1);
    QCOMPARE(scrolled.count(), 1); // the first row became current
    QVERIFY(!query.eof());
    // REAL on SQLite and NUMERIC on PostgreSQL both surface as FieldType::Float.
    QCOMPARE(query.fieldByName(QStringLiteral("weight")).dataType(), db::FieldType::Float);
    QCOMPARE(query.fieldByName(QStringLiteral("weight")).asFloat(), 1.5);

    query.next();
    query.next();
    // Each step forward notifies once: 1 from open plus 2 gives 3, with row 3 now current.
    QCOMPARE(scrolled.count(), 3);
    QVERIFY(query.fieldByName(QStringLiteral("name")).isNull());
    // A null reads as an empty string and as 0.0, while isNull still reports it.
    QCOMPARE(query.fieldByName(QStringLiteral("name")).asString(), QString());
    QCOMPARE(query.fieldByName(QStringLiteral("weight")).asFloat(), 0.0);
    query.next(); // past the end: no move, no notification
    QVERIFY(query.eof());
    QCOMPARE(scrolled.count(), 3);

    // The column name is matched regardless of letter case; recNo counts from 0, so row 2 is 1.
    QVERIFY(query.locate(QStringLiteral("NAME"), QStringLiteral("dois")));
    QCOMPARE(query.recNo(), 1);
    QCOMPARE(scrolled.count(), 4);
    QVERIFY(query.locate(QStringLiteral("id"), 2.0)); // onto the current row: still notifies
    QCOMPARE(scrolled.count(), 5);
    QVERIFY(query.locate(QStringLiteral("id"), 1));
    QCOMPARE(query.recNo(), 0);
    QVERIFY(!query.locate(QStringLiteral("id"), 9)); // not found: no move, no notification
    QCOMPARE(query.recNo(), 0);
    // Count trace: 3, plus locating "dois", 2.0 and 1 makes 6; the failed locate adds none.
    QCOMPARE(scrolled.count(), 6);

    // An empty result opens without a current row and without a row change.
    db::Query empty;
    QSignalSpy emptyScrolled(&empty, &db::Query::afterScroll);
    empty.setSql(QStringLiteral("SELECT id FROM t WHERE id < 0"));
    empty.open();
    QVERIFY(empty.isOpen());
    QVERIFY(empty.eof());
    // recNo is -1 when there is no current row.
    QCOMPARE(empty.recNo(), -1);
    QCOMPARE(emptyScrolled.count(), 0);
}

void tst_Query::aliasAnyCase()
{
    // No database is attached here; find succeeds by alias in any case, while byName throws on an
    // unknown alias.
    QVERIFY(db::Connection::find(QStringLiteral("DATA_BASE")));
    QVERIFY(db::Connection::find(QStringLiteral("data_base")));
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, db::Connection::byName(QStringLiteral("Outra")));
}

void tst_Query::closeClosesOpenQueries()
{
    openOn(Backend::Sqlite);
    db::Query a;
    db::Query b;
    a.setSql(QStringLiteral("SELECT 1 AS x"));
    b.setSql(QStringLiteral("SELECT 2 AS x"));
    a.open();
    b.open();
    // Closing the alias closes every query opened through it.
    db::Connection::byName(QStringLiteral("Data_Base")).close();
    QVERIFY(!a.isOpen());
    QVERIFY(!b.isOpen());
}

void tst_Query::borrowedConnectionStaysOpen()
{
    openOn(Backend::Sqlite);
    auto &connection = db::Connection::byName(QStringLiteral("Data_Base"));
    connection.close();
    // Closing a borrowed connection detaches it and leaves the host's database open and usable.
    QVERIFY(!connection.isAttached());
    QVERIFY(m_host.isOpen());
    QSqlQuery stillThere(m_host);
    QVERIFY(stillThere.exec(QStringLiteral("SELECT count(*) FROM t")));
    // While attached, the parameter list is frozen.
    connection.attach(m_host);
    // Once attached again, setting parameters throws.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, connection.setParameters({"A=1"}));
}

void tst_Query::afterConnectRunsOnlyWhenConnectingItself()
{
    openOn(Backend::Sqlite);
    auto &connection = db::Connection::byName(QStringLiteral("Data_Base"));
    int afterConnect = 0;
    QStringList seenParameters;
    const QString folder = m_fresh->location().folder;
    // The opener receives the parameter list and a connection name; the lambda captures by
    // reference so the test can read what it was given.
    connection.setOpener([&](const QStringList &parameters, const QString &name) {
        seenParameters = parameters;
        return db::openDatabase(db::DatabaseLocation::parse(folder), name);
    });
    connection.setAfterConnect([&] { ++afterConnect; });

    db::Query query;
    query.setSql(QStringLiteral("SELECT 1 AS n"));
    query.open(); // borrowed: no after-connect
    QCOMPARE(afterConnect, 0);
    query.close();

    connection.close();
    // Parameters are set only after close, since an attached connection refuses them.
    connection.setParameters({QStringLiteral("Default Company=5")});
    // Parameter keys are matched regardless of letter case.
    QCOMPARE(connection.parameter(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("5"));
    query.open(); // nothing attached: it connects by itself
    QCOMPARE(afterConnect, 1);
    QCOMPARE(seenParameters, QStringList({"Default Company=5"}));
    QVERIFY(query.isOpen());
    // Connecting by itself produces a connection of its own, under a name other than the host's.
    QVERIFY(connection.database().connectionName() != m_host.connectionName());
}

void tst_Query::failingAfterConnectFailsTheConnection()
{
    openOn(Backend::Sqlite);
    auto &connection = db::Connection::byName(QStringLiteral("Data_Base"));
    connection.close();
    const QString folder = m_fresh->location().folder;
    connection.setOpener([folder](const QStringList &, const QString &name) {
        return db::openDatabase(db::DatabaseLocation::parse(folder), name);
    });
    // The after-connect step throws; open passes that error on and leaves the connection
    // unconnected.
    connection.setAfterConnect([] { throw db::DatabaseError(QStringLiteral("role refused")); });
    db::Query query;
    query.setSql(QStringLiteral("SELECT 1 AS x"));
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query.open());
    QVERIFY(!connection.isConnected());
}

void tst_Query::errorsAreExceptions()
{
    openOn(Backend::Sqlite);
    db::Query query;
    query.setSql(QStringLiteral("SELECT * FROM nao_existe"));
    try {
        query.open();
        QFAIL("no exception");
    } catch (const db::DatabaseError &e) {
        // The server's message, naming the missing table, is carried in the exception.
        QVERIFY(e.message().contains(QLatin1StringView("nao_existe")));
    }
    // A failed open leaves the query closed.
    QVERIFY(!query.isOpen());
}

void tst_Query::tableModel()
{
    openOn(Backend::Sqlite);
    db::Query query;
    query.setSql(QStringLiteral("SELECT id AS \"ROWID\", name, weight FROM t ORDER BY id"));
    db::QueryTableModel model(&query);
    // A model over a closed query has no rows.
    QCOMPARE(model.rowCount(), 0);
    query.open();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    // Hiding a field and relabelling another take effect in the model only after refresh.
    query.fieldByName(QStringLiteral("ROWID")).setVisible(false);
    query.fieldByName(QStringLiteral("name")).setDisplayLabel(QStringLiteral("Descrição"));
    model.refresh();
    QCOMPARE(model.columnCount(), 2);
    // With ROWID hidden, column 0 is name and carries the new label.
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("dois"));
    // Row 3's null name shows as an empty string.
    QCOMPARE(model.data(model.index(2, 0)).toString(), QString());
    // Choosing a row in the model moves the query's cursor to the same row.
    model.setCurrentRow(2);
    QCOMPARE(query.recNo(), 2);
    query.close();
    // Closing the query empties the model.
    QCOMPARE(model.rowCount(), 0);
}

void tst_Query::rowsReadBackAsFetched_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Query::rowsReadBackAsFetched()
{
    // The rows are held in a compact form of their own (texts shared within a column, numbers
    // as numbers): every value must read back as the driver gave it, of the same type, the
    // nulls with theirs, a repeated text and an empty one apart from a null one.
    QFETCH(Backend, backend);
    openOn(backend);
    // 300 rows: big exceeds 32 bits, product repeats seven texts, maybe cycles null, empty and
    // 'Salsicha', no_value is always null and tenth is null on odd rows.
    const QString statement = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
        " SELECT i AS id, i * 9007199254 AS big, 'Produto ' || (i % 7) AS product,"
        " CASE WHEN i % 5 = 0 THEN NULL WHEN i % 5 = 1 THEN '' ELSE 'Salsicha' END AS maybe,"
        " CAST(i AS DOUBLE PRECISION) / 3 AS third, CAST(NULL AS INTEGER) AS no_value,"
        " CASE WHEN i % 2 = 0 THEN CAST(i AS DOUBLE PRECISION) * 0.1 END AS tenth"
        " FROM n ORDER BY i");
    QSqlQuery plain(m_host);
    plain.setForwardOnly(true);
    // Asks the driver for doubles, as the type comparison below expects from db::Query as well.
    plain.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    QVERIFY2(plain.exec(statement), qPrintable(plain.lastError().text()));
    QList<QVariantList> fetched;
    while (plain.next()) {
        QVariantList values;
        for (int column = 0; column < plain.record().count(); ++column)
            values.append(plain.value(column));
        fetched.append(values);
    }
    // Releases the direct result before db::Query runs the same statement through the same host
    // connection.
    plain.finish();

    db::Query query;
    query.setSql(statement);
    query.open();
    QCOMPARE(fetched.size(), 300);
    QCOMPARE(query.recordCount(), int(fetched.size()));
    for (int row = 0; row < fetched.size(); ++row) {
        for (int column = 0; column < fetched.at(row).size(); ++column) {
            const QVariant &expected = fetched.at(row).at(column);
            const QVariant held = query.valueAt(row, column);
            const QString where = QStringLiteral("row %1 column %2").arg(row).arg(column);
            QVERIFY2(held.metaType() == expected.metaType(), qPrintable(where));
            QVERIFY2(held.isNull() == expected.isNull(), qPrintable(where));
            QVERIFY2(held == expected, qPrintable(where));
            // Both sides are QString here, so this line also demands that an empty text and a null
            // one stay apart.
            if (expected.typeId() == QMetaType::QString)
                QVERIFY2(held.toString().isNull() == expected.toString().isNull(),
                         qPrintable(where));
        }
    }

    // Read forward, row by row, the values are the driver's too, and the query keeps its rows.
    QStringList names;
    QList<QVariantList> forward;
    // The first callback gets the column names once; the second gets each row in turn.
    query.readForward([&names](const QStringList &columns) { names = columns; },
                      [&forward](const QVariantList &values) { forward.append(values); });
    QCOMPARE(names, query.fieldNames());
    QCOMPARE(forward.size(), fetched.size());
    for (int row = 0; row < fetched.size(); ++row) {
        for (int column = 0; column < fetched.at(row).size(); ++column) {
            const QVariant &expected = fetched.at(row).at(column);
            const QVariant &read = forward.at(row).at(column);
            const QString where = QStringLiteral("forward: row %1 column %2").arg(row).arg(column);
            QVERIFY2(read.metaType() == expected.metaType() && read.isNull() == expected.isNull()
                         && read == expected,
                     qPrintable(where));
        }
    }
    // Reading forward leaves the query open with its held rows.
    QVERIFY(query.isOpen());
    QCOMPARE(query.recordCount(), int(fetched.size()));

    // A statement that fails on its third row fails the read (the embedded server after
    // handing over two rows).
    query.close();
    // On row 3, SQLite's abs of the smallest 64-bit integer raises an integer overflow, and
    // PostgreSQL divides by 3 - 3.
    query.setSql(
        backend == Backend::Sqlite
            ? QStringLiteral("SELECT id, abs(CASE WHEN id = 3 THEN -9223372036854775807 - 1"
                             " ELSE id END) FROM t ORDER BY id")
            : QStringLiteral("SELECT id, 10 / (3 - id) FROM t ORDER BY id"));
    int rowsRead = 0;
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError,
                             query.readForward([](const QStringList &) {},
                                               [&rowsRead](const QVariantList &) { ++rowsRead; }));
    // Fewer than three rows reach the callback; PostgreSQL may fail before handing over any.
    QVERIFY(rowsRead < 3);
    // A failed read leaves the query closed.
    QVERIFY(!query.isOpen());
}

void tst_Query::keptStatementRunsAgain_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Query::keptStatementRunsAgain()
{
    QFETCH(Backend, backend);
    openOn(backend);
    db::Query write;
    // Keeps the insert prepared across execSql calls, so only the parameter values change between
    // rows 10, 11 and 12.
    write.setKeepPrepared(true);
    write.setSql(QStringLiteral("INSERT INTO t (id, name) VALUES (:id, :name)"));
    for (int id = 10; id <= 12; ++id) {
        write.paramByName(QStringLiteral("id")).setAsInteger(id);
        write.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("n%1").arg(id));
        // Each insert reports one affected row.
        QCOMPARE(write.execSql(), 1);
    }
    // Another statement is not the one kept.
    write.setSql(QStringLiteral("DELETE FROM t WHERE id > CAST(:id AS INTEGER)"));
    write.paramByName(QStringLiteral("id")).setAsInteger(10);
    // Ids 11 and 12 are greater than 10, so two rows are deleted.
    QCOMPARE(write.execSql(), 2);

    db::Query read;
    read.setSql(QStringLiteral("SELECT id, name FROM t WHERE id >= 10"));
    read.open();
    // Of the inserted rows only id 10 remains.
    QCOMPARE(read.recordCount(), 1);
    QCOMPARE(read.field(0).asInteger(), 10);
    QCOMPARE(read.field(1).asString(), QStringLiteral("n10"));
}

// Starts a QCoreApplication, enough for signals and SQL with no GUI.
QTEST_GUILESS_MAIN(tst_Query)
#include "tst_Query.moc"
