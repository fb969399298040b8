/*
 * Checks that the text functions installed on an in-memory SQLite connection fold letter case one
 * letter at a time across Unicode. It also checks that LIKE on that connection compares case as
 * typed, so a case-blind search must fold both sides itself. init opens a fresh named connection
 * and installs the functions before every test, and cleanup tears it down. scalar runs one
 * statement and returns the first column of its first row.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "platform/db/embedded/TextFunctions.h"

// The embedded server's UPPER, LOWER and LIKE behave like the suite server's.
class tst_TextFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fold_data();
    void fold();
    void likeKeepsCase_data();
    void likeKeepsCase();
    void installingTwiceIsHarmless();

private:
    QVariant scalar(const QString &statement);
    QSqlDatabase m_database;
};

static const char *const ConnectionName = "tst-text-functions";

void tst_TextFunctions::init()
{
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                           QLatin1StringView(ConnectionName));
    m_database.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_database.open());
    db::embedded::installTextFunctions(m_database);
}

void tst_TextFunctions::cleanup()
{
    m_database.close();
    // The handle is released before removeDatabase, since Qt warns that a connection is still in
    // use while a QSqlDatabase copy of it is alive.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1StringView(ConnectionName));
}

QVariant tst_TextFunctions::scalar(const QString &statement)
{
    QSqlQuery query(m_database);
    // A failed exec or an empty result returns the text "<failed>", which matches no expected
    // value in these rows, so the comparison fails and prints it.
    if (!query.exec(statement) || !query.next())
        return QStringLiteral("<failed>");
    return query.value(0);
}

void tst_TextFunctions::fold_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("ascii upper") << "PCP_UPPER('carne 1kg')" << QVariant("CARNE 1KG");
    QTest::newRow("accented upper")
        << "PCP_UPPER('linguiça de pão')" << QVariant("LINGUIÇA DE PÃO");
    QTest::newRow("accented lower") << "PCP_LOWER('FÍGADO À MODA')" << QVariant("fígado à moda");
    QTest::newRow("one letter for one letter") << "PCP_UPPER('straße')" << QVariant("STRAßE");
    // A letter outside the basic plane, two UTF-16 units in Qt, is folded too, alongside an ASCII
    // x.
    QTest::newRow("outside the basic plane") << "PCP_UPPER('𐐨x')" << QVariant("𐐀X");
    QTest::newRow("number reads as text") << "PCP_UPPER(12)" << QVariant("12");
    QTest::newRow("empty") << "PCP_UPPER('')" << QVariant("");
    // Null is tested inside SQL with IS NULL and expects 1, because a null QVariant reads as empty
    // text and could not be told apart from the "empty" row.
    QTest::newRow("null stays null") << "PCP_UPPER(NULL) IS NULL" << QVariant(1);
    // hex() turns the result into comparable text, so a byte that is not valid UTF-8 is checked
    // exactly rather than through a conversion to QString.
    QTest::newRow("malformed byte kept")
        << "hex(PCP_UPPER(CAST(x'61ff62' AS TEXT)))" << QVariant("41FF42");
}

void tst_TextFunctions::fold()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    const QVariant value = scalar(QStringLiteral("SELECT ") + expression);
    // Both sides are compared as text, so the integer result of IS NULL matches the QVariant(1) in
    // its row.
    QCOMPARE(value.toString(), expected.toString());
}

void tst_TextFunctions::likeKeepsCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("matches");
    QTest::newRow("same case") << "bovino"
                               << "%bov%" << 1;
    QTest::newRow("other case") << "BOVINO"
                                << "%bov%" << 0;
    QTest::newRow("accented other case") << "PÃO"
                                         << "%ão%" << 0;
    QTest::newRow("folded both sides") << "PCP_UPPER('Pão')"
                                       << "%PÃO%" << 1;
}

void tst_TextFunctions::likeKeepsCase()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(int, matches);
    // Rows whose text starts with PCP_UPPER are SQL expressions and go in unquoted; every other
    // text becomes a quoted literal.
    const QString left = text.startsWith(QLatin1StringView("PCP_UPPER"))
                             ? text
                             : QLatin1Char('\'') + text + QLatin1Char('\'');
    QCOMPARE(scalar(QStringLiteral("SELECT %1 LIKE '%2'").arg(left, pattern)).toInt(), matches);
}

// The open query has read its first row and has one row still pending when the functions are
// installed again. That query must still yield its value, and a new statement must use the
// functions.
void tst_TextFunctions::installingTwiceIsHarmless()
{
    QSqlQuery open(m_database);
    QVERIFY(open.exec(QStringLiteral("SELECT PCP_UPPER('ã') UNION ALL SELECT 'b'")));
    QVERIFY(open.next());
    // A statement still running on the connection must not stop a second installation.
    db::embedded::installTextFunctions(m_database);
    QCOMPARE(open.value(0).toString(), QStringLiteral("Ã"));
    QCOMPARE(scalar(QStringLiteral("SELECT PCP_UPPER('ção')")).toString(), QStringLiteral("ÇÃO"));
}

QTEST_GUILESS_MAIN(tst_TextFunctions)

#include "tst_TextFunctions.moc"
