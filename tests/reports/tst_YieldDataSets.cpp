/*
 * Tests the two yield data sets end to end by loading a small text fixture into a fresh database,
 * building and opening the query with yield::prepareDataSet, and comparing what yield::dataSetCsv
 * writes against expected CSV rows. Each dataSets row runs through run(), which creates the
 * database, fills the plant connection, attaches it to the named db::Connection, parses a filter
 * string, and returns the whole CSV. The header line is checked once per backend on an empty
 * plant, and yield::csvField is checked on its own. cleanup() tears down the connections and the
 * database after each row so the next row starts empty.
 */
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <map>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "reports/yield/YieldCsv.h"
#include "reports/yield/YieldDataSets.h"
#include "session/PlantDatabase.h"
#include "support/PlantFixture.h"
#include "support/TestDatabases.h"

using testsupport::Backend;
using testsupport::loadFixture;

namespace {

// Name under which run() creates the db::Connection and opens the db::Query; cleanup() removes the
// connection by the same name, so the two must stay equal.
const QString dataBase = QStringLiteral("Data_Base");
// Qt connection name for the plant database; plant::initialize opens it and cleanup() drops it
// after each row.
const QString plantConnection = QStringLiteral("tst-yield-plant");

// Company 1, three products (sequence 100/200/300, codes 10/20/30) and three processes.
const QString basePlant = QStringLiteral(R"(
emp|1
pc|1|Desossa
pc|2|Cozimento
pc|3|Embalagem
pr|100|10|Pernil|KG|1
pr|200|20|Presunto|KG|1
pr|300|30|Apresuntado|KG|1
)");

// Line 1 with production stages and the group 7: Desossa (first), then Cozimento.
const QString lineOne = QStringLiteral(R"(
lp|1|Linha Um|1|I|1
lpp|1|1|1|1|7
lpp|2|1|2|2|7
)");

// "key=value" words: mode, company, line, shift, product, process, group, from, to (dd/mm/yyyy),
// period (0/1), option (0 accumulated, 1 per production order).
yield::YieldFilter parseFilter(const QString &text, yield::YieldMode *mode)
{
    // Starting values: company 1 and the whole of January 2024. A case only has to name what
    // differs, so fixtures dated in January fall inside the period unless from/to say otherwise.
    yield::YieldFilter filter;
    filter.company = 1;
    filter.firstDay = QDate(2024, 1, 1);
    filter.lastDay = QDate(2024, 1, 31);
    *mode = yield::YieldMode::Single;
    // Words are split on spaces with empty parts skipped, so doubled spaces are harmless and an
    // empty text keeps every starting value, including Single mode.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The key is the text before the first '='. A word with no '=' becomes a key with an empty
        // value, so it still has to match a known key.
        const QString key = word.section(QLatin1Char('='), 0, 0);
        // The value is everything after the first '=', so "to=31/01/2024" gives "31/01/2024" even
        // if more '=' follow.
        const QString value = word.section(QLatin1Char('='), 1);
        if (key == QLatin1StringView("mode"))
            *mode = value == QLatin1StringView("grouped") ? yield::YieldMode::Grouped
                                                          : yield::YieldMode::Single;
        else if (key == QLatin1StringView("company"))
            filter.company = value.toDouble();
        else if (key == QLatin1StringView("line"))
            filter.line = value.toDouble();
        else if (key == QLatin1StringView("shift"))
            filter.shift = value.toDouble();
        else if (key == QLatin1StringView("product"))
            filter.product = value.toDouble();
        else if (key == QLatin1StringView("process"))
            filter.process = value.toDouble();
        else if (key == QLatin1StringView("group"))
            filter.groupKey = value;
        else if (key == QLatin1StringView("from"))
            filter.firstDay = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
        else if (key == QLatin1StringView("to"))
            filter.lastDay = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
        else if (key == QLatin1StringView("period"))
            filter.periodType = value.toInt();
        else if (key == QLatin1StringView("option"))
            filter.printOption = value.toInt();
        else
            qFatal("unknown filter word %s", qPrintable(word));
    }
    // A "from" or "to" that does not match dd/MM/yyyy leaves an invalid QDate in the filter rather
    // than keeping the January bound.
    return filter;
}

// Returns the CSV without its header line so cases can list data rows only. For example,
// "H\r\nA\r\nB\r\n" becomes "A\nB\n", and a header-only "H\r\n" becomes an empty string, which
// compares equal to the null QString of an empty expectation.
QString body(const QString &csv)
{
    QString text = csv;
    // Line breaks are normalised before splitting, so the comparison does not depend on the
    // writer's CRLF endings.
    text.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    return text.section(QLatin1Char('\n'), 1);
}

// Turns an indented raw string literal into the exact text body() yields. Each line is trimmed,
// blank lines are dropped, and every kept line ends with '\n', so "\n  E,1\n  S,2\n" becomes
// "E,1\nS,2\n". Spaces inside a line stay, but spaces at either end of a row cannot be expressed.
QString expectedBody(const QString &rows)
{
    // Stays a null QString when no line survives, which is how an empty expectation is written.
    QString text;
    for (const QString &line : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty())
            text += line.trimmed() + QLatin1Char('\n');
    }
    return text;
}

} // namespace

// The two yield data sets on small hand-made plants, on both servers: each case is the rows of
// a plant, the filter of a run and the CSV it must give (header left out; see headers()).
class tst_YieldDataSets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt runs this after every data row of every test function, csvFields included, so state from
    // one row never reaches the next.
    void cleanup();

    // Each _data function declares the columns its partner fetches with QFETCH, and each data row
    // runs the partner once.
    void dataSets_data();
    void dataSets();
    void headers_data();
    void headers();
    void csvFields_data();
    void csvFields();

private:
    // Builds a fresh database for the backend and locale, loads the fixture, and returns the full
    // CSV with its header. It returns an empty string when fixture loading already failed the
    // test.
    QString run(Backend backend, testsupport::ServerLocale locale, const QString &fixture,
                const QString &filterText);

    // Keeps the database alive after run() returns, until cleanup() has removed the connections
    // that point at it.
    std::unique_ptr<testsupport::FreshDatabase> m_fresh;
};

void tst_YieldDataSets::cleanup()
{
    // Teardown order: the named db::Connection, then the plant connection, then the database
    // itself, so no connection outlives the database it uses.
    db::Connection::remove(dataBase);
    testsupport::dropConnection(plantConnection);
    m_fresh.reset();
}

QString tst_YieldDataSets::run(Backend backend, testsupport::ServerLocale locale,
                               const QString &fixture, const QString &filterText)
{
    // A new database for every call; assigning here releases any database left from an earlier
    // call in the same row.
    m_fresh = std::make_unique<testsupport::FreshDatabase>(backend, locale);
    QString csv;
    {
        // The plant handle lives only inside this block, so no QSqlDatabase copy remains when
        // cleanup() drops the connection by name. Qt warns about connections still in use when
        // removed.
        QSqlDatabase plant = plant::initialize(m_fresh->location(), plantConnection);
        // loadFixture reports problems through QTest, which only returns from the helper, so the
        // check below is what stops run() from querying a half-filled plant.
        loadFixture(plant, fixture);
        if (QTest::currentTestFailed())
            return {};
        // The connection is found again by name: db::Query at 148 opens on dataBase, so it uses
        // the plant attached on the next line.
        db::Connection &connection = db::Connection::create(dataBase);
        connection.attach(plant);
        // Left unset here because parseFilter always writes it before reading any word.
        yield::YieldMode mode;
        const yield::YieldFilter filter = parseFilter(filterText, &mode);
        db::Query query(dataBase);
        // The query has to be prepared for the mode and filter before open(), and it must stay
        // open while dataSetCsv reads it.
        yield::prepareDataSet(query, mode, filter);
        query.open();
        csv = yield::dataSetCsv(query);
        // The query is closed before the connection is detached, so the plant is not pulled from
        // under an open cursor.
        query.close();
        connection.detach();
    }
    // Returned after the inner block so the plant handle is already gone.
    return csv;
}

void tst_YieldDataSets::dataSets_data()
{
    // Adds the backend and locale columns that dataSets() fetches; the fixture, filter and
    // expected columns follow.
    testsupport::addTextServerColumns();
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");

    // One scenario before it is expanded over the servers. The name becomes the first half of the
    // row name.
    struct Case
    {
        const char *name;
        QString fixture;
        QString filter;
        QString expected;
        // Runs on PostgreSQL under each locale too: the text order decides the result.
        bool textOrder = false;
    };
    // Both modes start from the same plant; the two names only say which mode a fixture is meant
    // for.
    const QString single = basePlant + lineOne;
    const QString grouped = basePlant + lineOne;
    // Two products of one table on the same process order.
    const QString twoProductsOneOrder = single + QStringLiteral(R"(
tp|10|1|1|2024-01-10 08:00:00|~
itp|1000|10|200|1|80
itp|1001|10|300|1|40
op|500|10|1|100|KG
pd|500|100|50|~
le|1000|200|30|1|~
le|1001|300|10|1|~
)");
    // One table weighed and produced on no shift, shift 1 and shift 2.
    const QString threeShifts = single + QStringLiteral(R"(
tp|10|1|1|2024-01-10 08:00:00|~
itp|1000|10|200|1|80
op|500|10|1|100|KG
pd|500|100|10|~
pd|500|100|20|1
pd|500|100|40|2
le|1000|200|5|1|~
le|1000|200|7|1|1
le|1000|200|11|1|2
)");
    // Three tables: closed in the period, never closed, closed after it.
    const QString periodTypes = single + QStringLiteral(R"(
tp|10|1|1|2024-01-05 00:00:00|2024-01-20 10:00:00
tp|11|1|1|2024-01-06 00:00:00|~
tp|12|1|1|2024-01-25 00:00:00|2024-02-05 00:00:00
itp|1000|10|200|1|10
itp|1100|11|200|1|10
itp|1200|12|200|1|10
le|1000|200|1|1|~
le|1100|200|2|1|~
le|1200|200|4|1|~
)");
    // Two tables of one product, each with its order.
    const QString twoTables = single + QStringLiteral(R"(
tp|10|1|1|2024-01-10 00:00:00|~
tp|11|1|1|2024-01-11 00:00:00|~
itp|1000|10|200|1|80
itp|1100|11|200|1|80
op|500|10|1|100|KG
op|510|11|1|100|KG
pd|500|100|60|~
pd|510|100|40|~
le|1000|200|45|1|~
le|1100|200|35|1|~
)");
    // Group 7 weighed and produced on two shifts; table 11 has nothing weighed.
    const QString groupedShifts = grouped + QStringLiteral(R"(
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1002|10|300|1|~
itp|1001|10|200|2|~
op|500|10|1|~|~
pd|500|100|100|1
pd|500|100|50|~
le|1000|100|60|1|1
le|1002|300|30|1|~
le|1001|200|70|1|1
tp|11|1|1|2024-01-11 00:00:00|~
itp|1100|11|100|1|~
)");
    // The expected rows keep the field order of the headers checked in headers(). An empty cell
    // means a null value, which csvField writes as nothing.
    const QList<Case> cases = {
        // One table, one item, one process order: the lot of another product does not count.
        {"single per order", single + QStringLiteral(R"(
tp|10|1|1|2024-01-10 08:00:00|~
itp|1000|10|200|1|80
op|500|10|1|100|KG
pd|500|100|60|~
pd|500|100|40|1
le|1000|200|75|1|~
le|1000|300|999|1|~
)"),
         QStringLiteral("process=1 option=1"), QStringLiteral(R"(
E,20 - Presunto,10,20,Presunto,10,Pernil,100,100,,,0,,75,75,75
S,20 - Presunto,10,20,Presunto,20,Presunto,,,80,75,,5,75,75,75
)")},
        // Two equal items: the quantity is programmed once, the weighings count twice.
        {"duplicated items", single + QStringLiteral(R"(
tp|10|1|1|2024-01-10 08:00:00|~
itp|1000|10|200|1|80
itp|1001|10|200|1|80
op|500|10|1|100|KG
pd|500|100|60|~
le|1000|200|30|1|~
le|1001|200|20|1|~
)"),
         QStringLiteral("process=1 option=1"), QStringLiteral(R"(
E,20 - Presunto,10,20,Presunto,10,Pernil,100,120,,,-20,,41.67,41.67,41.67
S,20 - Presunto,10,20,Presunto,20,Presunto,,,80,50,,30,41.67,41.67,41.67
)")},
        // Two products of the same process both receive the weighings of its orders.
        {"weighings for every item of the process", twoProductsOneOrder,
         QStringLiteral("process=1 option=0"), QStringLiteral(R"(
E,20 - Presunto,,20,Presunto,10,Pernil,100,50,,,50,,40,60,40
S,20 - Presunto,,20,Presunto,20,Presunto,,,80,30,,50,40,60,40
E,30 - Apresuntado,,30,Apresuntado,10,Pernil,100,50,,,50,,40,20,40
S,30 - Apresuntado,,30,Apresuntado,30,Apresuntado,,,40,10,,30,40,20,40
)")},
        // An order weighing two products programs its quantity on both input rows.
        {"order weighing two products", single + QStringLiteral(R"(
tp|10|1|1|2024-01-10 08:00:00|~
itp|1000|10|200|1|80
op|500|10|1|100|KG
pd|500|100|60|~
pd|500|300|20|~
le|1000|200|40|1|~
)"),
         QStringLiteral("process=1 option=1"), QStringLiteral(R"(
E,20 - Presunto,10,20,Presunto,10,Pernil,100,60,,,40,,50,50,50
E,20 - Presunto,10,20,Presunto,30,Apresuntado,100,20,,,80,,50,50,50
S,20 - Presunto,10,20,Presunto,20,Presunto,,,80,40,,40,50,50,50
)")},
        // Output without input and input without output both yield 0.
        {"output or input alone", single + QStringLiteral(R"(
tp|10|1|1|2024-01-10 08:00:00|~
itp|1000|10|200|1|80
le|1000|200|40|1|~
tp|11|1|1|2024-01-11 08:00:00|~
itp|1100|11|300|1|50
op|510|11|1|70|KG
pd|510|100|30|~
)"),
         QStringLiteral("process=1 option=1"), QStringLiteral(R"(
S,20 - Presunto,10,20,Presunto,20,Presunto,,,80,40,,40,0,0,133.33
E,30 - Apresuntado,11,30,Apresuntado,10,Pernil,70,30,,,40,,0,0,133.33
)")},
        {"all shifts", threeShifts, QStringLiteral("process=1 option=1 shift=0"), QStringLiteral(R"(
E,20 - Presunto,10,20,Presunto,10,Pernil,100,70,,,30,,32.86,32.86,32.86
S,20 - Presunto,10,20,Presunto,20,Presunto,,,80,23,,57,32.86,32.86,32.86
)")},
        {"one shift", threeShifts, QStringLiteral("process=1 option=1 shift=1"), QStringLiteral(R"(
E,20 - Presunto,10,20,Presunto,10,Pernil,100,20,,,80,,35,35,35
S,20 - Presunto,10,20,Presunto,20,Presunto,,,80,7,,73,35,35,35
)")},
        // Closing-date mode leaves out the table without closing date and the one closed later.
        {"closing date", periodTypes, QStringLiteral("process=1 option=0 period=1"),
         QStringLiteral(R"(
S,20 - Presunto,,20,Presunto,20,Presunto,,,10,1,,9,0,0,0
)")},
        {"programming date", periodTypes, QStringLiteral("process=1 option=0 period=0"),
         QStringLiteral(R"(
S,20 - Presunto,,20,Presunto,20,Presunto,,,30,7,,23,0,0,0
)")},
        // Both bounds are whole days: later on the last day is outside the period.
        {"time of day on the last day", single + QStringLiteral(R"(
tp|10|1|1|2024-01-31 00:00:00|~
tp|11|1|1|2024-01-31 08:30:00|~
tp|12|1|1|2024-01-01 00:00:00|~
tp|13|1|1|2023-12-31 23:59:59|~
itp|1000|10|200|1|10
itp|1100|11|200|1|10
itp|1200|12|200|1|10
itp|1300|13|200|1|10
le|1000|200|1|1|~
le|1100|200|2|1|~
le|1200|200|4|1|~
le|1300|200|8|1|~
)"),
         QStringLiteral("process=1 option=0"), QStringLiteral(R"(
S,20 - Presunto,,20,Presunto,20,Presunto,,,20,5,,15,0,0,0
)")},
        // Line flags: 1 keeps the chosen process and items without process, 0 keeps every
        // item, anything else keeps nothing.
        {"line flags", single + QStringLiteral(R"(
lp|2|Linha Dois|1|I|2
lp|3|Linha Tres|1|I|0
tp|10|1|1|2024-01-10 00:00:00|~
tp|11|1|1|2024-01-10 00:00:00|~
tp|20|1|2|2024-01-10 00:00:00|~
tp|30|1|3|2024-01-10 00:00:00|~
itp|1000|10|200|2|10
itp|1100|11|200|~|20
itp|2000|20|200|1|40
itp|3000|30|200|2|80
le|1000|200|1|1|~
le|1100|200|2|1|~
le|2000|200|4|2|~
le|3000|200|8|3|~
)"),
         QStringLiteral("process=1 option=1"), QStringLiteral(R"(
S,20 - Presunto,11,20,Presunto,20,Presunto,,,20,2,,18,0,0,0
S,20 - Presunto,30,20,Presunto,20,Presunto,,,80,8,,72,0,0,0
)")},
        {"per order", twoTables, QStringLiteral("process=1 option=1"), QStringLiteral(R"(
E,20 - Presunto,10,20,Presunto,10,Pernil,100,60,,,40,,75,80,80
S,20 - Presunto,10,20,Presunto,20,Presunto,,,80,45,,35,75,80,80
E,20 - Presunto,11,20,Presunto,10,Pernil,100,40,,,60,,87.5,80,80
S,20 - Presunto,11,20,Presunto,20,Presunto,,,80,35,,45,87.5,80,80
)")},
        {"accumulated", twoTables, QStringLiteral("process=1 option=0"), QStringLiteral(R"(
E,20 - Presunto,,20,Presunto,10,Pernil,200,100,,,100,,80,80,80
S,20 - Presunto,,20,Presunto,20,Presunto,,,160,80,,80,80,80,80
)")},
        // 1 / 800 * 100 = 0.125: exact halves go away from zero.
        {"rounding half away from zero", single + QStringLiteral(R"(
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|200|1|10
op|500|10|1|800|KG
pd|500|100|800|~
le|1000|200|1|1|~
)"),
         QStringLiteral("process=1 option=1"), QStringLiteral(R"(
E,20 - Presunto,10,20,Presunto,10,Pernil,800,800,,,0,,0.13,0.13,0.13
S,20 - Presunto,10,20,Presunto,20,Presunto,,,10,1,,9,0.13,0.13,0.13
)")},
        {"product filter", twoProductsOneOrder, QStringLiteral("process=1 option=0 product=30"),
         QStringLiteral(R"(
E,30 - Apresuntado,,30,Apresuntado,10,Pernil,100,50,,,50,,20,20,20
S,30 - Apresuntado,,30,Apresuntado,30,Apresuntado,,,40,10,,30,20,20,20
)")},
        {"nothing in the period", single + QStringLiteral(R"(
tp|10|1|1|2024-02-10 08:00:00|~
itp|1000|10|200|1|80
le|1000|200|30|1|~
)"),
         QStringLiteral("process=1 option=0"), QString()},

        // Grouped process. A group on two lines, per production order and accumulated.
        {"grouped on two lines per order", grouped + QStringLiteral(R"(
lp|2|Linha Dois|1|I|0
lpp|3|2|1|1|7
lpp|4|2|3|5|7
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|200|2|~
op|500|10|1|~|~
pd|500|100|100|~
le|1000|100|90|1|~
le|1001|200|80|1|~
tp|20|1|2|2024-01-12 00:00:00|~
itp|2000|20|100|1|~
itp|2001|20|300|3|~
op|600|20|1|~|~
pd|600|100|50|~
le|2000|100|40|2|~
le|2001|300|30|2|~
)"),
         QStringLiteral("mode=grouped group=7 option=1"), QStringLiteral(R"(
10,1,Linha Um,1 - Linha Um,20,Presunto,Desossa,Cozimento,100,90,80,-10,90,-10,88.889,80,-10,90,-10,88.889,80,-20,86.667,-20,84.615,73.333
20,2,Linha Dois,2 - Linha Dois,30,Apresuntado,Desossa,Embalagem,50,40,30,-10,80,-10,75,60,-10,80,-10,75,60,-20,86.667,-20,84.615,73.333
)")},
        {"grouped on two lines accumulated", grouped + QStringLiteral(R"(
lp|2|Linha Dois|1|I|0
lpp|3|2|1|1|7
lpp|4|2|3|5|7
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|200|2|~
op|500|10|1|~|~
pd|500|100|100|~
le|1000|100|90|1|~
le|1001|200|80|1|~
tp|11|1|1|2024-01-11 00:00:00|~
itp|1100|11|100|1|~
op|510|11|1|~|~
pd|510|100|20|~
tp|20|1|2|2024-01-12 00:00:00|~
itp|2000|20|100|1|~
itp|2001|20|300|3|~
op|600|20|1|~|~
pd|600|100|50|~
le|2000|100|40|2|~
le|2001|300|30|2|~
)"),
         QStringLiteral("mode=grouped group=7 option=0"), QStringLiteral(R"(
,1,Linha Um,1 - Linha Um,20,Presunto,Desossa,Cozimento,120,90,80,-30,75,-10,88.889,66.667,-30,75,-10,88.889,66.667,-40,76.471,-20,84.615,64.706
,2,Linha Dois,2 - Linha Dois,30,Apresuntado,Desossa,Embalagem,50,40,30,-10,80,-10,75,60,-10,80,-10,75,60,-40,76.471,-20,84.615,64.706
)")},
        // Line 3 holds a single member of the group: it takes no part.
        {"grouped single member on a line", grouped + QStringLiteral(R"(
lp|3|Linha Tres|1|I|1
lpp|5|3|1|1|7
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|200|2|~
op|500|10|1|~|~
pd|500|100|100|~
le|1000|100|90|1|~
le|1001|200|80|1|~
tp|30|1|3|2024-01-10 00:00:00|~
itp|3000|30|100|1|~
op|700|30|1|~|~
pd|700|100|500|~
le|3000|100|400|3|~
)"),
         QStringLiteral("mode=grouped group=7 option=1"), QStringLiteral(R"(
10,1,Linha Um,1 - Linha Um,20,Presunto,Desossa,Cozimento,100,90,80,-10,90,-10,88.889,80,-10,90,-10,88.889,80,-10,90,-10,88.889,80
)")},
        // The configured last member (Embalagem) has no item: the structure names the highest
        // member with items, while the second stage output stays that of Embalagem: none.
        {"grouped without items of the last member", grouped + QStringLiteral(R"(
lpp|6|1|3|3|7
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|200|2|~
op|500|10|1|~|~
pd|500|100|100|~
le|1000|100|90|1|~
le|1001|200|80|1|~
)"),
         QStringLiteral("mode=grouped group=7 option=1"), QStringLiteral(R"(
10,1,Linha Um,1 - Linha Um,20,Presunto,Desossa,Cozimento,100,90,0,-10,90,-90,0,0,-10,90,-90,0,0,-10,90,-90,0,0
)")},
        // Two items of the first process count the weighings twice; a table of the period
        // with nothing weighed still gives its row.
        {"grouped all shifts", groupedShifts,
         QStringLiteral("mode=grouped group=7 option=1 shift=0"), QStringLiteral(R"(
10,1,Linha Um,1 - Linha Um,20,Presunto,Desossa,Cozimento,300,90,70,-210,30,-20,77.778,23.333,-210,30,-20,77.778,23.333,-210,30,-20,77.778,23.333
11,1,Linha Um,1 - Linha Um,,,Desossa,,0,0,0,0,0,0,0,0,-210,30,-20,77.778,23.333,-210,30,-20,77.778,23.333
)")},
        {"grouped one shift", groupedShifts,
         QStringLiteral("mode=grouped group=7 option=1 shift=1"), QStringLiteral(R"(
10,1,Linha Um,1 - Linha Um,20,Presunto,Desossa,Cozimento,200,60,70,-140,30,10,116.667,35,-140,30,10,116.667,35,-140,30,10,116.667,35
11,1,Linha Um,1 - Linha Um,,,Desossa,,0,0,0,0,0,0,0,0,-140,30,10,116.667,35,-140,30,10,116.667,35
)")},
        // Greatest code and greatest description each on their own (here of two products);
        // first-stage lots count whatever product they hold.
        {"grouped greatest texts", grouped + QStringLiteral(R"(
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|200|2|~
itp|1003|10|300|2|~
le|1000|300|5|1|~
le|1001|200|10|1|~
le|1003|300|20|1|~
)"),
         QStringLiteral("mode=grouped group=7 option=1"), QStringLiteral(R"(
10,1,Linha Um,1 - Linha Um,30,Presunto,Desossa,Cozimento,0,5,30,5,0,25,600,0,5,0,25,600,0,5,0,25,600,0
)")},
        // The greatest description in code point order: "Ábaco" after "banana", whatever the
        // order of the database's locale.
        {"grouped greatest texts in code point order", grouped + QStringLiteral(R"(
pr|400|40|banana|KG|1
pr|500|35|Ábaco|KG|1
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|400|2|~
itp|1003|10|500|2|~
le|1000|500|5|1|~
le|1001|400|10|1|~
le|1003|500|20|1|~
)"),
         QStringLiteral("mode=grouped group=7 option=1"), QStringLiteral(R"(
10,1,Linha Um,1 - Linha Um,40,Ábaco,Desossa,Cozimento,0,5,30,5,0,25,600,0,5,0,25,600,0,5,0,25,600,0
)"),
         true},
        // A group whose two members share one sequence: that member is first and last, so its
        // lots count in both stages, and a lot without weight still makes each stage 0, not
        // empty. The table sits on a line without the group, so only the lot's line counts.
        {"grouped member first and last", grouped + QStringLiteral(R"(
lp|2|Linha Dois|1|I|1
lpp|3|1|1|1|8
lpp|4|1|2|1|8
tp|10|1|2|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
le|1000|100|~|1|~
)"),
         QStringLiteral("mode=grouped group=8 option=1"), QStringLiteral(R"(
10,1,Linha Um,1 - Linha Um,10,Pernil,Desossa,Desossa,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0
)")},
        // 1 / 1600 * 100 = 0.0625: exact halves go away from zero.
        {"grouped rounding", grouped + QStringLiteral(R"(
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|200|2|~
op|500|10|1|~|~
pd|500|100|1600|~
le|1000|100|1|1|~
le|1001|200|1|1|~
)"),
         QStringLiteral("mode=grouped group=7 option=1"), QStringLiteral(R"(
10,1,Linha Um,1 - Linha Um,20,Presunto,Desossa,Cozimento,1600,1,1,-1599,0.063,0,100,0.063,-1599,0.063,0,100,0.063,-1599,0.063,0,100,0.063
)")},
    };
    // Every case is crossed with every server from textServers(). Servers whose locale is not
    // Cluster are skipped unless the case sets textOrder, so ordinary cases run once per backend
    // with a Cluster locale and text-order cases run under every locale.
    for (const Case &c : cases) {
        for (const testsupport::TextServer &server : testsupport::textServers()) {
            if (server.locale != testsupport::ServerLocale::Cluster && !c.textOrder)
                continue;
            // Rows are named "case:server", for example "accumulated:" followed by the server
            // name, so a failure names both the scenario and the server.
            QTest::addRow("%s:%s", c.name, server.name)
                << server.backend << server.locale << c.fixture << c.filter
                << expectedBody(c.expected);
        }
    }
}

// Runs one case and compares only the data rows; the header is covered by headers().
void tst_YieldDataSets::dataSets()
{
    QFETCH(Backend, backend);
    QFETCH(testsupport::ServerLocale, locale);
    QFETCH(QString, fixture);
    QFETCH(QString, filter);
    QFETCH(QString, expected);

    const QString csv = run(backend, locale, fixture, filter);
    // A failed fixture load already reported its error, so returning here avoids a second,
    // misleading mismatch against the empty CSV.
    if (QTest::currentTestFailed())
        return;
    // body() strips the header and CRLFs, while expected was normalised by expectedBody in the
    // data function, so both sides are in the same "row\n" form.
    QCOMPARE(body(csv), expected);
}

// Headers are checked once per backend, always under the Cluster locale, since a header holds no
// text sorted by the database.
void tst_YieldDataSets::headers_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");

    // Row names are "single:" or "grouped:" followed by backendName, one pair per backend.
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString suffix = QLatin1Char(':') + testsupport::backendName(backend);
        // The expected text keeps the CRLF ending because headers() compares the raw output of
        // run() with no body() applied.
        QTest::newRow(qPrintable(QStringLiteral("single") + suffix))
            << backend << QStringLiteral("process=1")
            << QStringLiteral(
                   "TIPO,P_PRODUTO_QUEBRA,ID_TABELA_PCP,CODIGO_PRODUTO_FILTRO,"
                   "DESCRICAO_PRODUTO_FILTRO,CODIGO_PRODUTO,DESCRICAO_PRODUTO,PESO_PROGRAMADO_E,"
                   "PESO_CONSUMIDO_E,PESO_PROGRAMADA_S,PESO_PRODUZIDO_S,PESO_DESVIO_E,"
                   "PESO_DESVIO_S,PERCENTUAL_RENDIMENTO_OP,PERCENTUAL_RENDIMENTO_PRODUTO,"
                   "PERCENTUAL_RENDIMENTO_GERAL\r\n");
        // The grouped header needs a group key, so its filter names group 7 as the grouped cases
        // do.
        QTest::newRow(qPrintable(QStringLiteral("grouped") + suffix))
            << backend << QStringLiteral("mode=grouped group=7")
            << QStringLiteral(
                   "ID_TABELA_PCP,ID_LINHA_PRODUCAO,DESCRICAO_LINHA_PRODUCAO,P_DESCRICAO_LINHA,"
                   "CODIGO_PRODUTO_FINAL,DESCRICAO_PRODUTO_FINAL,DESCRICAO_PROCESSO_1,"
                   "DESCRICAO_PROCESSO_2,PESO_ENTRADA_1,PESO_SAIDA_1,PESO_SAIDA_2,DESVIO_1,"
                   "RENDIMENTO_1,DESVIO_2,RENDIMENTO_2,RENDIMENTO_TOTAL,DESVIO_1_LINHA,"
                   "RENDIMENTO_1_LINHA,DESVIO_2_LINHA,RENDIMENTO_2_LINHA,RENDIMENTO_TOTAL_LINHA,"
                   "DESVIO_1_GERAL,RENDIMENTO_1_GERAL,DESVIO_2_GERAL,RENDIMENTO_2_GERAL,"
                   "RENDIMENTO_TOTAL_GERAL\r\n");
    }
}

// basePlant holds companies, processes and products but no tables, so the query gives no rows and
// the output must equal the header line alone.
void tst_YieldDataSets::headers()
{
    QFETCH(Backend, backend);
    QFETCH(QString, filter);
    QFETCH(QString, expected);

    // An empty plant: the header alone.
    QCOMPARE(run(backend, testsupport::ServerLocale::Cluster, basePlant, filter), expected);
}

// Field formatting without a database: nulls and empty text give empty fields, doubles print
// without exponent or trailing ".0", and text is quoted only when it holds a comma, quote or line
// break.
void tst_YieldDataSets::csvFields_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // QVariant built from a QMetaType is a null value of that type, unlike QVariant(0.0); both
    // null rows must give an empty field whatever the type.
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << QString();
    QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString)) << QString();
    QTest::newRow("whole double") << QVariant(5.0) << QStringLiteral("5");
    QTest::newRow("negative whole") << QVariant(-1599.0) << QStringLiteral("-1599");
    // -0.0 must print as "0", not "-0".
    QTest::newRow("negative zero") << QVariant(-0.0) << QStringLiteral("0");
    // 0.1 + 0.2 is not exactly 0.3 in binary; the expectation is the shortest digits that read
    // back as the same double, not a fixed number of decimals.
    QTest::newRow("shortest") << QVariant(0.1 + 0.2) << QStringLiteral("0.30000000000000004");
    QTest::newRow("fraction") << QVariant(88.889) << QStringLiteral("88.889");
    // Small and large values must come out in plain notation: 0.0000001 stays as written rather
    // than in exponent form.
    QTest::newRow("small") << QVariant(0.0000001) << QStringLiteral("0.0000001");
    QTest::newRow("large") << QVariant(12345678.5) << QStringLiteral("12345678.5");
    QTest::newRow("integer") << QVariant(qlonglong(42)) << QStringLiteral("42");
    QTest::newRow("plain text") << QVariant(QStringLiteral("20 - Presunto"))
                                << QStringLiteral("20 - Presunto");
    // Empty but not null; it still gives an empty field, with no quotes around it.
    QTest::newRow("empty text") << QVariant(QString(QLatin1StringView(""))) << QString();
    QTest::newRow("comma") << QVariant(QStringLiteral("Pernil, suíno"))
                           << QStringLiteral("\"Pernil, suíno\"");
    // Quoting follows the usual CSV rule: the field is wrapped in quotes and each inner quote is
    // doubled, so Corte "A" becomes "Corte ""A""".
    QTest::newRow("quote") << QVariant(QStringLiteral("Corte \"A\""))
                           << QStringLiteral("\"Corte \"\"A\"\"\"");
    // The line break stays inside the quotes unchanged, not escaped or dropped.
    QTest::newRow("line break") << QVariant(QStringLiteral("a\nb")) << QStringLiteral("\"a\nb\"");
}

void tst_YieldDataSets::csvFields()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);

    // Calls the formatter directly on the QVariant, so these rows do not depend on any backend.
    QCOMPARE(yield::csvField(value), expected);
}

// QTEST_MAIN supplies main() and runs every private slot in order, with cleanup() after each data
// row.
QTEST_MAIN(tst_YieldDataSets)
#include "tst_YieldDataSets.moc"
