/*
 * Checks the plant database on the embedded SQLite backend and on a PostgreSQL server: the columns
 * and keys of every table, the server routines the suite registers, the demo plant generator, and
 * the command-line db actions run as a separate process. Most tests are data-driven over both
 * backends. Tests that only read reuse one initialized plant per backend through shared(). Those
 * connections carry a "shared-" prefix, so cleanup() leaves them open between test functions.
 * Tests that write call initialize(), which replaces m_fresh with a new empty database, and
 * value() returns a statement's first cell or throws on failure.
 */
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "session/DemoPlant.h"
#include "session/PlantDatabase.h"
#include "support/CommandRun.h"
#include "support/EnvironmentVariable.h"
#include "support/ServerLog.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

// The plant database on both servers: its tables, the suite's server routines, and the demo plant.
class tst_PlantDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void cleanupTestCase();

    void tablesHaveTheirColumns_data();
    void tablesHaveTheirColumns();
    void initializingTwiceKeepsTheData_data();
    void initializingTwiceKeepsTheData();
    void companyBelongsToTheConnection_data();
    void companyBelongsToTheConnection();
    void embeddedClockOffset();
    void databaseUser_data();
    void databaseUser();
    void errorMessage_data();
    void errorMessage();
    void roundHalfAwayFromZero_data();
    void roundHalfAwayFromZero();
    void zeraInconsistenciaClearsTheSessionCompany_data();
    void zeraInconsistenciaClearsTheSessionCompany();
    void initializingAnOlderPlantMakesTheSessionRowsPrivate();
    void rolePassword_data();
    void rolePassword();
    void serverRoleOnlyThroughThePassword();
    void serverRoleKeepsAnEarlierMembership();

    void demoIsTheSameForTheSameSeed_data();
    void demoIsTheSameForTheSameSeed();
    void demoHasThePromisedShape_data();
    void demoHasThePromisedShape();
    void demoRefusesAPlantWithData();
    void dbCommand_data();
    void dbCommand();
    void dbCommandStoresTheRolePassword_data();
    void dbCommandStoresTheRolePassword();
    void dbInitTakesPublicSchemaBack();
    void dbCommandKeepsTheRolePasswordOutOfTheServerLog_data();
    void dbCommandKeepsTheRolePasswordOutOfTheServerLog();

private:
    // Replaces m_fresh with a new empty database for the backend, which destroys any earlier one.
    // It then returns a connection, under the given name, to the plant initialized there. Tests
    // that reopen the same plant later reach it through m_fresh->location().
    QSqlDatabase initialize(Backend backend, const QString &connection = QStringLiteral("plant"));
    // One plant per server for the tests that only read it.
    QSqlDatabase shared(Backend backend);
    static QVariant value(QSqlDatabase &database, const QString &statement);

    // Database of the current test function. Every initialize() call replaces it, and cleanup()
    // resets it after the function's connections are removed.
    std::unique_ptr<testsupport::FreshDatabase> m_fresh;
    // One database per backend, created on first use by shared() and kept until cleanupTestCase(),
    // so read-only tests pay for initialization once per backend instead of once per row.
    std::map<Backend, std::unique_ptr<testsupport::FreshDatabase>> m_shared;
};

static QString sharedName(Backend backend)
{
    // Connection name of a backend's shared plant. cleanup() recognises these connections by the
    // same "shared-" prefix and skips them.
    return QStringLiteral("shared-") + testsupport::backendName(backend);
}

QSqlDatabase tst_PlantDatabase::shared(Backend backend)
{
    // operator[] inserts an empty pointer the first time a backend is asked for, and that empty
    // pointer marks the plant as not yet created.
    auto &fresh = m_shared[backend];
    if (!fresh) {
        fresh = std::make_unique<testsupport::FreshDatabase>(backend);
        // Only the first call initializes. The connection it opens stays registered under
        // sharedName(backend).
        return plant::initialize(fresh->location(), sharedName(backend));
    }
    // Later calls look the open connection up by name instead of initializing again.
    return QSqlDatabase::database(sharedName(backend));
}

QSqlDatabase tst_PlantDatabase::initialize(Backend backend, const QString &connection)
{
    m_fresh = std::make_unique<testsupport::FreshDatabase>(backend);
    return plant::initialize(m_fresh->location(), connection);
}

// Runs the statement unprepared and returns the first column of the first row. A statement that
// yields no row gives a null QVariant, and a failing one throws DatabaseError carrying the
// driver's error text.
QVariant tst_PlantDatabase::value(QSqlDatabase &database, const QString &statement)
{
    QSqlQuery query(database);
    if (!query.exec(statement))
        throw db::DatabaseError(query.lastError().text());
    if (!query.next())
        return {};
    return query.value(0);
}

void tst_PlantDatabase::cleanupTestCase()
{
    // Each shared connection is closed and removed first; only afterwards does clear() destroy the
    // databases in m_shared.
    for (const auto &[backend, fresh] : m_shared) {
        QSqlDatabase::database(sharedName(backend), false).close();
        QSqlDatabase::removeDatabase(sharedName(backend));
    }
    m_shared.clear();
}

void tst_PlantDatabase::cleanup()
{
    // Closes and removes every connection a test function left behind, except the shared ones. The
    // next test can then reuse names such as "plant", "first" or "again" without clashing.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(QLatin1StringView("shared-")))
            continue;
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    // The current database is destroyed only after all its connections are gone.
    m_fresh.reset();
    // Resets the embedded clock offset that embeddedClockOffset() changes, so the shift does not
    // carry over into later tests.
    db::embedded::setClockOffsetSeconds(0);
}

// Every table with its columns in order: name, embedded type, server type.
struct Column
{
    const char *name;
    // Type as SQLite's table_info reports the declared type. The embedded plant keeps timestamps
    // as TEXT and numeric values as REAL.
    const char *embedded;
    // data_type as the server's information_schema.columns reports it, for example "timestamp
    // without time zone" or "bytea".
    const char *server;
};

using Columns = QList<Column>;
// Registers the list type so QTest can carry it in a data column.
Q_DECLARE_METATYPE(Columns)

void tst_PlantDatabase::tablesHaveTheirColumns_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("table");
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<QString>("primaryKey");

    const char *integer = "integer";
    const char *numeric = "numeric";
    const char *text = "text";
    const char *timestamp = "timestamp without time zone";
    struct Table
    {
        const char *schema;
        const char *table;
        Columns columns;
        const char *primaryKey;
    };
    // Expected layout of every plant table. An empty primaryKey means the table must have no
    // primary key. Each key given here is a single column.
    const QList<Table> tables = {
        {"velto",
         "velto_session",
         {{"name", "TEXT", text}, {"c_value", "TEXT", text}, {"n_value", "REAL", numeric}},
         ""},
        {"velto", "empresas_permitidas", {{"codigo_empresa", "INTEGER", integer}}, ""},
        {"velto_fis",
         "empresa",
         {{"codigo_empresa", "INTEGER", integer},
          {"razao_social", "TEXT", text},
          {"logotipo", "BLOB", "bytea"}},
         "codigo_empresa"},
        {"velto_fis",
         "inconsistencia_contabilizacao",
         {{"codigo_empresa", "INTEGER", integer},
          {"data", "TEXT", timestamp},
          {"chave", "INTEGER", integer},
          {"especie", "TEXT", text},
          {"documento", "TEXT", text},
          {"descricao_erro", "TEXT", text}},
         ""},
        {"velto_pcp",
         "linha_producao",
         {{"id_linha_producao", "INTEGER", integer},
          {"descricao", "TEXT", text},
          {"codigo_empresa", "INTEGER", integer},
          {"tipo_processo", "TEXT", text},
          {"possui_etapas_producao", "INTEGER", integer}},
         "id_linha_producao"},
        {"velto_pcp",
         "processo",
         {{"id_processo", "INTEGER", integer}, {"descricao", "TEXT", text}},
         "id_processo"},
        {"velto_pcp",
         "linha_producao_processo",
         {{"id_linha_producao_processo", "INTEGER", integer},
          {"id_linha_producao", "INTEGER", integer},
          {"id_processo", "INTEGER", integer},
          {"sequencia", "INTEGER", integer},
          {"agrupar", "INTEGER", integer}},
         "id_linha_producao_processo"},
        {"velto_pcp",
         "turno_producao",
         {{"id_turno_producao", "INTEGER", integer}, {"descricao", "TEXT", text}},
         "id_turno_producao"},
        {"velto_pcp",
         "tabela_pcp",
         {{"id_tabela_pcp", "INTEGER", integer},
          {"codigo_empresa", "INTEGER", integer},
          {"id_linha_producao", "INTEGER", integer},
          {"data_programacao", "TEXT", timestamp},
          {"data_encerramento", "TEXT", timestamp}},
         "id_tabela_pcp"},
        {"velto_pcp",
         "item_tabela_pcp",
         {{"id_item_tabela_pcp", "INTEGER", integer},
          {"id_tabela_pcp", "INTEGER", integer},
          {"sequencial_produto", "INTEGER", integer},
          {"id_processo", "INTEGER", integer},
          {"quantidade_produzir", "REAL", numeric}},
         "id_item_tabela_pcp"},
        {"velto_pcp",
         "ordem_producao",
         {{"id_ordem_producao", "INTEGER", integer},
          {"id_tabela_pcp", "INTEGER", integer},
          {"id_processo", "INTEGER", integer},
          {"quantidade", "REAL", numeric},
          {"codigo_unidade_medida", "TEXT", text}},
         "id_ordem_producao"},
        {"velto_pcp",
         "lote_entrada",
         {{"id_item_tabela_pcp", "INTEGER", integer},
          {"sequencial_produto", "INTEGER", integer},
          {"peso", "REAL", numeric},
          {"id_linha_producao", "INTEGER", integer},
          {"id_turno_producao", "INTEGER", integer}},
         ""},
        {"velto_pec",
         "pesagem_desossa",
         {{"id_ordem_producao", "INTEGER", integer},
          {"sequencial_produto", "INTEGER", integer},
          {"peso", "REAL", numeric},
          {"id_turno_producao", "INTEGER", integer}},
         ""},
        {"velto_ven",
         "produto",
         {{"sequencial_produto", "INTEGER", integer},
          {"codigo_produto", "INTEGER", integer},
          {"descricao", "TEXT", text},
          {"codigo_unidade_medida", "TEXT", text},
          {"codigo_material", "INTEGER", integer}},
         "sequencial_produto"},
        {"velto_mat",
         "material",
         {{"codigo_material", "INTEGER", integer}, {"situacao", "TEXT", text}},
         "codigo_material"},
    };
    // Every table is checked on both backends. Row names read as backend, colon, schema, dot,
    // table.
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        for (const Table &table : tables) {
            const QString row = testsupport::backendName(backend) + QLatin1Char(':')
                                + QLatin1StringView(table.schema) + QLatin1Char('.')
                                + QLatin1StringView(table.table);
            QTest::newRow(qPrintable(row))
                << backend << QString::fromLatin1(table.schema) << QString::fromLatin1(table.table)
                << table.columns << QString::fromLatin1(table.primaryKey);
        }
    }
}

void tst_PlantDatabase::tablesHaveTheirColumns()
{
    QFETCH(Backend, backend);
    QFETCH(QString, schema);
    QFETCH(QString, table);
    QFETCH(Columns, columns);
    QFETCH(QString, primaryKey);

    QSqlDatabase database = shared(backend);
    QStringList found;
    QStringList keys;
    QSqlQuery query(database);
    if (backend == Backend::Sqlite) {
        QVERIFY(query.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, table)));
        while (query.next()) {
            found << query.value(QStringLiteral("name")).toString() + QLatin1Char(' ')
                         + query.value(QStringLiteral("type")).toString();
            if (query.value(QStringLiteral("pk")).toInt() > 0)
                keys << query.value(QStringLiteral("name")).toString();
        }
    } else {
        // On the server, column order comes from ordinal_position, so a table whose columns are
        // reordered fails the comparison just as on SQLite.
        query.prepare(
            QStringLiteral("SELECT column_name, data_type FROM information_schema.columns"
                           " WHERE table_schema = ? AND table_name = ? ORDER BY ordinal_position"));
        query.addBindValue(schema);
        query.addBindValue(table);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        while (query.next())
            found << query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString();
        // Primary key columns come from the table's primary index. The bound schema.table text is
        // cast to regclass to find it.
        query.prepare(QStringLiteral(
            "SELECT a.attname FROM pg_index i"
            " JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey)"
            " WHERE i.indisprimary AND i.indrelid = CAST(? AS regclass)"));
        query.addBindValue(QString(schema + QLatin1Char('.') + table));
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        while (query.next())
            keys << query.value(0).toString();
    }

    // Builds "name type" strings in the same form as the found list, taking the type column that
    // matches the backend.
    QStringList expected;
    for (const Column &column : columns) {
        expected << QLatin1StringView(column.name) + QLatin1Char(' ')
                        + QLatin1StringView(backend == Backend::Sqlite ? column.embedded
                                                                       : column.server);
    }
    QCOMPARE(found, expected);
    // The keys joined with commas must equal the single-column key, or the empty string for tables
    // without a key.
    QCOMPARE(keys.join(QLatin1Char(',')), primaryKey);
}

void tst_PlantDatabase::initializingTwiceKeepsTheData_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PlantDatabase::initializingTwiceKeepsTheData()
{
    QFETCH(Backend, backend);
    {
        // The first connection is closed inside this block, so the second initialize runs on the
        // same database with no other connection open.
        QSqlDatabase database = initialize(backend);
        QSqlQuery insert(database);
        QVERIFY(insert.exec(
            QStringLiteral("INSERT INTO velto_fis.empresa (codigo_empresa, razao_social)"
                           " VALUES (7, 'Frigorífico Sete Ltda')")));
        database.close();
    }
    // The connection is removed only after the QSqlDatabase handle has left scope. Qt warns when
    // it removes a connection that is still referenced.
    QSqlDatabase::removeDatabase(QStringLiteral("plant"));

    // Initializes again on the same location under a new name. The company inserted before must
    // survive, and the count of 1 shows the second initialize added no rows.
    QSqlDatabase again = plant::initialize(m_fresh->location(), QStringLiteral("again"));
    QCOMPARE(value(again,
                   QStringLiteral(
                       "SELECT razao_social FROM velto_fis.empresa WHERE codigo_empresa = 7"))
                 .toString(),
             QStringLiteral("Frigorífico Sete Ltda"));
    QCOMPARE(value(again, QStringLiteral("SELECT COUNT(*) FROM velto_fis.empresa")).toInt(), 1);
}

void tst_PlantDatabase::companyBelongsToTheConnection_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PlantDatabase::companyBelongsToTheConnection()
{
    QFETCH(Backend, backend);
    // The second connection is only opened, not initialized, yet it reaches the same database and
    // routines. The test expects each connection to keep its own company.
    QSqlDatabase first = initialize(backend, QStringLiteral("first"));
    QSqlDatabase second = db::openDatabase(m_fresh->location(), QStringLiteral("second"));
    const db::Dialect &dialect = db::Dialect::of(first);
    // functionCall gives the dialect's spelling of the routine call, so the same test text runs on
    // both backends.
    const QString get = QStringLiteral("SELECT ")
                        + dialect.functionCall(QStringLiteral("VELTO.PKG_VELTO.GET_EMPRESA"));

    // Before any SET_EMPRESA, a connection has no company.
    QVERIFY(value(first, get).isNull());

    QSqlQuery set(first);
    set.prepare(dialect.procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                      {QStringLiteral(":empresa")}));
    // The company is bound as a double; the read-back below compares it as the integer 5.
    set.bindValue(QStringLiteral(":empresa"), 5.0);
    QVERIFY2(set.exec(), qPrintable(set.lastError().text()));
    QSqlQuery setSecond(second);
    setSecond.prepare(dialect.procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                            {QStringLiteral(":empresa")}));
    setSecond.bindValue(QStringLiteral(":empresa"), 7.0);
    QVERIFY2(setSecond.exec(), qPrintable(setSecond.lastError().text()));

    QCOMPARE(value(first, get).toInt(), 5);
    QCOMPARE(value(second, get).toInt(), 7);

    // Registering the routines again on a connection keeps its session.
    dialect.prepare(first);
    QCOMPARE(value(first, get).toInt(), 5);
}

void tst_PlantDatabase::embeddedClockOffset()
{
    QSqlDatabase database = initialize(Backend::Sqlite);
    const QString clock = db::Dialect::of(database).serverClockQuery();
    // Seconds from local time to the embedded server clock, which is read with whole-second
    // precision. The 60-second margins in the checks absorb that truncation and a slow run.
    const auto serverMinusLocal = [&] {
        const QDateTime server = QDateTime::fromString(value(database, clock).toString(),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return QDateTime::currentDateTime().secsTo(server);
    };

    QVERIFY(qAbs(serverMinusLocal()) <= 60);

    // With 10800 seconds set in code, the server clock must run about three hours ahead of local
    // time.
    db::embedded::setClockOffsetSeconds(3 * 3600);
    QVERIFY(qAbs(serverMinusLocal() - 3 * 3600) <= 60);

    // The environment setting wins over the one given in code.
    const testsupport::EnvironmentVariable offset("PCP050_SERVER_CLOCK_OFFSET", "-10800");
    // clockOffsetSeconds() now reports the environment's -10800, not the 3 * 3600 set in code. The
    // server clock follows it, so serverMinusLocal() comes out near -10800.
    QCOMPARE(db::embedded::clockOffsetSeconds(), qint64(-10800));
    QVERIFY(qAbs(serverMinusLocal() + 3 * 3600) <= 60);
}

void tst_PlantDatabase::databaseUser_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<QString>("expected");
    // The embedded plant reports a fixed user name. The server reports the name of the login that
    // the test connection uses.
    QTest::newRow("sqlite") << Backend::Sqlite << QStringLiteral("VELTO");
    QTest::newRow("postgres") << Backend::Postgres << QStringLiteral("postgres");
}

void tst_PlantDatabase::databaseUser()
{
    QFETCH(Backend, backend);
    QFETCH(QString, expected);
    QSqlDatabase database = shared(backend);
    const QString user = QStringLiteral("SELECT ")
                         + db::Dialect::of(database).functionCall(QStringLiteral("VELTO.USER"));
    QCOMPARE(value(database, user).toString(), expected);
}

void tst_PlantDatabase::errorMessage_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");

    // The user messages the routine gives for known kinds of error. An SQLite unique-constraint
    // text and an ORA- style one both map to the same duplicate message.
    const QString duplicate = QStringLiteral(
        "Registro já cadastrado: a informação não pode ser gravada em duplicidade.");
    const QString lost = QStringLiteral(
        "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.");
    const QString missingTable = QStringLiteral(
        "Uma tabela do banco de dados não foi encontrada. Verifique a instalação do sistema.");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString name = testsupport::backendName(backend);
        QTest::newRow(qPrintable(name + ":sqlite unique"))
            << backend << QStringLiteral("UNIQUE constraint failed: empresa.codigo_empresa")
            << duplicate;
        QTest::newRow(qPrintable(name + ":oracle unique"))
            << backend << QStringLiteral("ORA-00001: unique constraint (VELTO.PK) violated")
            << duplicate;
        QTest::newRow(qPrintable(name + ":server gone"))
            << backend
            << QStringLiteral("server closed the connection unexpectedly\nQPSQL: Unable to "
                              "create query")
            << lost;
        QTest::newRow(qPrintable(name + ":no such table"))
            << backend << QStringLiteral("no such table: velto_pcp.tabela") << missingTable;
        // An unrecognised text comes back unchanged, quote and percent sign included, so neither
        // is treated as markup or as a format directive.
        QTest::newRow(qPrintable(name + ":unknown"))
            << backend << QStringLiteral("Falha inesperada 'x' 100%")
            << QStringLiteral("Falha inesperada 'x' 100%");
        // A null input must give a null result, not an empty string.
        QTest::newRow(qPrintable(name + ":null")) << backend << QString() << QString();
    }
}

void tst_PlantDatabase::errorMessage()
{
    QFETCH(Backend, backend);
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QSqlDatabase database = shared(backend);
    QSqlQuery query(database);
    query.prepare(
        QStringLiteral("SELECT %1 AS mensagem")
            .arg(db::Dialect::of(database).functionCall(QStringLiteral(
                                                            "velto.pkg_erro.mensagem_erro"),
                                                        {QStringLiteral(":texto")})));
    // A null QString is bound as a typed null string, so the routine receives a text NULL rather
    // than an empty string.
    query.bindValue(QStringLiteral(":texto"),
                    raw.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(raw));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    // Nullness is compared on its own because toString() turns both null and empty into the same
    // empty string.
    QCOMPARE(query.value(0).isNull(), expected.isNull());
    QCOMPARE(query.value(0).toString(), expected);
}

void tst_PlantDatabase::roundHalfAwayFromZero_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("expected");

    // Each expression must round half away from zero. Several inputs are inexact in binary: the
    // double nearest 2.675 lies just below it, so rounding the binary value would give 2.67, while
    // 2.68 is expected. Likewise 1.005 must give 1.01, and 0.1 + 0.2, held as 0.30000000000000004,
    // must give 0.3. Halves move away from zero, so -2.5 gives -3 and 2.5 gives 3, not the even
    // neighbour. Negative places round to the left of the point, so 1234.5 with -2 gives 1200.
    const QList<std::pair<const char *, double>> cases = {
        {"velto.pcp_round(CAST(3.0 AS DOUBLE PRECISION) + 0.125, 2)", 3.13},
        {"velto.pcp_round(3.125, 2)", 3.13},
        {"velto.pcp_round(CAST(2.675 AS DOUBLE PRECISION), 2)", 2.68},
        {"velto.pcp_round(2.675, 2)", 2.68},
        {"velto.pcp_round(CAST(1.005 AS DOUBLE PRECISION), 2)", 1.01},
        {"velto.pcp_round(CAST(-1.005 AS DOUBLE PRECISION), 2)", -1.01},
        {"velto.pcp_round(CAST(-2.5 AS DOUBLE PRECISION), 0)", -3.0},
        {"velto.pcp_round(CAST(2.5 AS DOUBLE PRECISION), 0)", 3.0},
        {"velto.pcp_round(CAST(0.1 AS DOUBLE PRECISION) + 0.2, 1)", 0.3},
        {"velto.pcp_round(CAST(2.0 AS DOUBLE PRECISION) / 3, 3)", 0.667},
        {"velto.pcp_round(CAST(1234.5 AS DOUBLE PRECISION), -2)", 1200.0},
        {"velto.pcp_round(CAST(0.0049 AS DOUBLE PRECISION), 2)", 0.0},
        {"velto.pcp_round(CAST(99.995 AS DOUBLE PRECISION), 2)", 100.0},
        {"velto.pcp_round(7, 2)", 7.0},
    };
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        for (const auto &[expression, expected] : cases) {
            QTest::newRow(qPrintable(testsupport::backendName(backend) + QLatin1Char(':')
                                     + QLatin1StringView(expression)))
                << backend << QString::fromLatin1(expression) << expected;
        }
    }
    // NaN marks an expected NULL result. The server row casts NULL to NUMERIC so that the call has
    // a typed argument.
    QTest::newRow("sqlite:null") << Backend::Sqlite << QStringLiteral("velto.pcp_round(NULL, 2)")
                                 << qQNaN();
    QTest::newRow("postgres:null")
        << Backend::Postgres << QStringLiteral("velto.pcp_round(CAST(NULL AS NUMERIC), 2)")
        << qQNaN();
}

void tst_PlantDatabase::roundHalfAwayFromZero()
{
    QFETCH(Backend, backend);
    QFETCH(QString, expression);
    QFETCH(double, expected);
    QSqlDatabase database = shared(backend);
    // The statement passes through the dialect's serverStatement before it runs, as the sums in
    // demoFingerprint do.
    const QVariant result = value(database, db::Dialect::of(database).serverStatement(
                                                QStringLiteral("SELECT ") + expression));
    // NaN never compares equal, so the null rows need their own check and stop here.
    if (qIsNaN(expected)) {
        QVERIFY(result.isNull());
        return;
    }
    QCOMPARE(result.toDouble(), expected);
}

void tst_PlantDatabase::zeraInconsistenciaClearsTheSessionCompany_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PlantDatabase::zeraInconsistenciaClearsTheSessionCompany()
{
    QFETCH(Backend, backend);
    QSqlDatabase database = initialize(backend);
    const db::Dialect &dialect = db::Dialect::of(database);
    QSqlQuery query(database);
    // Two inconsistencies are inserted, one for company 1 and one for company 2.
    QVERIFY(query.exec(
        QStringLiteral("INSERT INTO velto_fis.inconsistencia_contabilizacao"
                       " (codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES"
                       " (1, '2026-03-02 00:00:00', 10, 'NF', '123', 'Conta sem contrapartida'),"
                       " (2, '2026-03-02 00:00:00', 11, 'NF', '124', 'Conta sem contrapartida')")));
    // Sets the session company to 1, passing the argument as literal text in the call.
    QVERIFY(query.exec(dialect.procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                             {QStringLiteral("1")})));
    // grava_inconsistencia is called with no arguments, and afterwards both rows are still there.
    QVERIFY(query.exec(dialect.procedureCall(
        QStringLiteral("VELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia"))));
    QCOMPARE(value(database,
                   QStringLiteral("SELECT COUNT(*) FROM velto_fis.inconsistencia_contabilizacao"))
                 .toInt(),
             2);
    QVERIFY2(query.exec(dialect.procedureCall(
                 QStringLiteral("VELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia"))),
             qPrintable(query.lastError().text()));
    // MIN(codigo_empresa) * 10 + COUNT(*) packs two facts into one number. 21 means the lowest
    // company left is 2 and one row remains, so only company 1's row was removed. Keeping both
    // rows would give 12, and an empty table gives NULL, which reads as 0.
    QCOMPARE(value(database, QStringLiteral("SELECT MIN(codigo_empresa) * 10 + COUNT(*)"
                                            " FROM velto_fis.inconsistencia_contabilizacao"))
                 .toInt(),
             21);
}

// A plant from before the session rows were private: its hand-shake and inconsistency tables
// are plain tables that every session reads. Initialised again it keeps their rows, which
// belong to no session now; each session then sees only the rows it writes, the role reaches
// them only through the tables' old names, and initialising once more changes nothing.
void tst_PlantDatabase::initializingAnOlderPlantMakesTheSessionRowsPrivate()
{
    // The old layout is built by hand through a plain connection before any initialize runs, so
    // initialize later meets plain tables that already hold rows.
    m_fresh = std::make_unique<testsupport::FreshDatabase>(Backend::Postgres);
    {
        QSqlDatabase old = db::openDatabase(m_fresh->location(), QStringLiteral("old"));
        QSqlQuery query(old);
        for (const char *statement : {
                 "CREATE SCHEMA velto",
                 "CREATE SCHEMA velto_fis",
                 "CREATE TABLE velto.velto_session (name text, c_value text, n_value numeric)",
                 "CREATE TABLE velto_fis.inconsistencia_contabilizacao (codigo_empresa integer,"
                 " data timestamp, chave integer, especie text, documento text,"
                 " descricao_erro text)",
                 "INSERT INTO velto.velto_session VALUES ('*BDE*LANGUAGE', '2', 1)",
                 "INSERT INTO velto_fis.inconsistencia_contabilizacao VALUES"
                 " (1, '2024-03-01', 7, 'NF', '12', 'Conta sem contrapartida')",
             })
            QVERIFY2(query.exec(QLatin1StringView(statement)),
                     qPrintable(query.lastError().text()));
        old.close();
    }

    const QString session = QStringLiteral("velto.velto_session");
    const QString inconsistencies = QStringLiteral("velto_fis.inconsistencia_contabilizacao");
    QList<QSqlDatabase> sessions;
    // Initializes twice on the same database, and each pass must find the same result. Passing the
    // second time shows that initializing again changes nothing.
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("again")}) {
        QSqlDatabase database = plant::initialize(m_fresh->location(), name);
        sessions.append(database);
        // rowTable names the table that holds the rows behind the old name for this connection.
        // The rows kept from before are found there.
        const QString sessionRows = testsupport::rowTable(database, session);
        const QString inconsistencyRows = testsupport::rowTable(database, inconsistencies);
        QCOMPARE(value(database, QStringLiteral("SELECT string_agg(name || '=' || c_value, ',')"
                                                " FROM %1")
                                     .arg(sessionRows))
                     .toString(),
                 QStringLiteral("*BDE*LANGUAGE=2"));
        QCOMPARE(value(database, QStringLiteral("SELECT string_agg(descricao_erro, ',') FROM %1")
                                     .arg(inconsistencyRows))
                     .toString(),
                 QStringLiteral("Conta sem contrapartida"));
        // Through the old names a session sees none of the rows kept from before, because those
        // rows belong to no session.
        QCOMPARE(value(database, QStringLiteral("SELECT COUNT(*) FROM %1").arg(session)).toInt(),
                 0);
        QCOMPARE(value(database, QStringLiteral("SELECT COUNT(*) FROM %1").arg(inconsistencies))
                     .toInt(),
                 0);
        // The role must hold none of these rights on the row tables themselves.
        for (const QString &table : {sessionRows, inconsistencyRows}) {
            QVERIFY2(!value(database, QStringLiteral("SELECT has_table_privilege('velto_user', "
                                                     "'%1', 'SELECT, INSERT, UPDATE, DELETE')")
                                          .arg(table))
                          .toBool(),
                     qPrintable(table));
        }
        // Through the old names the role keeps its read, insert and delete rights.
        for (const QString &name : {session, inconsistencies}) {
            for (const char *right : {"SELECT", "INSERT", "DELETE"}) {
                QVERIFY2(value(database, QStringLiteral("SELECT has_table_privilege('velto_user',"
                                                        " '%1', '%2')")
                                             .arg(name, QLatin1StringView(right)))
                             .toBool(),
                         qPrintable(name + QLatin1Char(' ') + QLatin1StringView(right)));
            }
        }
    }

    // A row written under the old name is its session's alone.
    QSqlQuery first(sessions.at(0));
    // first writes a row through the old name. The delete through the same name on the other
    // connection then affects 0 rows, and first still reads chave 8.
    QVERIFY2(first.exec(QStringLiteral("INSERT INTO %1 (codigo_empresa, chave) VALUES (2, 8)")
                            .arg(inconsistencies)),
             qPrintable(first.lastError().text()));
    QSqlQuery again(sessions.at(1));
    QVERIFY(again.exec(QStringLiteral("DELETE FROM %1").arg(inconsistencies)));
    QCOMPARE(again.numRowsAffected(), 0);
    QCOMPARE(value(sessions[0],
                   QStringLiteral("SELECT string_agg(CAST(chave AS text), ',') FROM %1")
                       .arg(inconsistencies))
                 .toString(),
             QStringLiteral("8"));
}

void tst_PlantDatabase::rolePassword_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<QString>("hashPrefix");
    // Prefix that each backend's stored hash must start with.
    QTest::newRow("sqlite") << Backend::Sqlite << QStringLiteral("$2b$10$");
    QTest::newRow("postgres") << Backend::Postgres << QStringLiteral("$2a$10$");
}

void tst_PlantDatabase::rolePassword()
{
    QFETCH(Backend, backend);
    QFETCH(QString, hashPrefix);
    QSqlDatabase database = initialize(backend);
    // Returns an empty string when enableRole accepts the password and the error text when it
    // throws, so each call below checks one outcome.
    const auto enable = [&](const QString &password) {
        try {
            db::Dialect::of(database).enableRole(database, password);
            return QString();
        } catch (const db::DatabaseError &error) {
            // Every server refuses in the words the error texts know.
            return error.message();
        }
    };
    const QString refused = QStringLiteral(
        "ORA-01979: senha ausente ou inválida para a função VELTO_USER");

    // No password stored yet: nothing opens the role.
    QVERIFY(enable(QString()).contains(refused));
    // With no password stored, even a non-empty guess is refused.
    QVERIFY(enable(QStringLiteral("QUALQUER")).contains(refused));

    plant::setRolePassword(database, QStringLiteral("K7Q2MZ8RT4PLX9WNB3VD6HJ5CYF1A"));
    QCOMPARE(enable(QStringLiteral("K7Q2MZ8RT4PLX9WNB3VD6HJ5CYF1A")), QString());
    // The comparison is exact and case-sensitive. The lowercase form and the password missing its
    // last character are both refused, and so is an empty password once one is stored.
    QVERIFY(enable(QStringLiteral("k7q2mz8rt4plx9wnb3vd6hj5cyf1a")).contains(refused));
    QVERIFY(enable(QStringLiteral("K7Q2MZ8RT4PLX9WNB3VD6HJ5CYF1")).contains(refused));
    QVERIFY(enable(QString()).contains(refused));
    // The role may not read the hash: back to the user who created the plant.
    if (backend == Backend::Postgres)
        QVERIFY(QSqlQuery(database).exec(QStringLiteral("RESET ROLE")));

    // Kept as a salted, slow hash, never as given.
    const QString hash = value(database, QStringLiteral("SELECT hash FROM velto.role_senha"))
                             .toString();
    // The stored value is 60 characters long, and the start of the password does not appear in it.
    QVERIFY2(hash.startsWith(hashPrefix), qPrintable(hash));
    QCOMPARE(hash.size(), 60);
    QVERIFY(!hash.contains(QLatin1StringView("K7Q2MZ")));

    // Removing the password closes the role again.
    plant::setRolePassword(database, QString());
    // setRolePassword with a null QString removes the password, so the password that worked before
    // no longer opens the role.
    QVERIFY(enable(QStringLiteral("K7Q2MZ8RT4PLX9WNB3VD6HJ5CYF1A")).contains(refused));
}

// On PostgreSQL the password is the only way into the role: a user who logs in is no member of
// velto_user, takes it on with the password for this session alone, and is still no member
// afterwards, so a second session of the same user cannot take it without the password.
void tst_PlantDatabase::serverRoleOnlyThroughThePassword()
{
    // The plant's creator stores the password here. The connections below log in as the separate
    // role that login names.
    QSqlDatabase setUp = initialize(Backend::Postgres);
    plant::setRolePassword(setUp, QStringLiteral("ROLE0PASSWORD1"));
    testsupport::LoginRole login;
    const auto connect = [&](const QString &name) {
        return db::openDatabase(m_fresh->location(), name, login.name());
    };
    const auto run = [](QSqlDatabase &database, const QString &statement) {
        // Not prepared: the server cannot prepare SET ROLE.
        QSqlQuery query(database);
        // Returns the server's own error text, or an empty string on success.
        return query.exec(statement) ? QString() : query.lastError().databaseText();
    };
    // Uses the PostgreSQL dialect directly. It returns an empty string on success and the error
    // message on refusal.
    const auto enable = [](QSqlDatabase &database, const QString &password) {
        try {
            db::Dialect::postgres().enableRole(database, password);
            return QString();
        } catch (const db::DatabaseError &error) {
            return error.message();
        }
    };

    QSqlDatabase first = connect(QStringLiteral("first"));
    // Before the password is given, the login can neither switch to the role nor read the plant's
    // tables.
    const QString refused = run(first, QStringLiteral("SET ROLE velto_user"));
    QVERIFY2(refused.contains(QLatin1StringView("permission denied")), qPrintable(refused));
    QVERIFY(run(first, QStringLiteral("SELECT COUNT(*) FROM velto_pcp.tabela_pcp"))
                .contains(QLatin1StringView("permission denied")));
    // A wrong password is refused with the ORA-01979 wording.
    QVERIFY(
        enable(first, QStringLiteral("WRONG0PASSWORD")).contains(QLatin1StringView("ORA-01979")));
    QCOMPARE(enable(first, QStringLiteral("ROLE0PASSWORD1")), QString());

    // The session acts as the role; the user it logged in as is still the one the suite shows.
    QCOMPARE(value(first, QStringLiteral("SELECT current_user")).toString(),
             QStringLiteral("velto_user"));
    QCOMPARE(value(first, QStringLiteral("SELECT session_user")).toString(), login.name());
    // The suite's user function reports the login, not the role the session now acts as.
    QCOMPARE(value(first, QStringLiteral("SELECT velto.\"user\"()")).toString(), login.name());
    QCOMPARE(run(first, QStringLiteral("SELECT COUNT(*) FROM velto_pcp.tabela_pcp")), QString());
    // Even acting as the role, the session cannot read the table that holds the hash.
    QVERIFY(!run(first, QStringLiteral("SELECT hash FROM velto.role_senha")).isEmpty());

    // Neither this session nor any other holds the membership.
    QCOMPARE(value(first,
                   QStringLiteral("SELECT pg_has_role(session_user, 'velto_user', 'MEMBER')"))
                 .toBool(),
             false);
    // A second connection of the same login still cannot switch without the password and stays as
    // the login user.
    QSqlDatabase second = connect(QStringLiteral("second"));
    QVERIFY(run(second, QStringLiteral("SET ROLE velto_user"))
                .contains(QLatin1StringView("permission denied")));
    QCOMPARE(value(second, QStringLiteral("SELECT current_user")).toString(), login.name());

    first.close();
    second.close();
}

// A user an administrator made a member of velto_user keeps that membership after switching
// the role on with the password.
void tst_PlantDatabase::serverRoleKeepsAnEarlierMembership()
{
    QSqlDatabase setUp = initialize(Backend::Postgres);
    plant::setRolePassword(setUp, QStringLiteral("ROLE0PASSWORD1"));
    testsupport::LoginRole login;
    // An administrator grants the membership before the login connects.
    testsupport::administer(QStringLiteral("GRANT velto_user TO \"%1\"").arg(login.name()));

    QSqlDatabase member = db::openDatabase(m_fresh->location(), QStringLiteral("member"),
                                           login.name());
    // Any refusal fails the test with the error text.
    try {
        db::Dialect::postgres().enableRole(member, QStringLiteral("ROLE0PASSWORD1"));
    } catch (const db::DatabaseError &error) {
        QFAIL(qPrintable(error.message()));
    }
    QCOMPARE(value(member, QStringLiteral("SELECT current_user")).toString(),
             QStringLiteral("velto_user"));
    // The membership is still there after the switch.
    QCOMPARE(value(member,
                   QStringLiteral("SELECT pg_has_role(session_user, 'velto_user', 'MEMBER')"))
                 .toBool(),
             true);
    member.close();
}

namespace {

// A few sums over the whole plant that change when any row changes.
QStringList demoFingerprint(QSqlDatabase &database)
{
    // One statement per table, in a fixed order: entry 0 covers the companies and entry 10 the
    // boning weighings, which demoIsTheSameForTheSameSeed reads by index. Sums of products such as
    // codigo_empresa * id_linha_producao change when rows are paired differently even if the plain
    // sums do not. Floating sums go through pcp_round to two places.
    const QStringList statements = {
        "SELECT COUNT(*), SUM(LENGTH(razao_social)), SUM(LENGTH(logotipo))"
        " FROM velto_fis.empresa",
        "SELECT COUNT(*), SUM(codigo_empresa) FROM velto.empresas_permitidas",
        "SELECT COUNT(*), SUM(codigo_empresa * id_linha_producao), SUM(possui_etapas_producao)"
        " FROM velto_pcp.linha_producao",
        "SELECT COUNT(*), SUM(id_processo * sequencia + agrupar)"
        " FROM velto_pcp.linha_producao_processo",
        "SELECT COUNT(*), SUM(codigo_produto), SUM(LENGTH(descricao)), MIN(descricao),"
        " MAX(descricao) FROM velto_ven.produto",
        "SELECT COUNT(*), SUM(CASE WHEN situacao = 'B' THEN codigo_material ELSE 0 END)"
        " FROM velto_mat.material",
        "SELECT COUNT(*), SUM(id_linha_producao), COUNT(data_encerramento)"
        " FROM velto_pcp.tabela_pcp",
        "SELECT COUNT(*), SUM(sequencial_produto), COUNT(id_processo),"
        " velto.pcp_round(SUM(quantidade_produzir), 2) FROM velto_pcp.item_tabela_pcp",
        "SELECT COUNT(*), SUM(id_processo), velto.pcp_round(SUM(quantidade), 2)"
        " FROM velto_pcp.ordem_producao",
        "SELECT COUNT(*), SUM(sequencial_produto), velto.pcp_round(SUM(peso), 2),"
        " COUNT(id_turno_producao) FROM velto_pcp.lote_entrada",
        "SELECT COUNT(*), SUM(sequencial_produto), velto.pcp_round(SUM(peso), 2),"
        " COUNT(id_turno_producao) FROM velto_pec.pesagem_desossa",
    };
    QStringList fingerprint;
    for (const QString &statement : statements) {
        QSqlQuery query(database);
        // Every statement must return a row. Otherwise the driver's text is thrown, and that text
        // may be empty when only next() failed.
        if (!query.exec(db::Dialect::of(database).serverStatement(statement)) || !query.next())
            throw db::DatabaseError(query.lastError().text());
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << QString::number(query.value(i).toDouble(), 'f', 2);
        fingerprint << values.join(QLatin1Char(' '));
    }
    return fingerprint;
}

QStringList demoOf(Backend backend, quint64 seed, plant::DemoSummary *summary = nullptr)
{
    // Each call builds its own database, so the three calls in demoIsTheSameForTheSameSeed compare
    // three independent plants.
    testsupport::FreshDatabase fresh(backend);
    QStringList fingerprint;
    const QString name = QStringLiteral("demo");
    {
        QSqlDatabase database = plant::initialize(fresh.location(), name);
        // The first setting is 1 here. A 0 makes fillDemoPlant throw, as demoRefusesAPlantWithData
        // checks.
        const plant::DemoSummary made = plant::fillDemoPlant(database, {1, seed});
        if (summary)
            *summary = made;
        fingerprint = demoFingerprint(database);
        // The connection is closed inside the block and removed once the handle is gone, all
        // before fresh is destroyed at the end of the function.
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return fingerprint;
}

} // namespace

void tst_PlantDatabase::demoIsTheSameForTheSameSeed_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PlantDatabase::demoIsTheSameForTheSameSeed()
{
    QFETCH(Backend, backend);
    plant::DemoSummary summary;
    // Only the first plant's summary is kept. The second run uses the same seed and the third a
    // different one.
    const QStringList first = demoOf(backend, 1, &summary);
    const QStringList again = demoOf(backend, 1);
    const QStringList other = demoOf(backend, 2);

    QCOMPARE(again, first);
    // A different seed must change at least one of the sums.
    QVERIFY(other != first);

    // The generator is pinned: seed 1 makes this plant on every machine and on both servers.
    QCOMPARE(summary.companies, 3);
    QCOMPARE(summary.products, 201);
    QCOMPARE(summary.productionTables, qint64(417));
    QCOMPARE(summary.boningWeighings, qint64(102462));
    QCOMPARE(summary.entryLots, qint64(112957));
    QCOMPARE(summary.firstDay, QDate(2026, 11, 1));
    QCOMPARE(summary.lastDay, QDate(2026, 11, 30));
    // The fingerprint agrees with the summary: entry 0 starts with the company count 3 and entry
    // 10 with the weighing count 102462, both printed with two decimals.
    QCOMPARE(first.at(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("3.00"));
    QCOMPARE(first.at(10).section(QLatin1Char(' '), 0, 0), QStringLiteral("102462.00"));
}

void tst_PlantDatabase::demoHasThePromisedShape_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PlantDatabase::demoHasThePromisedShape()
{
    QFETCH(Backend, backend);
    QSqlDatabase database = initialize(backend);
    // Seed 5 is not the pinned seed, so the checks below test ranges and shapes rather than exact
    // counts.
    const plant::DemoSummary summary = plant::fillDemoPlant(database, {1, 5});
    const auto number = [&](const char *statement) {
        return value(database, QString::fromLatin1(statement)).toDouble();
    };

    // Companies with bitmap logos, some of them permitted.
    const int companies = int(number("SELECT COUNT(*) FROM velto_fis.empresa"));
    QVERIFY(companies >= 2 && companies <= 3);
    QCOMPARE(summary.companies, companies);
    QSqlQuery logos(database);
    QVERIFY(logos.exec(QStringLiteral("SELECT logotipo FROM velto_fis.empresa")));
    while (logos.next()) {
        // Each logo must load as a BMP image and be wider than it is tall.
        const QImage logo = QImage::fromData(logos.value(0).toByteArray(), "BMP");
        QVERIFY(!logo.isNull());
        QVERIFY(logo.width() > logo.height());
    }
    // The join counts only permitted codes that exist as companies.
    const int permitted = int(number("SELECT COUNT(*) FROM velto.empresas_permitidas p"
                                     " JOIN velto_fis.empresa e"
                                     " ON e.codigo_empresa = p.codigo_empresa"));
    QVERIFY(permitted >= 1 && permitted <= companies);

    // Industrialised lines with and without production stages, and other lines.
    QVERIFY(number("SELECT COUNT(*) FROM velto_pcp.linha_producao"
                   " WHERE tipo_processo = 'I' AND possui_etapas_producao = 1")
            >= 1);
    QVERIFY(number("SELECT COUNT(*) FROM velto_pcp.linha_producao"
                   " WHERE tipo_processo = 'I' AND possui_etapas_producao = 0")
            >= 1);
    QVERIFY(number("SELECT COUNT(*) FROM velto_pcp.linha_producao"
                   " WHERE tipo_processo <> 'I'")
            >= 1);

    // Single processes and groups of two and of three members.
    for (int members : {1, 2, 3}) {
        // A group is a set of rows sharing a line and an agrupar value. For each size 1, 2 and 3,
        // at least one group of exactly that size must exist.
        const QVariant groups = value(
            database,
            QStringLiteral(
                "SELECT COUNT(*) FROM (SELECT id_linha_producao, agrupar"
                " FROM velto_pcp.linha_producao_processo GROUP BY id_linha_producao, agrupar"
                " HAVING COUNT(*) = %1) g")
                .arg(members));
        QVERIFY2(groups.toInt() >= 1, qPrintable(QStringLiteral("%1 members").arg(members)));
    }
    QCOMPARE(number("SELECT COUNT(*) FROM velto_pcp.turno_producao"), 3.0);

    // About 200 products; some materials blocked, most not.
    const double products = number("SELECT COUNT(*) FROM velto_ven.produto");
    QVERIFY(products >= 180 && products <= 220);
    const double blocked = number("SELECT COUNT(*) FROM velto_mat.material WHERE situacao = 'B'");
    QVERIFY(blocked >= 3);
    QVERIFY(blocked < products / 4);
    // The left join finds products whose material does not exist, and there must be none.
    QCOMPARE(number("SELECT COUNT(*) FROM velto_ven.produto p"
                    " LEFT JOIN velto_mat.material m ON m.codigo_material = p.codigo_material"
                    " WHERE m.codigo_material IS NULL"),
             0.0);

    // A month of production: about 100,000 weighings, all inside the period, a few tables still
    // open and a few items without a process.
    const double weighings = number("SELECT COUNT(*) FROM velto_pec.pesagem_desossa");
    QVERIFY2(weighings >= 80000 && weighings <= 120000, qPrintable(QString::number(weighings)));
    QSqlQuery outside(database);
    // Production tables must be scheduled between the start of the first day and the start of the
    // last day. dateTimeParameter gives each bound in the form the backend compares, since the
    // embedded plant stores timestamps as text.
    outside.prepare(QStringLiteral("SELECT COUNT(*) FROM velto_pcp.tabela_pcp"
                                   " WHERE data_programacao < :first OR data_programacao > :last"));
    const db::Dialect &dialect = db::Dialect::of(database);
    outside.bindValue(QStringLiteral(":first"),
                      dialect.dateTimeParameter(summary.firstDay.startOfDay()));
    outside.bindValue(QStringLiteral(":last"),
                      dialect.dateTimeParameter(summary.lastDay.startOfDay()));
    QVERIFY2(outside.exec() && outside.next(), qPrintable(outside.lastError().text()));
    QCOMPARE(outside.value(0).toInt(), 0);
    // At least one table is still open, one item has no process and one weighing has no shift.
    QVERIFY(number("SELECT COUNT(*) FROM velto_pcp.tabela_pcp"
                   " WHERE data_encerramento IS NULL")
            >= 1);
    QVERIFY(number("SELECT COUNT(*) FROM velto_pcp.item_tabela_pcp"
                   " WHERE id_processo IS NULL")
            >= 1);
    QVERIFY(number("SELECT COUNT(*) FROM velto_pec.pesagem_desossa"
                   " WHERE id_turno_producao IS NULL")
            >= 1);

    // Yields of the industrialised items mostly between 70 % and 105 %, a few outside.
    const QVariant share = value(
        database,
        QStringLiteral(
            "SELECT SUM(CASE WHEN saida * 100 BETWEEN entrada * 70 AND entrada * 105"
            "                THEN 1 ELSE 0 END) * 1.0 / COUNT(*)"
            "  FROM (SELECT (SELECT SUM(le.peso) FROM velto_pcp.lote_entrada le"
            "                 WHERE le.id_item_tabela_pcp = itp.id_item_tabela_pcp) AS saida,"
            "               (SELECT SUM(pd.peso)"
            "                  FROM velto_pcp.ordem_producao op"
            "                  JOIN velto_pec.pesagem_desossa pd"
            "                    ON pd.id_ordem_producao = op.id_ordem_producao"
            "                 WHERE op.id_tabela_pcp = itp.id_tabela_pcp"
            "                   AND op.id_processo = itp.id_processo) AS entrada"
            "          FROM velto_pcp.item_tabela_pcp itp"
            "          JOIN velto_pcp.tabela_pcp tp ON tp.id_tabela_pcp = itp.id_tabela_pcp"
            "          JOIN velto_pcp.linha_producao lp"
            "            ON lp.id_linha_producao = tp.id_linha_producao"
            "         WHERE lp.tipo_processo = 'I') y"
            " WHERE entrada > 0"));
    // For each industrialised item, saida is the weight of its entry lots and entrada the weight
    // of the boning weighings for the same table and process. Items without weighings drop out
    // through entrada > 0. Comparing saida * 100 with entrada * 70 and entrada * 105 avoids a
    // division: entrada 100 with saida 90 gives 9000, inside 7000 to 10500, while saida 110 gives
    // 11000, outside. The factor * 1.0 keeps the share from integer division. The share must be at
    // least 0.85 and below 1, so some items fall outside.
    QVERIFY2(share.toDouble() >= 0.85 && share.toDouble() < 1.0, qPrintable(share.toString()));
}

void tst_PlantDatabase::demoRefusesAPlantWithData()
{
    QSqlDatabase database = initialize(Backend::Sqlite);
    QSqlQuery insert(database);
    // One company written by hand makes the plant count as holding data.
    QVERIFY(insert.exec(QStringLiteral(
        "INSERT INTO velto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Própria')")));
    // fillDemoPlant must throw and leave the plant as it was: still one company and no products.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, plant::fillDemoPlant(database, {1, 1}));
    QCOMPARE(value(database, QStringLiteral("SELECT COUNT(*) FROM velto_fis.empresa")).toInt(), 1);
    QCOMPARE(value(database, QStringLiteral("SELECT COUNT(*) FROM velto_ven.produto")).toInt(), 0);

    // A second, empty plant. initialize replaces m_fresh, and a first setting of 0 is refused
    // before any product is written.
    QSqlDatabase empty = initialize(Backend::Sqlite, QStringLiteral("empty"));
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, plant::fillDemoPlant(empty, {0, 1}));
    QCOMPARE(value(empty, QStringLiteral("SELECT COUNT(*) FROM velto_ven.produto")).toInt(), 0);
}

void tst_PlantDatabase::dbCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");

    // "@DIR@" stands for a plant folder inside the temporary directory. Usage mistakes end with
    // status 2 and a message naming the problem, while an address that cannot be parsed ends with
    // status 1.
    QTest::newRow("init") << QStringList{"db", "init", "@DIR@"} << 0
                          << QStringLiteral("plant database ready");
    QTest::newRow("no folder") << QStringList{"db", "init"} << 2
                               << QStringLiteral("missing database folder or URI");
    QTest::newRow("no action") << QStringList{"db"} << 2 << QStringLiteral("missing action");
    QTest::newRow("unknown action")
        << QStringList{"db", "drop", "@DIR@"} << 2 << QStringLiteral("unknown action");
    QTest::newRow("scale zero") << QStringList{"db", "demo", "@DIR@", "--scale", "0"} << 2
                                << QStringLiteral("--scale");
    QTest::newRow("scale not a number") << QStringList{"db", "demo", "@DIR@", "--scale", "dez"} << 2
                                        << QStringLiteral("--scale must be a whole number");
    QTest::newRow("extra argument")
        << QStringList{"db", "init", "@DIR@", "mais"} << 2 << QStringLiteral("unexpected argument");
    QTest::newRow("password file missing")
        << QStringList{"db", "init", "@DIR@", "--role-password-file", "@DIR@/nada"} << 2
        << QStringLiteral("cannot read the role password file");
    QTest::newRow("bad uri") << QStringList{"db", "init", "postgresql://[x"} << 1
                             << QStringLiteral("Malformed database address");
}

void tst_PlantDatabase::dbCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);

    QTemporaryDir dir;
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("@DIR@"), dir.path() + QStringLiteral("/plant"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A role password is in the environment for every row, so every row also checks that the
    // password never reaches stderr.
    environment.insert(QStringLiteral("PCP050_ROLE_PASSWORD"), QStringLiteral("SEGREDO9X"));
    // The offscreen platform lets the program start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const testsupport::CommandRun command = testsupport::runPcp050(arguments, environment);
    const QString errors = command.errText();
    QCOMPARE(command.status, exitCode);
    QVERIFY2(errors.contains(stderrHas), qPrintable(errors));
    QVERIFY(!errors.contains(QLatin1StringView("SEGREDO9X")));
    // Nothing may go to standard output; all messages go to stderr.
    QCOMPARE(command.out, QByteArray());
    if (exitCode == 0) {
        // A successful init leaves one .sqlite file per plant schema in the folder.
        for (const QString &schema : db::plantSchemas())
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("plant/%1.sqlite").arg(schema))));
    }
}

// On a server that still lets every user create objects in schema public (PostgreSQL before
// 15), `db init` takes that right back and says so, and the plant's own functions that plants
// from before kept there go.
void tst_PlantDatabase::dbInitTakesPublicSchemaBack()
{
    m_fresh = std::make_unique<testsupport::FreshDatabase>(Backend::Postgres);
    QSqlDatabase database = db::openDatabase(m_fresh->location(), QStringLiteral("check"));
    // Returns the first cell. When the statement fails or yields no row, it returns the error text
    // as the value, so a failure shows in QCOMPARE's message. The GRANT and CREATE FUNCTION below
    // yield no row and their results are ignored; the canCreate check confirms the setup.
    const auto run = [&database](const QString &statement) {
        QSqlQuery query(database);
        if (!query.exec(statement) || !query.next())
            return QVariant(query.lastError().text());
        return query.value(0);
    };
    run(QStringLiteral("GRANT CREATE ON SCHEMA public TO PUBLIC"));
    // A plant function placed in schema public, the way plants from before kept it.
    run(QStringLiteral("CREATE FUNCTION public.pcp_upper(texto text) RETURNS text"
                       " LANGUAGE sql IMMUTABLE AS $$ SELECT upper(texto) $$"));
    const QString canCreate = QStringLiteral("SELECT has_schema_privilege('public', 'public',"
                                             " 'CREATE')");
    QCOMPARE(run(canCreate), QVariant(true));

    const QStringList init{"db", "init", m_fresh->locationText()};
    // init runs as a separate process against the same database.
    const testsupport::CommandRun first = testsupport::runPcp050(init);
    QCOMPARE(first.status, 0);
    QVERIFY2(first.errText().contains(
                 QLatin1StringView("revoked CREATE on schema public from PUBLIC")),
             qPrintable(first.errText()));
    // After init, PUBLIC may no longer create in public and the function left there is gone. The
    // plant's own copy in its schema works and upper-cases non-ASCII letters as well.
    QCOMPARE(run(canCreate), QVariant(false));
    QCOMPARE(run(QStringLiteral("SELECT to_regprocedure('public.pcp_upper(text)') IS NULL")),
             QVariant(true));
    QCOMPARE(run(QStringLiteral("SELECT velto.pcp_upper('pão')")), QVariant(QStringLiteral("PÃO")));

    // Once taken back, there is nothing more to say.
    const testsupport::CommandRun again = testsupport::runPcp050(init);
    QCOMPARE(again.status, 0);
    // The second run must not mention public at all.
    QVERIFY2(!again.errText().contains(QLatin1StringView("public")), qPrintable(again.errText()));
}

void tst_PlantDatabase::dbCommandStoresTheRolePassword_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("accepted");

    // The file's trailing newline is not part of the password, and a file wins over the
    // environment. With neither given, no password is stored.
    QTest::newRow("environment") << QStringLiteral("AMBIENTE7") << QString()
                                 << QStringLiteral("AMBIENTE7");
    QTest::newRow("file wins") << QStringLiteral("AMBIENTE7") << QStringLiteral("ARQUIVO8\n")
                               << QStringLiteral("ARQUIVO8");
    QTest::newRow("none") << QString() << QString() << QString();
}

void tst_PlantDatabase::dbCommandStoresTheRolePassword()
{
    QFETCH(QString, environment);
    QFETCH(QString, file);
    QFETCH(QString, accepted);

    m_fresh = std::make_unique<testsupport::FreshDatabase>(Backend::Postgres);
    QStringList arguments{"db", "init", m_fresh->locationText()};
    QTemporaryDir dir;
    // A null file value means the option is left out.
    if (!file.isNull()) {
        QFile secret(dir.filePath(QStringLiteral("senha")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write(file.toUtf8());
        secret.close();
        arguments << QStringLiteral("--role-password-file") << secret.fileName();
    }
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // The inherited variable is removed first, so only the row's value can reach the program.
    variables.remove(QStringLiteral("PCP050_ROLE_PASSWORD"));
    if (!environment.isNull())
        variables.insert(QStringLiteral("PCP050_ROLE_PASSWORD"), environment);
    const testsupport::CommandRun command = testsupport::runPcp050(arguments, variables);
    const QString errors = command.errText();
    QCOMPARE(command.status, 0);
    // Neither password may be echoed to stderr.
    QVERIFY(!errors.contains(QLatin1StringView("AMBIENTE7")));
    QVERIFY(!errors.contains(QLatin1StringView("ARQUIVO8")));

    // A fresh connection checks which of the passwords opens the role.
    QSqlDatabase database = db::openDatabase(m_fresh->location(), QStringLiteral("check"));
    const auto enables = [&](const QString &password) {
        try {
            db::Dialect::of(database).enableRole(database, password);
            return true;
        } catch (const db::DatabaseError &) {
            return false;
        }
    };
    QCOMPARE(enables(QStringLiteral("AMBIENTE7")), accepted == QLatin1StringView("AMBIENTE7"));
    QCOMPARE(enables(QStringLiteral("ARQUIVO8")), accepted == QLatin1StringView("ARQUIVO8"));
    // An empty password never opens the role, whatever the row stored.
    QVERIFY(!enables(QString()));
}

void tst_PlantDatabase::dbCommandKeepsTheRolePasswordOutOfTheServerLog_data()
{
    QTest::addColumn<bool>("everyStatementLogged");
    // Two ways the server could log the password: a refused insert, which logs the failing
    // statement, and logging every statement.
    QTest::newRow("storing refused") << false;
    QTest::newRow("every statement logged") << true;
}

// `pcp050 db init` stores the role password's hash with the password as a value of its own, never
// as text of a statement: with the server's default settings a refused store logs the
// statement without it, and a server that logs every statement but no values
// (log_parameter_max_length = 0) has no password in its log either.
void tst_PlantDatabase::dbCommandKeepsTheRolePasswordOutOfTheServerLog()
{
    QFETCH(bool, everyStatementLogged);
    m_fresh = std::make_unique<testsupport::FreshDatabase>(Backend::Postgres);
    const QString name = m_fresh->location().databaseName;
    if (everyStatementLogged) {
        // Database-level settings take effect in sessions started later, such as the command's
        // own.
        testsupport::administer(
            QStringLiteral("ALTER DATABASE \"%1\" SET log_statement = 'all'").arg(name));
        testsupport::administer(
            QStringLiteral("ALTER DATABASE \"%1\" SET log_parameter_max_length = 0").arg(name));
    } else {
        // The plant's administrators refuse every new hash.
        QSqlDatabase database = plant::initialize(m_fresh->location(), QStringLiteral("plant"));
        QSqlQuery query(database);
        QVERIFY(query.exec(QStringLiteral(
            "CREATE FUNCTION velto.recusa_senha() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "BEGIN RAISE EXCEPTION 'senha recusada pelo administrador'; END $$")));
        QVERIFY(query.exec(
            QStringLiteral("CREATE TRIGGER recusa_senha BEFORE INSERT ON velto.role_senha "
                           "FOR EACH ROW EXECUTE FUNCTION velto.recusa_senha()")));
        database.close();
    }

    // A secret made for this test, so finding it in the log cannot happen by chance.
    const QString password = testsupport::ServerLog::uniqueSecret();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PCP050_ROLE_PASSWORD"), password);
    // The log is opened before the command runs, and its written() text is read afterwards.
    const testsupport::ServerLog log;
    const testsupport::CommandRun command = testsupport::runPcp050({QStringLiteral("db"),
                                                                    QStringLiteral("init"),
                                                                    m_fresh->locationText()},
                                                                   environment);
    // The refused store makes init fail with status 1; with logging only, init succeeds.
    QCOMPARE(command.status, everyStatementLogged ? 0 : 1);
    const QString written = log.written();
    QVERIFY2(!written.contains(password), qPrintable(written));
    QVERIFY(!command.errText().contains(password));
    // The server did log the statement that stores the hash.
    QVERIFY2(written.contains(QLatin1StringView("role_senha_hash")), qPrintable(written));
    if (!everyStatementLogged) {
        QVERIFY2(written.contains(QLatin1StringView("senha recusada pelo administrador")),
                 qPrintable(written));
    }
}

// QTEST_MAIN supplies main() and runs every private slot as a test function.
QTEST_MAIN(tst_PlantDatabase)
#include "tst_PlantDatabase.moc"
