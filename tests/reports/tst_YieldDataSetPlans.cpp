#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "reports/yield/YieldDataSets.h"
#include "session/DemoPlant.h"
#include "session/PlantDatabase.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

// The indexes the yield statements read their weighings and lots through.
struct PlantIndex
{
    const char *schema;
    const char *name;
};
constexpr PlantIndex yieldIndexes[] = {
    {"velto_pec", "pesagem_desossa_ordem_produto"},
    {"velto_pcp", "lote_entrada_item_linha"},
};

// One run of a data set on the demo plant's first week of November 2026: company 1 (or 2) with
// its industrialised lines 1 (with production stages) to 5 (3 and 5 without), processes 4, 7 and
// 11 on them, groups 1, 2 and 4, and product 5052 among the packs of process 11.
struct FilterCase
{
    const char *name;
    yield::YieldMode mode;
    double company;
    double process;    // single process
    const char *group; // grouped process
    double line;
    double shift;
    double product;
    int firstDay; // of November 2026
    int lastDay;
    int periodType;
    int printOption;
};

constexpr auto Single = yield::YieldMode::Single;
constexpr auto Grouped = yield::YieldMode::Grouped;

const FilterCase filterCases[] = {
    {"single accumulated", Single, 1, 11, "", 0, 0, 0, 1, 7, 0, 0},
    {"single per order", Single, 1, 11, "", 0, 0, 0, 1, 7, 0, 1},
    {"single closing accumulated", Single, 1, 11, "", 0, 0, 0, 1, 7, 1, 0},
    {"single closing per order", Single, 1, 11, "", 0, 0, 0, 1, 7, 1, 1},
    {"single process 4 company 2", Single, 2, 4, "", 0, 0, 0, 1, 7, 0, 1},
    {"single process 4 closing", Single, 1, 4, "", 0, 0, 0, 1, 7, 1, 0},
    {"single process 7", Single, 1, 7, "", 0, 0, 0, 1, 7, 0, 1},
    {"single line with stages", Single, 1, 11, "", 1, 0, 0, 1, 7, 0, 1},
    {"single line without stages", Single, 1, 11, "", 3, 0, 0, 1, 7, 0, 0},
    {"single shift", Single, 1, 11, "", 0, 2, 0, 1, 7, 0, 1},
    {"single product", Single, 1, 11, "", 0, 0, 5052, 1, 7, 1, 1},
    {"single one day", Single, 1, 11, "", 0, 0, 0, 4, 4, 0, 1},
    {"grouped accumulated", Grouped, 1, 0, "1", 0, 0, 0, 1, 7, 0, 0},
    {"grouped per order", Grouped, 1, 0, "1", 0, 0, 0, 1, 7, 0, 1},
    {"grouped closing accumulated", Grouped, 1, 0, "1", 0, 0, 0, 1, 7, 1, 0},
    {"grouped closing per order", Grouped, 1, 0, "1", 0, 0, 0, 1, 7, 1, 1},
    {"grouped group 2", Grouped, 1, 0, "2", 0, 0, 0, 1, 7, 0, 1},
    {"grouped group 2 closing", Grouped, 1, 0, "2", 0, 0, 0, 1, 7, 1, 0},
    {"grouped line", Grouped, 1, 0, "1", 1, 0, 0, 1, 7, 0, 1},
    {"grouped shift", Grouped, 1, 0, "1", 0, 2, 0, 1, 7, 0, 0},
    {"grouped company 2", Grouped, 2, 0, "1", 0, 0, 0, 1, 7, 0, 1},
    {"grouped one day", Grouped, 1, 0, "4", 0, 0, 0, 4, 4, 0, 1},
};

yield::YieldFilter filterOf(const FilterCase &c)
{
    yield::YieldFilter filter;
    filter.company = c.company;
    filter.process = c.process;
    filter.groupKey = QString::fromLatin1(c.group);
    filter.line = c.line;
    filter.shift = c.shift;
    filter.product = c.product;
    filter.firstDay = QDate(2026, 11, c.firstDay);
    filter.lastDay = QDate(2026, 11, c.lastDay);
    filter.periodType = c.periodType;
    filter.printOption = c.printOption;
    return filter;
}

// The demo plant as it comes reads its rows in the order of their keys and dates, and each item
// has its lots on one line: sums added in another order would mostly come out the same. This
// turns it into a plant where they do not: keys out of the order of the dates, weighings and
// lots recorded out of the order of their orders and items, items with lots on several lines,
// lots of another product or without line, weighings without product, items and orders made
// three and two times over, weights that are no short decimals, and on line 1 two processes
// that are both the last of group 1.
const char *const scramble[] = {
    "UPDATE velto_pcp.item_tabela_pcp SET id_tabela_pcp = 100000 + (id_tabela_pcp * 7919) % 10007",
    "UPDATE velto_pcp.ordem_producao SET id_tabela_pcp = 100000 + (id_tabela_pcp * 7919) % 10007",
    "UPDATE velto_pcp.tabela_pcp SET id_tabela_pcp = 100000 + (id_tabela_pcp * 7919) % 10007",
    "UPDATE velto_pcp.lote_entrada"
    "   SET id_item_tabela_pcp = 200000 + (id_item_tabela_pcp * 7919) % 100003",
    "UPDATE velto_pcp.item_tabela_pcp"
    "   SET id_item_tabela_pcp = 200000 + (id_item_tabela_pcp * 7919) % 100003",
    "UPDATE velto_pec.pesagem_desossa"
    "   SET id_ordem_producao = 200000 + (id_ordem_producao * 7919) % 100003",
    "UPDATE velto_pcp.ordem_producao"
    "   SET id_ordem_producao = 200000 + (id_ordem_producao * 7919) % 100003",
    // Every fourth item twice more, once with a key above it and once below.
    "INSERT INTO velto_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso,"
    "                                    id_linha_producao, id_turno_producao)"
    " SELECT id_item_tabela_pcp + 150000, sequencial_produto, peso * 1.5, id_linha_producao,"
    "        id_turno_producao"
    "   FROM velto_pcp.lote_entrada WHERE id_item_tabela_pcp % 4 = 0",
    "INSERT INTO velto_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso,"
    "                                    id_linha_producao, id_turno_producao)"
    " SELECT id_item_tabela_pcp - 150000, sequencial_produto, peso * 0.7, id_linha_producao,"
    "        id_turno_producao"
    "   FROM velto_pcp.lote_entrada"
    "  WHERE id_item_tabela_pcp % 4 = 0 AND id_item_tabela_pcp < 350000",
    "INSERT INTO velto_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
    "                                       id_processo, quantidade_produzir)"
    " SELECT id_item_tabela_pcp + 150000, id_tabela_pcp, sequencial_produto, id_processo,"
    "        quantidade_produzir"
    "   FROM velto_pcp.item_tabela_pcp WHERE id_item_tabela_pcp % 4 = 0",
    "INSERT INTO velto_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
    "                                       id_processo, quantidade_produzir)"
    " SELECT id_item_tabela_pcp - 150000, id_tabela_pcp, sequencial_produto, id_processo,"
    "        quantidade_produzir"
    "   FROM velto_pcp.item_tabela_pcp"
    "  WHERE id_item_tabela_pcp % 4 = 0 AND id_item_tabela_pcp < 350000",
    // Every third order once more.
    "INSERT INTO velto_pec.pesagem_desossa (id_ordem_producao, sequencial_produto, peso,"
    "                                       id_turno_producao)"
    " SELECT id_ordem_producao + 150000, sequencial_produto, peso * 1.25, id_turno_producao"
    "   FROM velto_pec.pesagem_desossa WHERE id_ordem_producao % 3 = 0",
    "INSERT INTO velto_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_processo,"
    "                                      quantidade, codigo_unidade_medida)"
    " SELECT id_ordem_producao + 150000, id_tabela_pcp, id_processo, quantidade,"
    "        codigo_unidade_medida"
    "   FROM velto_pcp.ordem_producao WHERE id_ordem_producao % 3 = 0",
    "UPDATE velto_pcp.lote_entrada SET id_linha_producao = id_linha_producao % 5 + 1"
    " WHERE (id_item_tabela_pcp + CAST(peso * 100 AS INTEGER)) % 4 = 0",
    "UPDATE velto_pcp.lote_entrada SET id_linha_producao = NULL"
    " WHERE (id_item_tabela_pcp + CAST(peso * 100 AS INTEGER)) % 23 = 1",
    "UPDATE velto_pcp.lote_entrada SET sequencial_produto = sequencial_produto + 1"
    " WHERE (id_item_tabela_pcp + CAST(peso * 100 AS INTEGER)) % 11 = 2",
    "UPDATE velto_pec.pesagem_desossa SET sequencial_produto = NULL"
    " WHERE (id_ordem_producao + CAST(peso * 100 AS INTEGER)) % 29 = 3",
    "UPDATE velto_pcp.lote_entrada SET peso = peso / 3"
    " WHERE (id_item_tabela_pcp + CAST(peso * 100 AS INTEGER)) % 2 = 0",
    "UPDATE velto_pec.pesagem_desossa SET peso = peso / 7"
    " WHERE (id_ordem_producao + CAST(peso * 100 AS INTEGER)) % 2 = 0",
    "CREATE TABLE velto_pcp.lote_embaralhado AS SELECT * FROM velto_pcp.lote_entrada",
    "DELETE FROM velto_pcp.lote_entrada",
    "INSERT INTO velto_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, peso,"
    "                                    id_linha_producao, id_turno_producao)"
    " SELECT id_item_tabela_pcp, sequencial_produto, peso, id_linha_producao, id_turno_producao"
    "   FROM velto_pcp.lote_embaralhado"
    "  ORDER BY (id_item_tabela_pcp % 1009 * 7919 + CAST(peso * 1000 AS INTEGER)) % 1009, peso",
    "DROP TABLE velto_pcp.lote_embaralhado",
    "CREATE TABLE velto_pec.pesagem_embaralhada AS SELECT * FROM velto_pec.pesagem_desossa",
    "DELETE FROM velto_pec.pesagem_desossa",
    "INSERT INTO velto_pec.pesagem_desossa (id_ordem_producao, sequencial_produto, peso,"
    "                                       id_turno_producao)"
    " SELECT id_ordem_producao, sequencial_produto, peso, id_turno_producao"
    "   FROM velto_pec.pesagem_embaralhada"
    "  ORDER BY (id_ordem_producao % 1009 * 7919 + CAST(peso * 1000 AS INTEGER)) % 1009, peso",
    "DROP TABLE velto_pec.pesagem_embaralhada",
    "INSERT INTO velto_pcp.linha_producao_processo (id_linha_producao_processo,"
    "                                               id_linha_producao, id_processo, sequencia,"
    "                                               agrupar)"
    " VALUES (1000, 1, 9, 30, 1)",
};

void exec(QSqlDatabase &database, const QString &statement)
{
    QSqlQuery query(database);
    if (!query.exec(statement))
        throw db::DatabaseError(statement + QStringLiteral(": ") + query.lastError().text());
}

// The reference statements beside this test, in their data set's order of parameters.
QString referenceStatement(yield::YieldMode mode)
{
    QFile file(QStringLiteral(PCP050_SOURCE_DIR "/tests/reports/yield_reference/")
               + (mode == Single ? QStringLiteral("Q_RelatorioUnico.sql")
                                 : QStringLiteral("Q_RelatorioAgrupado.sql")));
    if (!file.open(QIODevice::ReadOnly))
        throw db::DatabaseError(file.fileName() + QStringLiteral(": ") + file.errorString());
    return QString::fromUtf8(file.readAll());
}

// Every value with its type, a floating-point one with all of its digits (and its sign when it
// is zero), so that two rows are the same only when they hold the same bits.
QStringList rowsOf(db::Query &query)
{
    QStringList rows;
    for (int row = 0; row < query.recordCount(); ++row) {
        QStringList values;
        for (int column = 0; column < query.fieldCount(); ++column) {
            const QVariant value = query.valueAt(row, column);
            QString text = QString::fromLatin1(value.typeName()) + QLatin1Char(' ');
            if (value.isNull())
                text += QLatin1StringView("NULL");
            else if (value.typeId() == QMetaType::Double)
                text += QString::number(value.toDouble(), 'g', 17);
            else
                text += value.toString();
            values.append(text);
        }
        rows.append(values.join(QLatin1StringView(" | ")));
    }
    return rows;
}

struct Plant
{
    Backend backend;
    bool scrambled;
    QString connection;
    std::unique_ptr<testsupport::FreshDatabase> fresh;
};

QString plantName(Backend backend, bool scrambled)
{
    return testsupport::backendName(backend)
           + (scrambled ? QStringLiteral(":scrambled") : QStringLiteral(":demo"));
}

} // namespace

// The yield data sets read their weighings and lots in the order their groupings need, through
// indexes of their own; their rows must stay what they were to the last digit, since the order
// in which floating-point weights are added is part of the result.
class tst_YieldDataSetPlans : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void rowsUnchanged_data();
    void rowsUnchanged();
    void existingPlantGetsTheIndexes_data();
    void existingPlantGetsTheIndexes();
    void groupingsNeedNoSort_data();
    void groupingsNeedNoSort();

private:
    Plant &plant(Backend backend, bool scrambled);
    QStringList openRows(Plant &plant, const QString &statement, yield::YieldMode mode,
                         const yield::YieldFilter &filter);

    std::vector<Plant> m_plants;
    // The rows of the reference statements, per plant and filter case.
    QHash<QString, QStringList> m_reference;
};

Plant &tst_YieldDataSetPlans::plant(Backend backend, bool scrambled)
{
    for (Plant &plant : m_plants) {
        if (plant.backend == backend && plant.scrambled == scrambled)
            return plant;
    }
    qFatal("no such plant");
}

QStringList tst_YieldDataSetPlans::openRows(Plant &plant, const QString &statement,
                                            yield::YieldMode mode, const yield::YieldFilter &filter)
{
    QSqlDatabase database = QSqlDatabase::database(plant.connection, false);
    db::Connection &connection = db::Connection::create(db::DataBaseAlias);
    connection.attach(database);
    const auto detach = qScopeGuard([] { db::Connection::remove(db::DataBaseAlias); });
    db::Query query(db::DataBaseAlias);
    if (statement.isEmpty()) {
        yield::prepareDataSet(query, mode, filter);
    } else {
        query.setSql(statement);
        yield::bindDataSet(query, mode, filter);
    }
    query.open();
    return rowsOf(query);
}

// Each plant is made as a plant made before the yield's indexes was: the reference statements
// read it as they always did. `db init` then runs on it again, as on any existing plant.
void tst_YieldDataSetPlans::initTestCase()
{
    try {
        for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            for (bool scrambled : {false, true}) {
                Plant plant{backend, scrambled,
                            QStringLiteral("tst-plans-") + plantName(backend, scrambled),
                            std::make_unique<testsupport::FreshDatabase>(backend)};
                {
                    QSqlDatabase database = plant::initialize(plant.fresh->location(),
                                                              plant.connection);
                    plant::DemoOptions options;
                    options.lastDay = QDate(2026, 11, 7);
                    plant::fillDemoPlant(database, options);
                    if (scrambled) {
                        for (const char *statement : scramble)
                            exec(database, QString::fromLatin1(statement));
                    }
                    for (const PlantIndex &index : yieldIndexes) {
                        exec(database, QStringLiteral("DROP INDEX IF EXISTS %1.%2")
                                           .arg(QLatin1StringView(index.schema),
                                                QLatin1StringView(index.name)));
                    }
                }
                for (const FilterCase &c : filterCases) {
                    m_reference.insert(plantName(backend, scrambled) + QLatin1Char(':')
                                           + QLatin1StringView(c.name),
                                       openRows(plant, referenceStatement(c.mode), c.mode,
                                                filterOf(c)));
                }
                QSqlDatabase::database(plant.connection, false).close();
                QSqlDatabase::removeDatabase(plant.connection);
                plant::initialize(plant.fresh->location(), plant.connection);
                m_plants.push_back(std::move(plant));
            }
        }
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
}

void tst_YieldDataSetPlans::cleanup()
{
    db::Connection::remove(db::DataBaseAlias);
}

void tst_YieldDataSetPlans::cleanupTestCase()
{
    for (Plant &plant : m_plants)
        testsupport::dropConnection(plant.connection);
    m_plants.clear();
}

void tst_YieldDataSetPlans::rowsUnchanged_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("scrambled");
    QTest::addColumn<int>("filterCase");

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        for (bool scrambled : {false, true}) {
            for (int i = 0; i < int(std::size(filterCases)); ++i) {
                QTest::addRow("%s:%s", qPrintable(plantName(backend, scrambled)),
                              filterCases[i].name)
                    << backend << scrambled << i;
            }
        }
    }
}

void tst_YieldDataSetPlans::rowsUnchanged()
{
    QFETCH(Backend, backend);
    QFETCH(bool, scrambled);
    QFETCH(int, filterCase);

    const FilterCase &c = filterCases[filterCase];
    const QStringList reference = m_reference.value(plantName(backend, scrambled) + QLatin1Char(':')
                                                    + QLatin1StringView(c.name));
    // A case that finds nothing would compare nothing.
    QVERIFY(!reference.isEmpty());
    QCOMPARE(openRows(plant(backend, scrambled), QString(), c.mode, filterOf(c)), reference);
}

void tst_YieldDataSetPlans::existingPlantGetsTheIndexes_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// The plants lost the indexes before their reference was read; `db init` gave them back.
void tst_YieldDataSetPlans::existingPlantGetsTheIndexes()
{
    QFETCH(Backend, backend);

    QSqlDatabase database = QSqlDatabase::database(plant(backend, false).connection, false);
    for (const PlantIndex &index : yieldIndexes) {
        QSqlQuery query(database);
        if (backend == Backend::Sqlite) {
            query.prepare(QStringLiteral("SELECT sql FROM %1.sqlite_master"
                                         " WHERE type = 'index' AND name = ?")
                              .arg(QLatin1StringView(index.schema)));
        } else {
            query.prepare(QStringLiteral("SELECT indexdef FROM pg_indexes"
                                         " WHERE schemaname = ? AND indexname = ?"));
            query.addBindValue(QString::fromLatin1(index.schema));
        }
        query.addBindValue(QString::fromLatin1(index.name));
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QVERIFY2(query.next(), index.name);
        // Partial: only a statement that writes the condition reads it.
        QVERIFY2(query.value(0).toString().contains(QLatin1StringView("IS NOT NULL")),
                 qPrintable(query.value(0).toString()));
    }
}

void tst_YieldDataSetPlans::groupingsNeedNoSort_data()
{
    QTest::addColumn<int>("filterCase");
    QTest::addColumn<QStringList>("groupings");

    // The groupings of the weighings and of the lots, per data set.
    const QStringList single = {QStringLiteral("produzido"), QStringLiteral("pesagem")};
    const QStringList grouped = {QStringLiteral("lote")};
    for (const char *name : {"single accumulated", "single per order", "single closing per order",
                             "single line with stages", "grouped accumulated", "grouped per order",
                             "grouped closing per order", "grouped line"}) {
        const int i = int(
            std::find_if(std::begin(filterCases), std::end(filterCases),
                         [name](const FilterCase &c) { return qstrcmp(c.name, name) == 0; })
            - std::begin(filterCases));
        QTest::newRow(name) << i << (filterCases[i].mode == Single ? single : grouped);
    }
}

// The embedded server sums the weighings and the lots as it reads them, without sorting them
// first: sorting them cost as much as reading them twice.
void tst_YieldDataSetPlans::groupingsNeedNoSort()
{
    QFETCH(int, filterCase);
    QFETCH(QStringList, groupings);

    const FilterCase &c = filterCases[filterCase];
    const QString statement = QStringLiteral("EXPLAIN QUERY PLAN\n")
                              + (c.mode == Single ? yield::relatorioUnicoSql()
                                                  : yield::relatorioAgrupadoSql());
    QSqlDatabase database = QSqlDatabase::database(plant(Backend::Sqlite, true).connection, false);
    db::Connection::create(db::DataBaseAlias).attach(database);
    db::Query query(db::DataBaseAlias);
    query.setSql(statement);
    yield::bindDataSet(query, c.mode, filterOf(c));
    query.open();

    // The plan is a tree: each step names its parent.
    QHash<int, int> parents;
    QHash<int, QString> details;
    for (int row = 0; row < query.recordCount(); ++row) {
        const int id = query.valueAt(row, 0).toInt();
        parents.insert(id, query.valueAt(row, 1).toInt());
        details.insert(id, query.valueAt(row, 3).toString());
    }
    for (const QString &grouping : groupings) {
        int top = -1;
        for (auto it = details.cbegin(); it != details.cend(); ++it) {
            if (it.value().endsWith(QLatin1Char(' ') + grouping))
                top = it.key();
        }
        QVERIFY2(top >= 0, qPrintable(grouping));
        for (auto it = details.cbegin(); it != details.cend(); ++it) {
            int step = it.key();
            while (step != 0 && step != top)
                step = parents.value(step);
            if (step == top && it.value().contains(QLatin1StringView("TEMP B-TREE")))
                QFAIL(qPrintable(grouping + QStringLiteral(": ") + it.value()));
        }
    }
}

QTEST_MAIN(tst_YieldDataSetPlans)
#include "tst_YieldDataSetPlans.moc"
