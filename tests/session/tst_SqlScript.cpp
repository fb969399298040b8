/*
 * Table test of plant::splitSqlStatements: each row gives a script and the statements it must
 * yield, in order. The rows fix which semicolons end a statement and which are kept as text: those
 * in line and block comments, in single-quoted text with doubled quotes, in double-quoted names
 * and in dollar-quoted bodies stay. Empty and comment-only pieces yield nothing, and the last
 * statement needs no semicolon.
 */
#include <QTest>

#include "session/SqlScript.h"

// The splitter that feeds the plant's schema scripts to the servers one statement at a time.
class tst_SqlScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
};

void tst_SqlScript::split_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("two statements")
        << QStringLiteral("CREATE TABLE a (x INTEGER);\nCREATE TABLE b (y TEXT);\n")
        << QStringList{"CREATE TABLE a (x INTEGER)", "CREATE TABLE b (y TEXT)"};
    QTest::newRow("last without semicolon")
        << QStringLiteral("SELECT 1;\nSELECT 2") << QStringList{"SELECT 1", "SELECT 2"};
    // Pieces with nothing but semicolons or comments yield no statement.
    QTest::newRow("empty and comment-only pieces")
        << QStringLiteral(";;\n-- only a comment;\n/* another; */;\nSELECT 1;")
        << QStringList{"SELECT 1"};
    QTest::newRow("line comment with semicolon")
        << QStringLiteral("SELECT 1 -- one; two\n+ 1;") << QStringList{"SELECT 1 \n+ 1"};
    QTest::newRow("semicolon in a text")
        << QStringLiteral("INSERT INTO t VALUES ('a;b', 'it''s; fine');SELECT 2;")
        << QStringList{"INSERT INTO t VALUES ('a;b', 'it''s; fine')", "SELECT 2"};
    QTest::newRow("semicolon in a quoted name")
        << QStringLiteral("SELECT 1 AS \"a;b\";") << QStringList{"SELECT 1 AS \"a;b\""};
    QTest::newRow("dollar-quoted body")
        << QStringLiteral("CREATE FUNCTION f() RETURNS void AS $$\nBEGIN\n    NULL; -- x;\n"
                          "END;\n$$ LANGUAGE plpgsql;\nSELECT f();")
        << QStringList{"CREATE FUNCTION f() RETURNS void AS $$\nBEGIN\n    NULL; -- x;\n"
                       "END;\n$$ LANGUAGE plpgsql",
                       "SELECT f()"};
    // A tagged quote ends only at its own tag, so the inner $$ pair does not close it.
    QTest::newRow("tagged dollar quote holding $$")
        << QStringLiteral("DO $body$ BEGIN EXECUTE $$SELECT 1;$$; END; $body$;SELECT 3;")
        << QStringList{"DO $body$ BEGIN EXECUTE $$SELECT 1;$$; END; $body$", "SELECT 3"};
    // A $ followed by a digit is a parameter, not the start of a dollar quote.
    QTest::newRow("positional parameter is no quote")
        << QStringLiteral("SELECT $1 + $2; SELECT 4;") << QStringList{"SELECT $1 + $2", "SELECT 4"};
    // A quote that is never closed takes the rest of the script, trailing semicolon included, as
    // one statement.
    QTest::newRow("unterminated text keeps the rest")
        << QStringLiteral("SELECT 'open; SELECT 5;") << QStringList{"SELECT 'open; SELECT 5;"};
}

void tst_SqlScript::split()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(plant::splitSqlStatements(script), statements);
}

QTEST_MAIN(tst_SqlScript)
#include "tst_SqlScript.moc"
