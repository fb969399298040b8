#include <QSqlDatabase>
#include <QTest>

#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "reports/yield/YieldPeriodSeries.h"
#include "reports/yield/YieldReport.h"
#include "session/PlantDatabase.h"
#include "support/PlantFixture.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

const QString dataBase = QStringLiteral("Data_Base");
const QString plantConnection = QStringLiteral("tst-yield-period-plant");

// Company 1, shoulder (10) made into ham (20) on line 1, where group 7 runs process 1, then 2.
const QString basePlant = QStringLiteral(R"(
emp|1
pc|1|Desossa
pc|2|Cozimento
pr|100|10|Pernil|KG|1
pr|200|20|Presunto|KG|1
lp|1|Linha Um|1|I|1
lpp|1|1|1|1|7
lpp|2|1|2|2|7
)");

// Table <t>, programmed on `programmed` and closed on `closed` ("~": not closed), makes ham from
// one order of process 1 weighing shoulder: planned input and output ("~" for NULL), weighed
// input and produced output.
QString table(int id, const QString &programmed, const QString &closed, const QString &plannedIn,
              const QString &plannedOut, const QString &in, const QString &out)
{
    return QStringLiteral("tp|%1|1|1|%2|%3\n"
                          "itp|%1|%1|200|1|%4\n"
                          "op|%1|%1|1|%5|KG\n"
                          "pd|%1|100|%6|~\n"
                          "le|%1|200|%7|1|~\n")
        .arg(id)
        .arg(programmed, closed, plannedOut, plannedIn, in, out);
}

// Grouped: process 1 weighs shoulder and makes shoulder, process 2 makes ham of it.
QString groupedTable(int id, const QString &programmed, const QString &in, const QString &out)
{
    return QStringLiteral("tp|%1|1|1|%2|~\n"
                          "itp|%1|%1|100|1|~\n"
                          "itp|%1%1|%1|200|2|~\n"
                          "op|%1|%1|1|~|~\n"
                          "pd|%1|100|%3|~\n"
                          "le|%1|100|%3|1|~\n"
                          "le|%1%1|200|%4|1|~\n")
        .arg(id)
        .arg(programmed, in, out);
}

QString number(double value)
{
    return QString::number(value, 'g', 12);
}

QString optionalNumber(const std::optional<double> &value)
{
    return value ? number(*value) : QStringLiteral("-");
}

} // namespace

// The yield over a run's period, on small plants and both servers: a point per day (per week
// over long periods) with the weights the report's data set gives its tables.
class tst_YieldPeriodSeries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void points_data();
    void points();

private:
    void openPlant(Backend backend, const QString &fixture);

    std::unique_ptr<testsupport::FreshDatabase> m_fresh;
};

void tst_YieldPeriodSeries::cleanup()
{
    db::Connection::remove(dataBase);
    testsupport::dropConnection(plantConnection);
    m_fresh.reset();
}

void tst_YieldPeriodSeries::openPlant(Backend backend, const QString &fixture)
{
    m_fresh = std::make_unique<testsupport::FreshDatabase>(backend);
    QSqlDatabase plant = plant::initialize(m_fresh->location(), plantConnection);
    testsupport::loadFixture(plant, basePlant + fixture);
    db::Connection::create(dataBase).attach(plant);
}

void tst_YieldPeriodSeries::points_data()
{
    testsupport::addBackendColumn();
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("periodType");
    // "<points> daily|weekly planned <yield or ->", then the points that saw production:
    // first day|last day|kg in|kg out|yield|planned yield
    QTest::addColumn<QString>("expected");

    struct Case
    {
        const char *name;
        QString fixture;
        QString mode;
        QDate from;
        QDate to;
        int periodType;
        QString expected;
    };
    const QString jan10 = QStringLiteral("2024-01-10 08:00:00");
    const QString jan12 = QStringLiteral("2024-01-12 00:00:00");
    // Two tables on the 10th (together 100 in, 80 out, 200 and 160 planned), one on the 12th
    // with nothing planned.
    const QString month = table(10, jan10, QStringLiteral("~"), QStringLiteral("100"),
                                QStringLiteral("80"), QStringLiteral("60"), QStringLiteral("45"))
                          + table(11, jan10, QStringLiteral("~"), QStringLiteral("100"),
                                  QStringLiteral("80"), QStringLiteral("40"), QStringLiteral("35"))
                          + table(12, jan12, QStringLiteral("~"), QStringLiteral("~"),
                                  QStringLiteral("~"), QStringLiteral("50"), QStringLiteral("41"));
    const QList<Case> cases = {
        {"a day a point", month, QStringLiteral("single"), QDate(2024, 1, 1), QDate(2024, 1, 31), 0,
         QStringLiteral(R"(
31 daily planned 80
2024-01-10|2024-01-10|100|80|80|80
2024-01-12|2024-01-12|50|41|82|-
)")},
        {"one day, one point", month, QStringLiteral("single"), QDate(2024, 1, 12),
         QDate(2024, 1, 12), 0, QStringLiteral(R"(
1 daily planned -
2024-01-12|2024-01-12|50|41|82|-
)")},
        {"62 days are still days", month, QStringLiteral("single"), QDate(2024, 1, 1),
         QDate(2024, 3, 2), 0, QStringLiteral(R"(
62 daily planned 80
2024-01-10|2024-01-10|100|80|80|80
2024-01-12|2024-01-12|50|41|82|-
)")},
        // From a Wednesday: the first week is cut to the period, and so is the last.
        {"weeks beyond 62 days",
         month
             + table(13, QStringLiteral("2024-01-03 00:00:00"), QStringLiteral("~"),
                     QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("10"),
                     QStringLiteral("7"))
             + table(14, QStringLiteral("2024-03-06 00:00:00"), QStringLiteral("~"),
                     QStringLiteral("~"), QStringLiteral("~"), QStringLiteral("20"),
                     QStringLiteral("0")),
         QStringLiteral("single"), QDate(2024, 1, 3), QDate(2024, 3, 6), 0, QStringLiteral(R"(
10 weekly planned 80.48
2024-01-03|2024-01-07|10|7|70|90
2024-01-08|2024-01-14|150|121|80.67|80
2024-03-04|2024-03-06|20|0|0|-
)")},
        // Counted on the day it closed, when the period is read on closing dates.
        {"closing date",
         table(10, QStringLiteral("2023-12-28 08:00:00"), QStringLiteral("2024-01-05 18:00:00"),
               QStringLiteral("100"), QStringLiteral("90"), QStringLiteral("80"),
               QStringLiteral("60")),
         QStringLiteral("single"), QDate(2024, 1, 1), QDate(2024, 1, 31), 1, QStringLiteral(R"(
31 daily planned 90
2024-01-05|2024-01-05|80|60|75|90
)")},
        {"programmed before the period",
         table(10, QStringLiteral("2023-12-28 08:00:00"), QStringLiteral("2024-01-05 18:00:00"),
               QStringLiteral("100"), QStringLiteral("90"), QStringLiteral("80"),
               QStringLiteral("60")),
         QStringLiteral("single"), QDate(2024, 1, 1), QDate(2024, 1, 31), 0,
         QStringLiteral("31 daily planned -")},
        // The order's 100 stands on both weighed products' rows; it was planned once.
        {"several products weighed",
         table(10, jan10, QStringLiteral("~"), QStringLiteral("100"), QStringLiteral("90"),
               QStringLiteral("60"), QStringLiteral("45"))
             + QStringLiteral("pd|10|200|20|~\n"),
         QStringLiteral("single"), QDate(2024, 1, 1), QDate(2024, 1, 31), 0, QStringLiteral(R"(
31 daily planned 90
2024-01-10|2024-01-10|80|45|56.25|90
)")},
        // Input of the group's first process, output of its last; nothing planned.
        {"grouped",
         groupedTable(10, jan10, QStringLiteral("100"), QStringLiteral("70"))
             + groupedTable(11, jan12, QStringLiteral("50"), QStringLiteral("40")),
         QStringLiteral("grouped"), QDate(2024, 1, 1), QDate(2024, 1, 31), 0, QStringLiteral(R"(
31 daily planned -
2024-01-10|2024-01-10|100|70|70|-
2024-01-12|2024-01-12|50|40|80|-
)")},
    };
    for (const Case &c : cases) {
        for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            QTest::addRow("%s:%s", c.name, qPrintable(testsupport::backendName(backend)))
                << backend << c.fixture << c.mode << c.from << c.to << c.periodType << c.expected;
        }
    }
}

void tst_YieldPeriodSeries::points()
{
    QFETCH(Backend, backend);
    QFETCH(QString, fixture);
    QFETCH(QString, mode);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, periodType);
    QFETCH(QString, expected);

    openPlant(backend, fixture);
    if (QTest::currentTestFailed())
        return;
    const yield::YieldMode yieldMode = mode == QLatin1StringView("grouped")
                                           ? yield::YieldMode::Grouped
                                           : yield::YieldMode::Single;
    yield::YieldFilter filter;
    filter.company = 1;
    filter.process = 1;
    filter.groupKey = QStringLiteral("7");
    filter.firstDay = from;
    filter.lastDay = to;
    filter.periodType = periodType;

    // The run's print option does not change the series: accumulated it is read per table, per
    // order it is made of the report's own rows.
    for (const int printOption : {0, 1}) {
        filter.printOption = printOption;
        yield::YieldReport report(yieldMode);
        report.open(filter);
        const yield::YieldPeriodSeries series = yield::YieldPeriodSeries::ofReport(report.dataSet(),
                                                                                   yieldMode,
                                                                                   filter);
        QStringList shown{
            QStringLiteral("%1 %2 planned %3")
                .arg(series.points().size())
                .arg(series.isWeekly() ? QStringLiteral("weekly") : QStringLiteral("daily"),
                     optionalNumber(series.plannedYieldPercent()))};
        double kgIn = 0;
        double kgOut = 0;
        QDate next = from;
        for (const yield::YieldPeriodPoint &point : series.points()) {
            // The points cover the period, day after day, without a gap or an overlap.
            QCOMPARE(point.first, next);
            next = point.last.addDays(1);
            kgIn += point.kgIn;
            kgOut += point.kgOut;
            if (point.kgIn == 0 && point.kgOut == 0) {
                QVERIFY(!point.yieldPercent);
                continue;
            }
            shown.append(QStringList{point.first.toString(Qt::ISODate),
                                     point.last.toString(Qt::ISODate), number(point.kgIn),
                                     number(point.kgOut), optionalNumber(point.yieldPercent),
                                     optionalNumber(point.plannedYieldPercent)}
                             .join(QLatin1Char('|')));
        }
        QCOMPARE(next, to.addDays(1));
        QCOMPARE(shown.join(QLatin1Char('\n')), expected.trimmed());

        // What the points add up to is what the report's own data set weighed.
        const bool single = yieldMode == yield::YieldMode::Single;
        const int in = report.dataSet()
                           .fieldByName(single ? QStringLiteral("PESO_CONSUMIDO_E")
                                               : QStringLiteral("PESO_ENTRADA_1"))
                           .index();
        const int out = report.dataSet()
                            .fieldByName(single ? QStringLiteral("PESO_PRODUZIDO_S")
                                                : QStringLiteral("PESO_SAIDA_2"))
                            .index();
        double reportIn = 0;
        double reportOut = 0;
        for (int row = 0; row < report.dataSet().recordCount(); ++row) {
            reportIn += report.dataSet().fieldAt(row, in).asFloat();
            reportOut += report.dataSet().fieldAt(row, out).asFloat();
        }
        QCOMPARE(kgIn, reportIn);
        QCOMPARE(kgOut, reportOut);
        report.dataSet().close();
    }
}

QTEST_GUILESS_MAIN(tst_YieldPeriodSeries)
#include "tst_YieldPeriodSeries.moc"
