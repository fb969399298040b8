/*
 * Tests the helpers that build rewritable SQL statements as lists of lines. The helpers quote
 * identifiers, wrap a list query between a WHERE marker and an ORDER BY marker, and replace the
 * lines that follow each marker. They also turn a search-bar operator and the typed text into a
 * bound-parameter predicate and a whole condition line. Each data function feeds rows to its
 * matching slot, which fetches them with QFETCH and compares them against one db:: call. The
 * marker comments are the exact strings the edit functions look for, so the expected lists repeat
 * them verbatim.
 */
#include <QTest>

#include <stdexcept>

#include "platform/db/StatementLines.h"

using db::LetterCase;

// Lets LetterCase serve as a QTest column type in condition_data; addColumn<LetterCase> and QFETCH
// need the type registered.
Q_DECLARE_METATYPE(db::LetterCase)

// The marker edits of rewritable statements and the search bar's conditions, on plain lines.
class tst_StatementLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quoteIdentifier_data();
    void quoteIdentifier();
    void pickListStatement_data();
    void pickListStatement();
    void withOrdering_data();
    void withOrdering();
    void withCondition_data();
    void withCondition();
    void searchAndSortKeepEachOther();
    void predicate_data();
    void predicate();
    void unknownOperator();
    void condition_data();
    void condition();
};

// The rows pin down the quoting rule: wrap the name in double quotes and double every double quote
// inside it. Letter case and accented letters are kept as they are, and an empty name gives just
// the two quotes.
void tst_StatementLines::quoteIdentifier_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "DESCRICAO"
                           << "\"DESCRICAO\"";
    QTest::newRow("mixed case kept") << "Descrição"
                                     << "\"Descrição\"";
    QTest::newRow("quote doubled") << "a\"b"
                                   << "\"a\"\"b\"";
    // The embedded quote is doubled, so the only single closing quote is the last character, and "
    // FROM t; --" stays part of one name rather than ending it.
    QTest::newRow("injection stays a name") << "x\" FROM t; --"
                                            << "\"x\"\" FROM t; --\"";
    QTest::newRow("empty") << ""
                           << "\"\"";
}

void tst_StatementLines::quoteIdentifier()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(db::quoteIdentifier(name), quoted);
}

// The inner query keeps its own ORDER BY inside the parentheses, and both markers follow the
// closing ") T". An ordering field adds one quoted ORDER BY line after the last marker. A null
// field or an all-blank one adds nothing, so the skeleton ends at the ORDER BY marker.
void tst_StatementLines::pickListStatement_data()
{
    QTest::addColumn<QString>("orderField");
    QTest::addColumn<QStringList>("expected");
    const QString inner = QStringLiteral("SELECT a, b FROM t ORDER BY b");
    const QStringList skeleton{"SELECT * FROM (", inner, ") T", "/* Clausula WHERE */",
                               "/* Clausula ORDER BY */"};
    QTest::newRow("no ordering") << QString() << skeleton;
    QTest::newRow("blank ordering") << QStringLiteral("   ") << skeleton;
    // " b " is trimmed to b before quoting, giving ORDER BY "b" as a sixth line.
    QTest::newRow("ordering trimmed")
        << QStringLiteral(" b ") << (QStringList(skeleton) << "ORDER BY \"b\"");
}

void tst_StatementLines::pickListStatement()
{
    QFETCH(QString, orderField);
    QFETCH(QStringList, expected);
    QCOMPARE(db::pickListStatement(QStringLiteral("SELECT a, b FROM t ORDER BY b"), orderField),
             expected);
}

// The expected lists show the rule: everything after the last ORDER BY marker is replaced by one
// ORDER BY line. When there are no markers at all, the WHERE marker and then the ORDER BY marker
// are appended before the ordering.
void tst_StatementLines::withOrdering_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no markers: both appended")
        << QStringList{"SELECT a FROM t"} << "a"
        << QStringList{"SELECT a FROM t", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY \"a\""};
    QTest::newRow("markers, no ordering yet")
        << QStringList{"SELECT a FROM t", "/* Clausula WHERE */", "WHERE a = :p",
                       "/* Clausula ORDER BY */"}
        << "Nome"
        << QStringList{"SELECT a FROM t", "/* Clausula WHERE */", "WHERE a = :p",
                       "/* Clausula ORDER BY */", "ORDER BY \"Nome\""};
    QTest::newRow("second ordering replaces the first")
        << QStringList{"SELECT a FROM t", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY \"a\""}
        << "b"
        << QStringList{"SELECT a FROM t", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY \"b\""};
    // The first line starts with the marker text but carries a query as well. Only the later line
    // that is exactly the marker counts, so everything after it, including "-- trailing", is
    // dropped and replaced.
    QTest::newRow("last marker counts")
        << QStringList{"/* Clausula ORDER BY */ SELECT a FROM t", "/* Clausula WHERE */",
                       "/* Clausula ORDER BY */", "ORDER BY \"a\"", "-- trailing"}
        << "a"
        << QStringList{"/* Clausula ORDER BY */ SELECT a FROM t", "/* Clausula WHERE */",
                       "/* Clausula ORDER BY */", "ORDER BY \"a\""};
    // A marker at index 0 is found too, so the old ORDER BY "x" becomes ORDER BY "y" and no new
    // markers are appended.
    QTest::newRow("marker alone on the first line is still a marker")
        << QStringList{"/* Clausula ORDER BY */", "ORDER BY \"x\""} << "y"
        << QStringList{"/* Clausula ORDER BY */", "ORDER BY \"y\""};
    // The field a"b is quoted by the same rule as quoteIdentifier and becomes "a""b".
    QTest::newRow("quote in the name doubled")
        << QStringList{"SELECT 1 AS \"a\"\"b\""} << "a\"b"
        << QStringList{"SELECT 1 AS \"a\"\"b\"", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY \"a\"\"b\""};
}

void tst_StatementLines::withOrdering()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    QCOMPARE(db::withOrdering(lines, field), expected);
}

// The lines between the WHERE marker and the ORDER BY marker are replaced by the condition, and
// the ordering lines are kept. Without a WHERE marker, that marker and the condition go just in
// front of the ORDER BY marker. Without any markers, only the WHERE marker and the condition are
// appended, unlike withOrdering, which adds both markers.
void tst_StatementLines::withCondition_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    const QString condition = QStringLiteral("WHERE x LIKE :p");

    QTest::newRow("first search")
        << QStringList{"SELECT * FROM (", "inner", ") T", "/* Clausula WHERE */",
                       "/* Clausula ORDER BY */"}
        << QStringList{"SELECT * FROM (",      "inner",   ") T",
                       "/* Clausula WHERE */", condition, "/* Clausula ORDER BY */"};
    QTest::newRow("previous condition replaced, ordering kept")
        << QStringList{"SELECT * FROM (",      "inner",          ") T",
                       "/* Clausula WHERE */", "WHERE old = :p", "/* Clausula ORDER BY */",
                       "ORDER BY \"b\""}
        << QStringList{"SELECT * FROM (",      "inner",   ") T",
                       "/* Clausula WHERE */", condition, "/* Clausula ORDER BY */",
                       "ORDER BY \"b\""};
    QTest::newRow("no WHERE marker: in front of the ordering")
        << QStringList{"SELECT a FROM t", "/* Clausula ORDER BY */", "ORDER BY \"a\""}
        << QStringList{"SELECT a FROM t", "/* Clausula WHERE */", condition,
                       "/* Clausula ORDER BY */", "ORDER BY \"a\""};
    QTest::newRow("no markers at all: at the end")
        << QStringList{"SELECT a FROM t"}
        << QStringList{"SELECT a FROM t", "/* Clausula WHERE */", condition};
    // With no ORDER BY marker, every line after the WHERE marker belongs to the old condition, so
    // both "WHERE old = 1" and "AND 1 = 1" are replaced.
    QTest::newRow("no ORDER BY marker: condition runs to the end")
        << QStringList{"SELECT a FROM t", "/* Clausula WHERE */", "WHERE old = 1", "AND 1 = 1"}
        << QStringList{"SELECT a FROM t", "/* Clausula WHERE */", condition};
}

void tst_StatementLines::withCondition()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(db::withCondition(lines, QStringLiteral("WHERE x LIKE :p")), expected);
}

// Trace: the skeleton has five lines. The first condition goes in after the WHERE marker, and
// ORDER BY "b" is appended. The second condition replaces only the first one and leaves ORDER BY
// "b" alone. Then ORDER BY "a" replaces "b", which leaves the seven lines compared below.
void tst_StatementLines::searchAndSortKeepEachOther()
{
    QStringList lines = db::pickListStatement(QStringLiteral("SELECT a, b FROM t"));
    lines = db::withCondition(lines, QStringLiteral("WHERE \"a\" = :p"));
    lines = db::withOrdering(lines, QStringLiteral("b"));
    lines = db::withCondition(lines, QStringLiteral("WHERE \"b\" = :p"));
    lines = db::withOrdering(lines, QStringLiteral("a"));
    QCOMPARE(lines,
             (QStringList{"SELECT * FROM (", "SELECT a, b FROM t", ") T", "/* Clausula WHERE */",
                          "WHERE \"b\" = :p", "/* Clausula ORDER BY */", "ORDER BY \"a\""}));
}

// The three word operators become LIKE against the named parameter with '!' as the escape
// character. Contendo puts % on both sides of the term, Iniciado only after it, and Finalizado
// only before it. The symbol operators become themselves followed by the parameter, with the term
// unchanged. The name passed in, "P", shows as :P.
void tst_StatementLines::predicate_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QString>("value");

    QTest::newRow("contains") << "Contendo"
                              << "bov"
                              << "LIKE :P ESCAPE '!'"
                              << "%bov%";
    QTest::newRow("begins") << "Iniciado"
                            << "bov"
                            << "LIKE :P ESCAPE '!'"
                            << "bov%";
    QTest::newRow("ends") << "Finalizado"
                          << "bov"
                          << "LIKE :P ESCAPE '!'"
                          << "%bov";
    QTest::newRow("equal") << "="
                           << "12"
                           << "= :P"
                           << "12";
    QTest::newRow("less") << "<"
                          << "12"
                          << "< :P"
                          << "12";
    QTest::newRow("less or equal") << "<="
                                   << "12"
                                   << "<= :P"
                                   << "12";
    QTest::newRow("greater") << ">"
                             << "12"
                             << "> :P"
                             << "12";
    QTest::newRow("greater or equal") << ">="
                                      << "12"
                                      << ">= :P"
                                      << "12";
    QTest::newRow("different") << "<>"
                               << "12"
                               << "<> :P"
                               << "12";
    // Leading and trailing blanks and control characters are trimmed, but the term is not split
    // into words.
    QTest::newRow("trimmed of blanks and controls") << "Contendo"
                                                    << " \t carne moida\r\n"
                                                    << "LIKE :P ESCAPE '!'"
                                                    << "%carne moida%";
    QTest::newRow("inner blanks kept, not split") << "Iniciado"
                                                  << "carne  de sol"
                                                  << "LIKE :P ESCAPE '!'"
                                                  << "carne  de sol%";
    // Typed % and _ are not escaped, so they still act as LIKE wildcards: "a%b_c" matches a, then
    // any text, b, any single character, and c.
    QTest::newRow("wildcards stay wildcards") << "Contendo"
                                              << "a%b_c"
                                              << "LIKE :P ESCAPE '!'"
                                              << "%a%b_c%";
    // The typed escape character is doubled, so "oba!" ends as "%oba!!" and matches a literal '!'
    // at the end.
    QTest::newRow("the escape character typed stands for itself") << "Finalizado"
                                                                  << "oba!"
                                                                  << "LIKE :P ESCAPE '!'"
                                                                  << "%oba!!";
    // Only '!' escapes, so the backslash is left as it is and the % after it stays a wildcard.
    QTest::newRow("a backslash is no escape") << "Contendo"
                                              << "50\\%"
                                              << "LIKE :P ESCAPE '!'"
                                              << "%50\\%%";
    // The quote travels in the bound value and never reaches the statement text, so it needs no
    // doubling.
    QTest::newRow("quote is only a value") << "="
                                           << "d'agua"
                                           << "= :P"
                                           << "d'agua";
    // An empty term with Contendo gives "%%", which LIKE matches against any non-null text.
    QTest::newRow("empty contains") << "Contendo"
                                    << ""
                                    << "LIKE :P ESCAPE '!'"
                                    << "%%";
}

void tst_StatementLines::predicate()
{
    QFETCH(QString, op);
    QFETCH(QString, term);
    QFETCH(QString, comparison);
    QFETCH(QString, value);
    const db::Predicate predicate = db::searchPredicate(op, term, QStringLiteral("P"));
    QCOMPARE(predicate.comparison, comparison);
    QCOMPARE(predicate.value, value);
}

// Any operator outside the listed set throws std::invalid_argument, and so does an empty one.
// "LIKE" is not accepted as an operator name, only the three words that produce it.
void tst_StatementLines::unknownOperator()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             db::searchPredicate(QStringLiteral("LIKE"), QStringLiteral("x"),
                                                 QStringLiteral("P")));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             db::searchPredicate(QString(), QStringLiteral("x"),
                                                 QStringLiteral("P")));
}

// searchCondition returns the whole WHERE line, the fixed parameter name PALAVRA_PESQUISA and the
// value to bind. Upper and Lower wrap the column in the schema's folding function over CAST(... AS
// VARCHAR) and fold the value the same way, so both sides are compared in one case. AsTyped keeps
// the cast for LIKE but adds no fold.
void tst_StatementLines::condition_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<LetterCase>("letterCase");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");

    QTest::newRow("capitals, contains")
        << "DESCRICAO" << LetterCase::Upper << "Contendo"
        << "bov"
        << "WHERE VELTO.PCP_UPPER(CAST(\"DESCRICAO\" AS VARCHAR)) LIKE :PALAVRA_PESQUISA ESCAPE '!'"
        << "%BOV%";
    QTest::newRow("capitals fold accented letters too")
        << "descricao" << LetterCase::Upper << "Iniciado"
        << "pão de ló"
        << "WHERE VELTO.PCP_UPPER(CAST(\"descricao\" AS VARCHAR)) LIKE :PALAVRA_PESQUISA ESCAPE '!'"
        << "PÃO DE LÓ%";
    // The fold is one letter for one letter: ß stays ß instead of growing to SS, and ǆ becomes the
    // single letter Ǆ. This matches the one-to-one fold that the row name attributes to the
    // servers.
    QTest::newRow("one letter for one letter, as the servers fold")
        << "descricao" << LetterCase::Upper << "Contendo"
        << "straße ǆ"
        << "WHERE VELTO.PCP_UPPER(CAST(\"descricao\" AS VARCHAR)) LIKE :PALAVRA_PESQUISA ESCAPE '!'"
        << "%STRAßE Ǆ%";
    QTest::newRow("small letters")
        << "descricao" << LetterCase::Lower << "Finalizado"
        << "LINGUIÇA"
        << "WHERE VELTO.PCP_LOWER(CAST(\"descricao\" AS VARCHAR)) LIKE :PALAVRA_PESQUISA ESCAPE '!'"
        << "%linguiça";
    QTest::newRow("as typed, like")
        << "descricao" << LetterCase::AsTyped << "Contendo"
        << "Bov"
        << "WHERE CAST(\"descricao\" AS VARCHAR) LIKE :PALAVRA_PESQUISA ESCAPE '!'"
        << "%Bov%";
    // With AsTyped and a plain operator, the column is neither cast nor folded, so the comparison
    // keeps the column's own type. The text " 12 " is trimmed to 12.
    QTest::newRow("as typed, plain operator keeps the column's type")
        << "codigo_produto" << LetterCase::AsTyped << ">="
        << " 12 "
        << "WHERE \"codigo_produto\" >= :PALAVRA_PESQUISA"
        << "12";
    // The quotes stay only in the bound value, folded to capitals along with the letters; the
    // WHERE line itself carries only the parameter.
    QTest::newRow("quote in the text stays in the value")
        << "descricao" << LetterCase::Upper << "="
        << "pão d'água"
        << "WHERE VELTO.PCP_UPPER(CAST(\"descricao\" AS VARCHAR)) = :PALAVRA_PESQUISA"
        << "PÃO D'ÁGUA";
    QTest::newRow("column name with a quote") << "a\"b" << LetterCase::AsTyped << "="
                                              << "x"
                                              << "WHERE \"a\"\"b\" = :PALAVRA_PESQUISA"
                                              << "x";
}

void tst_StatementLines::condition()
{
    QFETCH(QString, field);
    QFETCH(LetterCase, letterCase);
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(QString, value);
    const db::SearchCondition condition = db::searchCondition(field, letterCase, op, text);
    QCOMPARE(condition.line, line);
    QCOMPARE(condition.parameterName, QStringLiteral("PALAVRA_PESQUISA"));
    QCOMPARE(condition.value, value);
}

// No application object is created, since none of these calls needs one.
QTEST_APPLESS_MAIN(tst_StatementLines)

#include "tst_StatementLines.moc"
