/*
 * Checks the loss table that YieldLossTable builds from a yield report's data set, on SQLite and
 * PostgreSQL alike. For each data row, run creates a fresh database, loads the base plant plus the
 * case's fixture and attaches it under the Data_Base connection. It then opens a YieldReport with
 * the filter parsed from the case's text and builds the table from that report's data set; each
 * table row is flattened to one "|"-joined line and compared with the expected text. figures
 * checks every figure at the default tolerance, and tolerance checks only the deviation and its
 * mark as the tolerance moves around 2 points. cleanup undoes run's connections and database after
 * every row.
 */
#include "YieldLossFixture.h"

#include <QSqlDatabase>
#include <QTest>

#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "reports/yield/YieldLossTable.h"
#include "reports/yield/YieldReport.h"
#include "session/PlantDatabase.h"
#include "support/PlantFixture.h"
#include "support/TestDatabases.h"

using testsupport::Backend;
using yieldloss::basePlant;
using yieldloss::filterOf;
using yieldloss::order;

namespace {

// The name run creates the report's connection under; cleanup removes it by this same name, so the
// two uses must stay equal.
const QString dataBase = QStringLiteral("Data_Base");
// Connection name of the plant database, dropped again in cleanup.
const QString plantConnection = QStringLiteral("tst-yield-loss-plant");

// Twelve significant digits print the table's already rounded figures without binary noise and
// without trailing zeros: 80.0 shows as "80" and 66.67 as "66.67", as the expected rows write
// them.
QString number(double value)
{
    return QString::number(value, 'g', 12);
}

// An empty value prints "-", the expected rows' sign for no planned yield, no deviation or no
// cumulative share.
QString optionalNumber(const std::optional<double> &value)
{
    return value ? number(*value) : QStringLiteral("-");
}

// code|description|kg in|kg out|loss|yield|planned|deviation|cumulative share|mark
QString shown(const yield::YieldLossRow &row)
{
    // A null code prints "~", so it cannot be taken for an empty code.
    return QStringList{row.code.isNull() ? QStringLiteral("~") : row.code.toString(),
                       row.description,
                       number(row.kgIn),
                       number(row.kgOut),
                       number(row.lossKg),
                       number(row.yieldPercent),
                       optionalNumber(row.plannedYieldPercent),
                       optionalNumber(row.deviationPoints),
                       optionalNumber(row.cumulativeLossShare),
                       row.outOfTolerance ? QStringLiteral("out") : QStringLiteral("in")}
        .join(QLatin1Char('|'));
}

// Turns an indented raw-string block into the list run returns: one trimmed entry per line, with
// blank lines dropped, so the leading and trailing newlines of the literals count for nothing.
QStringList expectedRows(const QString &text)
{
    QStringList rows;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty())
            rows.append(line.trimmed());
    }
    return rows;
}

} // namespace

// The loss table on small plants, on both servers: its figures are the data set's (the same
// fixtures give these weights and yields in tst_YieldDataSets' CSV), read from the rows the
// report's own data set holds.
class tst_YieldLossTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every data row, even one that failed halfway, so the next row starts with no
    // connection or database left over.
    void cleanup();

    void figures_data();
    void figures();
    void tolerance_data();
    void tolerance();

private:
    QStringList run(Backend backend, const QString &fixture, const QString &filterText,
                    double tolerance);

    // Owns the row's database. It is kept as a member so cleanup can delete it after run has
    // returned, whether the row passed or failed.
    std::unique_ptr<testsupport::FreshDatabase> m_fresh;
};

void tst_YieldLossTable::cleanup()
{
    // Undone in the reverse of run's order: first the report's connection, then the plant
    // connection it was attached to, then the database itself.
    db::Connection::remove(dataBase);
    testsupport::dropConnection(plantConnection);
    m_fresh.reset();
}

// Returns the table's rows as shown strings, preceded by "cursor moved" when building the table
// left the data set away from its first record. The per-order switch passed to the table is
// printOption == 1; any other option gives the accumulated rows per product.
QStringList tst_YieldLossTable::run(Backend backend, const QString &fixture,
                                    const QString &filterText, double tolerance)
{
    m_fresh = std::make_unique<testsupport::FreshDatabase>(backend);
    QStringList rows;
    QSqlDatabase plant = plant::initialize(m_fresh->location(), plantConnection);
    // The fixture's rows are appended to the shared plant rows, so a case only lists its own
    // orders.
    testsupport::loadFixture(plant, basePlant + fixture);
    // loadFixture reports a failure through QTest itself; the empty list only stops the run before
    // anything reads a half-loaded plant.
    if (QTest::currentTestFailed())
        return {};
    db::Connection &connection = db::Connection::create(dataBase);
    connection.attach(plant);
    yield::YieldMode mode;
    // filterOf parses words such as "option=1" or "mode=grouped option=0" and writes the mode
    // through the pointer; the report below is built in that mode.
    const yield::YieldFilter filter = filterOf(filterText, &mode);
    {
        yield::YieldReport report(mode);
        report.open(filter);
        // The cursor is put on the first record before the table is built, so the check below can
        // tell whether fromDataSet moved it.
        report.dataSet().first();
        const yield::YieldLossTable table = yield::YieldLossTable::fromDataSet(report.dataSet(),
                                                                               mode,
                                                                               filter.printOption
                                                                                   == 1,
                                                                               tolerance);
        // The report reads the same rows afterwards: the table leaves the cursor alone.
        if (report.dataSet().recNo() != 0 && !report.dataSet().isEmpty())
            rows.append(QStringLiteral("cursor moved"));
        // The rows come in the table's own order, largest loss first, and the comparison depends
        // on that order.
        for (const yield::YieldLossRow &row : table.rows())
            rows.append(shown(row));
        // Closed inside the block, while the report still exists and before the connection is
        // detached.
        report.dataSet().close();
    }
    connection.detach();
    return rows;
}

// Every case becomes two data rows, one per server, each named after the case and the server.
void tst_YieldLossTable::figures_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");

    struct Case
    {
        const char *name;
        QString fixture;
        QString filter;
        QString expected;
    };
    // Two tables of product 20, each with its order (per order 75 and 87.5, together 80).
    const QString twoTables = order(10, 200, QStringLiteral("100"), QStringLiteral("80"),
                                    QStringLiteral("60"), QStringLiteral("45"))
                              + order(11, 200, QStringLiteral("100"), QStringLiteral("80"),
                                      QStringLiteral("40"), QStringLiteral("35"));
    // Order 10 (100 planned) weighs shoulder and bacon, order 11 (50) shoulder again: the data
    // set plans 150 on shoulder's row and 100 on bacon's, and the table planned 150 in all.
    const QString twoWeighed = QStringLiteral(R"(
tp|10|1|1|2024-01-10 08:00:00|~
itp|10|10|200|1|135
op|10|10|1|100|KG
pd|10|100|60|~
pd|10|500|36.5|~
op|11|10|1|50|KG
pd|11|100|50|~
le|10|200|130|1|~
)");
    // Worked readings of the cases. In "no planned values" the losses are 30, 20 and 10, 60 in
    // all, so the cumulative shares are 30/60 = 50, 50/60 = 83.33 and 100. In "one product", 81.25
    // out of 96.5 in is a yield of 84.2 against a planned 90/100 = 90, a deviation of -5.8 that is
    // marked out. In "equal losses", 20 of the 50 lost is 40, and each following 10 adds 20
    // points.
    const QList<Case> cases = {
        {"one product",
         order(10, 200, QStringLiteral("100"), QStringLiteral("90"), QStringLiteral("96.5"),
               QStringLiteral("81.25")),
         QStringLiteral("option=0"), QStringLiteral(R"(
20|Presunto|96.5|81.25|15.25|84.2|90|-5.8|100|out
)")},
        // Nothing programmed (NULL, which the data set sums as 0) or an output of 0 programmed:
        // no planned yield, no deviation, no mark.
        {"no planned values",
         order(10, 200, QStringLiteral("~"), QStringLiteral("~"), QStringLiteral("50"),
               QStringLiteral("40"))
             + order(11, 300, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("50"),
                     QStringLiteral("30"))
             + order(12, 400, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("50"),
                     QStringLiteral("20")),
         QStringLiteral("option=0"), QStringLiteral(R"(
40|Lombo|50|20|30|40|-|-|50|in
30|Apresuntado|50|30|20|60|-|-|83.33|in
20|Presunto|50|40|10|80|-|-|100|in
)")},
        // More out than in is a negative loss; it adds nothing to the losses' shares.
        {"a gain",
         order(10, 200, QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("50"),
               QStringLiteral("60"))
             + order(11, 300, QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("50"),
                     QStringLiteral("40")),
         QStringLiteral("option=0"), QStringLiteral(R"(
30|Apresuntado|50|40|10|80|100|-20|100|out
20|Presunto|50|60|-10|120|100|20|100|out
)")},
        // Output without input prints a yield of 0, as the report does.
        {"zero input",
         order(10, 200, QStringLiteral("100"), QStringLiteral("80"), QString(),
               QStringLiteral("40")),
         QStringLiteral("option=0"), QStringLiteral(R"(
20|Presunto|0|40|-40|0|-|-|-|in
)")},
        // Equal losses keep the data set's order (by product code); the largest comes first.
        {"equal losses",
         order(10, 200, QStringLiteral("100"), QStringLiteral("80"), QStringLiteral("50"),
               QStringLiteral("40"))
             + order(11, 300, QStringLiteral("100"), QStringLiteral("80"), QStringLiteral("30"),
                     QStringLiteral("20"))
             + order(12, 400, QStringLiteral("100"), QStringLiteral("80"), QStringLiteral("70"),
                     QStringLiteral("60"))
             + order(13, 500, QStringLiteral("100"), QStringLiteral("80"), QStringLiteral("70"),
                     QStringLiteral("50")),
         QStringLiteral("option=0"), QStringLiteral(R"(
50|Bacon|70|50|20|71.43|80|-8.57|40|out
20|Presunto|50|40|10|80|80|0|60|in
30|Apresuntado|30|20|10|66.67|80|-13.33|80|out
40|Lombo|70|60|10|85.71|80|5.71|100|out
)")},
        {"per order", twoTables, QStringLiteral("option=1"), QStringLiteral(R"(
10|20 - Presunto|60|45|15|75|80|-5|75|out
11|20 - Presunto|40|35|5|87.5|80|7.5|100|out
)")},
        {"accumulated", twoTables, QStringLiteral("option=0"), QStringLiteral(R"(
20|Presunto|100|80|20|80|80|0|100|in
)")},
        // A process order's quantity stands on the row of each product it weighed: counted once.
        {"several products weighed", twoWeighed, QStringLiteral("option=0"), QStringLiteral(R"(
20|Presunto|146.5|130|16.5|88.74|90|-1.26|100|in
)")},
        {"several products weighed, per order", twoWeighed, QStringLiteral("option=1"),
         QStringLiteral(R"(
10|20 - Presunto|146.5|130|16.5|88.74|90|-1.26|100|in
)")},
        // One order feeds both items of its table: per order the table is one row over both
        // products, with the table's yield (40) and the weighings counted for each item.
        {"per order, two products", QStringLiteral(R"(
tp|10|1|1|2024-01-10 08:00:00|~
itp|1000|10|200|1|80
itp|1001|10|300|1|40
op|500|10|1|100|KG
pd|500|100|50|~
le|1000|200|30|1|~
le|1001|300|10|1|~
)"),
         QStringLiteral("option=1"), QStringLiteral(R"(
10|20 - Presunto; 30 - Apresuntado|100|40|60|40|60|-20|100|out
)")},
        // Grouped: the chain's input and output and its yield, 12.345 printed as 12.35 (halves
        // away from zero, whatever the binary form of the figure).
        {"grouped accumulated", QStringLiteral(R"(
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|200|2|~
op|500|10|1|~|~
pd|500|100|1000|~
le|1000|100|600|1|~
le|1001|200|123.45|1|~
)"),
         QStringLiteral("mode=grouped option=0"), QStringLiteral(R"(
20|Presunto|1000|123.45|876.55|12.35|-|-|100|in
)")},
        {"grouped per order", QStringLiteral(R"(
tp|10|1|1|2024-01-10 00:00:00|~
itp|1000|10|100|1|~
itp|1001|10|200|2|~
op|500|10|1|~|~
pd|500|100|100|~
le|1000|100|85|1|~
le|1001|200|80|1|~
tp|11|1|1|2024-01-11 00:00:00|~
itp|1100|11|100|1|~
itp|1101|11|300|2|~
op|510|11|1|~|~
pd|510|100|30|~
le|1100|100|25|1|~
le|1101|300|20|1|~
tp|12|1|1|2024-01-12 00:00:00|~
itp|1200|12|100|1|~
itp|1201|12|200|2|~
op|520|12|1|~|~
pd|520|100|30|~
le|1200|100|25|1|~
le|1201|200|20|1|~
)"),
         QStringLiteral("mode=grouped option=1"), QStringLiteral(R"(
10|20 - Presunto|100|80|20|80|-|-|50|in
11|30 - Apresuntado|30|20|10|66.67|-|-|75|in
12|20 - Presunto|30|20|10|66.67|-|-|100|in
)")},
    };
    // Cases run in the outer loop and servers in the inner one, so both servers' rows of a case
    // sit next to each other.
    for (const Case &c : cases) {
        for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            QTest::addRow("%s:%s", c.name, qPrintable(testsupport::backendName(backend)))
                << backend << c.fixture << c.filter << c.expected;
        }
    }
}

// Each row is checked at the table's default tolerance; marks at other tolerances are left to
// tolerance.
void tst_YieldLossTable::figures()
{
    QFETCH(Backend, backend);
    QFETCH(QString, fixture);
    QFETCH(QString, filter);
    QFETCH(QString, expected);

    const QStringList rows = run(backend, fixture, filter, yield::DefaultYieldTolerance);
    QCOMPARE(rows, expectedRows(expected));
}

// A deviation is marked only when it lies strictly beyond the tolerance. At tolerance 2, a
// deviation of exactly 2 stays in, 2.01 goes out and -1.99 stays in. A tolerance of 0 marks
// nothing at all.
void tst_YieldLossTable::tolerance_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QString>("marks");

    // Each product planned 82.2 %; yields 84.2 (2 points over), 84.21 (2.01 over) and
    // 80.21 (1.99 under): at, just above and just below the tolerance of 2.
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // Kept as a QByteArray so the pointer from constData stays valid for the row names built
        // below.
        const QByteArray name = testsupport::backendName(backend).toUtf8();
        QTest::addRow("tolerance 2:%s", name.constData())
            << backend << 2.0 << QStringLiteral("in,out,in");
        QTest::addRow("tolerance 1.99:%s", name.constData())
            << backend << 1.99 << QStringLiteral("out,out,in");
        QTest::addRow("tolerance 2.01:%s", name.constData())
            << backend << 2.01 << QStringLiteral("in,in,in");
        QTest::addRow("tolerance 0, marks off:%s", name.constData())
            << backend << 0.0 << QStringLiteral("in,in,in");
    }
}

void tst_YieldLossTable::tolerance()
{
    QFETCH(Backend, backend);
    QFETCH(double, tolerance);
    QFETCH(QString, marks);

    // Planned 822 out of 1000 in is 82.2 % for each product. Weighed outputs of 842, 842.1 and
    // 802.1 out of 1000 give yields of 84.2, 84.21 and 80.21, which are deviations of 2, 2.01 and
    // -1.99 points.
    const QString fixture = order(10, 200, QStringLiteral("1000"), QStringLiteral("822"),
                                  QStringLiteral("1000"), QStringLiteral("842"))
                            + order(11, 300, QStringLiteral("1000"), QStringLiteral("822"),
                                    QStringLiteral("1000"), QStringLiteral("842.1"))
                            + order(12, 400, QStringLiteral("1000"), QStringLiteral("822"),
                                    QStringLiteral("1000"), QStringLiteral("802.1"));
    const QStringList rows = run(backend, fixture, QStringLiteral("option=0"), tolerance);
    // Three slots are filled by product code rather than by row order, since the table sorts its
    // rows by loss: code 20 goes to slot 20/10 - 2 = 0, 30 to slot 1 and 40 to slot 2.
    QStringList byCode(3);
    for (const QString &row : rows) {
        const QStringList fields = row.split(QLatin1Char('|'));
        // Field 6 is the planned yield, which is the same for every product; field 7 is the
        // deviation and field 9 the mark.
        QCOMPARE(fields.at(6), QStringLiteral("82.2"));
        byCode[fields.at(0).toInt() / 10 - 2] = fields.at(7) + QLatin1Char(' ') + fields.at(9);
    }
    QStringList expected;
    // The deviations as number prints them, in product-code order.
    const QStringList deviations = {QStringLiteral("2"), QStringLiteral("2.01"),
                                    QStringLiteral("-1.99")};
    const QStringList markList = marks.split(QLatin1Char(','));
    for (int i = 0; i < 3; ++i)
        expected.append(deviations.at(i) + QLatin1Char(' ') + markList.at(i));
    // A missing row leaves its slot empty and fails this comparison.
    QCOMPARE(byCode, expected);
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_YieldLossTable)
#include "tst_YieldLossTable.moc"
