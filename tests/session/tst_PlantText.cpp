/*
 * Checks that text behaves alike on every test server. The server's upper and lower case functions
 * must fold each character as the client's search folding does, a pick-list search must find every
 * spelling of a word, and ORDER BY, comparisons and MIN/MAX on text must follow code points. Each
 * data function takes its server columns and rows from testsupport, so each test runs once per
 * backend and locale. plant() makes a database per test in m_fresh, which cleanup() releases
 * together with the test's connections. searchPlant() instead keeps one filled plant per backend
 * and locale in m_searchPlants until cleanupTestCase(), and AttachedAs lends a plant to the
 * module's db::Query for one test's scope.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <map>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StatementLines.h"
#include "session/PlantDatabase.h"
#include "support/TestDatabases.h"

using testsupport::Backend;
using testsupport::ServerLocale;

// Lets db::LetterCase go into QTest data columns and through QFETCH, which need it registered as a
// meta type.
Q_DECLARE_METATYPE(db::LetterCase)

namespace {

// Connection name of the per-test plant made by plant(); cleanup() drops it after every test.
const QString plantConnection = QStringLiteral("tst-plant-text");

// Every character of the planes that hold letters, surrogates and the two non-characters at the
// end of the basic plane left out.
QString everyCharacter()
{
    QString text;
    // Starting at 0x20 leaves the control characters out, and stopping before 0x20000 covers the
    // basic plane and the one after it.
    for (char32_t c = 0x20; c < 0x20000; ++c) {
        // Lone surrogates cannot stand as characters in valid UTF-16, so they and the two
        // non-characters are skipped.
        if ((c >= 0xd800 && c < 0xe000) || c == 0xfffe || c == 0xffff)
            continue;
        // fromUcs4 gives one unit below 0x10000 and a surrogate pair above it, so chars and size()
        // are appended as they are.
        const auto units = QChar::fromUcs4(c);
        text.append(QStringView(units.chars, units.size()));
    }
    return text;
}

// The characters where two foldings of the same text part, at most ten, as "U+00E3 Ã/ã".
QStringList differences(const QString &server, const QString &client)
{
    // Both texts are compared as code points, so a surrogate pair counts once and the index in
    // each message is a character position.
    const QList<uint> a = server.toUcs4();
    const QList<uint> b = client.toUcs4();
    QStringList found;
    // A length mismatch is reported first and counts toward the limit; the loop still compares the
    // common part.
    if (a.size() != b.size())
        found << QStringLiteral("%1 characters against %2").arg(a.size()).arg(b.size());
    // The scan stops once ten entries are collected, so a server that folds everything differently
    // still gives a short message.
    for (qsizetype i = 0; i < qMin(a.size(), b.size()) && found.size() < 10; ++i) {
        if (a.at(i) != b.at(i)) {
            // Code points are written in hex, padded with zeros to at least four digits, so 0xe3
            // shows as U+00e3.
            found << QStringLiteral("#%1 server U+%2, client U+%3")
                         .arg(i)
                         .arg(a.at(i), 4, 16, QLatin1Char('0'))
                         .arg(b.at(i), 4, 16, QLatin1Char('0'));
        }
    }
    return found;
}

// Products 1, 2, ... with these descriptions.
void insertDescriptions(QSqlDatabase &database, const QStringList &descriptions)
{
    QSqlQuery insert(database);
    // Prepared once; each pass binds the two positional values again, the number first and the
    // description second.
    insert.prepare(QStringLiteral("INSERT INTO velto_ven.produto (sequencial_produto, descricao)"
                                  " VALUES (?, ?)"));
    for (qsizetype i = 0; i < descriptions.size(); ++i) {
        insert.addBindValue(int(i + 1));
        insert.addBindValue(descriptions.at(i));
        // A failed insert only warns, so the test goes on and fails later on the rows it expects.
        if (!insert.exec())
            qWarning("insert failed: %s", qPrintable(insert.lastError().text()));
    }
}

// The plant on a named connection for the module's queries, for the length of a test.
struct AttachedAs
{
    // Creates the named connection and attaches the already open plant to it, so a db::Query built
    // on alias reaches that same database.
    explicit AttachedAs(const QSqlDatabase &database)
    {
        db::Connection::create(alias).attach(database);
    }
    // Removing the named connection when the guard leaves scope lets the next test create it again
    // under the same alias.
    ~AttachedAs() { db::Connection::remove(alias); }
    // A copy would remove the same alias a second time.
    Q_DISABLE_COPY(AttachedAs)

    const QString alias = QStringLiteral("tst-plant-text-queries");
};

QString searchPlantName(Backend backend, ServerLocale locale)
{
    // The enum values are written as numbers, so each backend and locale pair gets a connection
    // name of its own.
    return QStringLiteral("search-%1-%2").arg(int(backend)).arg(int(locale));
}

} // namespace

// Text on the plant: the search folds letters and the plant orders text alike on the embedded
// server and on PostgreSQL, whatever locale the PostgreSQL database was created with.
class tst_PlantText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void cleanupTestCase();

    void serverFoldsAsTheSearchText_data();
    void serverFoldsAsTheSearchText();
    void searchFindsEverySpelling_data();
    void searchFindsEverySpelling();
    void textSortsByCodePoint_data();
    void textSortsByCodePoint();
    void initializingAnOlderPlantSortsByCodePoint();

private:
    QSqlDatabase plant(Backend backend, ServerLocale locale);
    QSqlDatabase plantWithDescriptions(Backend backend, ServerLocale locale,
                                       const QStringList &descriptions);
    // One plant of products named for the searches per server, kept for the whole program.
    QSqlDatabase searchPlant(Backend backend, ServerLocale locale);
    QStringList texts(QSqlDatabase &database, const QString &statement);

    // The current test's database, made by plant(); cleanup() resets it, and the re-initialising
    // test opens its location a second time.
    std::unique_ptr<testsupport::FreshDatabase> m_fresh;
    // By connection name.
    std::map<QString, std::unique_ptr<testsupport::FreshDatabase>> m_searchPlants;
};

void tst_PlantText::cleanup()
{
    // The connections are dropped before m_fresh is reset, so none is left pointing at a database
    // that is gone.
    testsupport::dropConnection(plantConnection);
    // The connection the re-initialising test opens on the same database.
    testsupport::dropConnection(QStringLiteral("again"));
    m_fresh.reset();
}

void tst_PlantText::cleanupTestCase()
{
    // Only the connections are dropped here; clearing the map afterwards releases each search
    // plant's database.
    for (const auto &[name, fresh] : m_searchPlants)
        testsupport::dropConnection(name);
    m_searchPlants.clear();
}

QSqlDatabase tst_PlantText::searchPlant(Backend backend, ServerLocale locale)
{
    const QString name = searchPlantName(backend, locale);
    // operator[] inserts an empty pointer for a new name, so a null entry means this pair has no
    // plant yet.
    auto &fresh = m_searchPlants[name];
    // Later calls for the same pair reuse the open connection and the rows already there, so the
    // words are inserted once per program run.
    if (fresh)
        return QSqlDatabase::database(name);
    fresh = std::make_unique<testsupport::FreshDatabase>(backend, locale);
    QSqlDatabase database = plant::initialize(fresh->location(), name);
    // Each word in several spellings, with and without its accent, in capitals and small letters,
    // and ß against SS, for the search rows to find or pass over.
    const QStringList descriptions{"pão",   "PÃO",    "Pão de Açúcar", "PAO",    "ÑANDU",
                                   "ñandu", "Straße", "STRAßE",        "STRASSE"};
    insertDescriptions(database, descriptions);
    return database;
}

QSqlDatabase tst_PlantText::plant(Backend backend, ServerLocale locale)
{
    // Replaces any database made earlier in this test and initialises the plant on it under
    // plantConnection.
    m_fresh = std::make_unique<testsupport::FreshDatabase>(backend, locale);
    return plant::initialize(m_fresh->location(), plantConnection);
}

QSqlDatabase tst_PlantText::plantWithDescriptions(Backend backend, ServerLocale locale,
                                                  const QStringList &descriptions)
{
    QSqlDatabase database = plant(backend, locale);
    insertDescriptions(database, descriptions);
    return database;
}

QStringList tst_PlantText::texts(QSqlDatabase &database, const QString &statement)
{
    QSqlQuery query(database);
    // A failing statement warns and yields the single row "<failed>", so the QCOMPARE that follows
    // shows a mismatch rather than an empty list.
    if (!query.exec(statement)) {
        qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        return {QStringLiteral("<failed>")};
    }
    QStringList found;
    while (query.next())
        found << query.value(0).toString();
    return found;
}

void tst_PlantText::serverFoldsAsTheSearchText_data()
{
    // The server columns come first, so every row starts with the server's backend and locale.
    testsupport::addTextServerColumns();
    QTest::addColumn<db::LetterCase>("letterCase");
    QTest::addColumn<QString>("function");
    for (const testsupport::TextServer &server : testsupport::textServers()) {
        // Two rows per server: the server function to call and the case the client folds the same
        // text to.
        QTest::addRow("%s:upper", server.name)
            << server.backend << server.locale << db::LetterCase::Upper << "VELTO.PCP_UPPER";
        QTest::addRow("%s:lower", server.name)
            << server.backend << server.locale << db::LetterCase::Lower << "VELTO.PCP_LOWER";
    }
}

// The typed text is folded on the client, the column on the server: a letter the two fold
// differently is a word that can never be found.
void tst_PlantText::serverFoldsAsTheSearchText()
{
    QFETCH(Backend, backend);
    QFETCH(ServerLocale, locale);
    QFETCH(db::LetterCase, letterCase);
    QFETCH(QString, function);

    QSqlDatabase database = plant(backend, locale);
    const QString text = everyCharacter();
    const AttachedAs attached(database);
    db::Query query(attached.alias);
    // The parameter is cast to VARCHAR so the server function is called on text.
    query.setSql(QStringLiteral("SELECT %1(CAST(:texto AS VARCHAR))").arg(function));
    query.paramByName(QStringLiteral("texto")).setAsString(text);
    query.open();
    const QString server = query.field(0).asString();
    // The same text folded on the client, as the search folds what is typed.
    const QString client = db::foldSearchText(text, letterCase);
    const QStringList found = differences(server, client);
    // On failure the message lists the first code points that differ.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));

    // The letters the plants' own words use, written out.
    const QString words = QStringLiteral("pão ÁGUA çedilha Ñandu straße ÀÉÎÕÜ àéîõü");
    // Closed before the parameter changes, then opened again for the second text.
    query.close();
    query.paramByName(QStringLiteral("texto")).setAsString(words);
    query.open();
    // Only the case changes: accents stay on their letters and ß stays one letter in capitals
    // rather than turning into SS.
    QCOMPARE(query.field(0).asString(),
             letterCase == db::LetterCase::Upper
                 ? QStringLiteral("PÃO ÁGUA ÇEDILHA ÑANDU STRAßE ÀÉÎÕÜ ÀÉÎÕÜ")
                 : QStringLiteral("pão água çedilha ñandu straße àéîõü àéîõü"));
}

void tst_PlantText::searchFindsEverySpelling_data()
{
    testsupport::addTextServerColumns();
    QTest::addColumn<QString>("typed");
    QTest::addColumn<db::LetterCase>("letterCase");
    QTest::addColumn<QStringList>("found");

    // The three products spelled pão in any case; PAO without its tilde is not among them.
    const QStringList pao{"PÃO", "Pão de Açúcar", "pão"};
    for (const testsupport::TextServer &server : testsupport::textServers()) {
        // Each row starts with the server's name, backend and locale; the caller appends the
        // test's own columns.
        const auto row = [&server](const char *name) -> QTestData & {
            return QTest::addRow("%s:%s", server.name, name) << server.backend << server.locale;
        };
        row("pão in capitals") << "pão" << db::LetterCase::Upper << pao;
        row("PÃO in capitals") << "PÃO" << db::LetterCase::Upper << pao;
        row("pão in small letters") << "pão" << db::LetterCase::Lower << pao;
        row("PÃO in small letters") << "PÃO" << db::LetterCase::Lower << pao;
        // AsTyped keeps the case, so only the exact spelling matches.
        row("pão as typed") << "pão" << db::LetterCase::AsTyped << QStringList{"pão"};
        row("cedilla and acute") << "açúcar" << db::LetterCase::Upper
                                 << QStringList{"Pão de Açúcar"};
        // Ñ and ñ match each other in capitals; the plant holds no spelling with a plain N.
        row("tilde on n") << "ñandu" << db::LetterCase::Upper << QStringList{"ÑANDU", "ñandu"};
        // Folded to small letters ß stays ß, so STRASSE does not match.
        row("sharp s is one letter")
            << "straße" << db::LetterCase::Lower << QStringList{"STRAßE", "Straße"};
    }
}

// The pick list's own statement: the caller's select wrapped, the search condition, the
// ordering on the quoted column.
void tst_PlantText::searchFindsEverySpelling()
{
    QFETCH(Backend, backend);
    QFETCH(ServerLocale, locale);
    QFETCH(QString, typed);
    QFETCH(db::LetterCase, letterCase);
    QFETCH(QStringList, found);

    QSqlDatabase database = searchPlant(backend, locale);
    // The condition gives the line to add, the name of the parameter in it and the value to bind
    // to that parameter, used here as they come.
    const db::SearchCondition condition = db::searchCondition(QStringLiteral("descricao"),
                                                              letterCase,
                                                              QStringLiteral("Contendo"), typed);
    QStringList lines = db::pickListStatement(QStringLiteral(
                                                  "SELECT descricao FROM velto_ven.produto"),
                                              QStringLiteral("descricao"));
    const AttachedAs attached(database);
    db::Query query(attached.alias);
    // withCondition puts the search line into the pick list's lines.
    query.setSql(db::withCondition(lines, condition.line));
    query.paramByName(condition.parameterName).setAsString(condition.value);
    query.open();
    QStringList rows;
    // Rows are read with the module's eof/next cursor.
    for (; !query.eof(); query.next())
        rows << query.field(0).asString();
    // The order counts as well as the rows.
    QCOMPARE(rows, found);
}

void tst_PlantText::textSortsByCodePoint_data()
{
    // One row per text server, with its backend and locale.
    testsupport::addTextServerColumns();
    testsupport::addTextServerRows();
}

// In code point order capitals come before small letters and accented letters after both,
// where ICU's pt-BR would give "abacate", "Ábaco", "banana", "Banana".
void tst_PlantText::textSortsByCodePoint()
{
    QFETCH(Backend, backend);
    QFETCH(ServerLocale, locale);
    // Four words that differ in case and accent only, enough to tell code point order from a
    // locale's.
    QSqlDatabase database = plantWithDescriptions(backend, locale,
                                                  {"abacate", "Banana", "Ábaco", "banana"});

    // B (U+0042) comes before a and b (U+0061, U+0062), and Á (U+00C1) after all of them.
    QCOMPARE(texts(database, QStringLiteral("SELECT descricao FROM velto_ven.produto"
                                            " ORDER BY descricao")),
             (QStringList{"Banana", "abacate", "banana", "Ábaco"}));
    // The same order through a quoted alias in a subquery.
    QCOMPARE(texts(database, QStringLiteral("SELECT * FROM (SELECT descricao AS \"Descrição\""
                                            " FROM velto_ven.produto) T ORDER BY \"Descrição\"")),
             (QStringList{"Banana", "abacate", "banana", "Ábaco"}));
    // MIN and MAX follow the same order, so Banana is the lowest and Ábaco the highest.
    QCOMPARE(texts(database, QStringLiteral("SELECT MIN(descricao) || '/' || MAX(descricao)"
                                            " FROM velto_ven.produto")),
             QStringList{"Banana/Ábaco"});
    // In code point order Banana and abacate are below 'b', so only banana and Ábaco are greater.
    QCOMPARE(texts(database, QStringLiteral("SELECT descricao FROM velto_ven.produto"
                                            " WHERE descricao > 'b' ORDER BY descricao")),
             (QStringList{"banana", "Ábaco"}));
    // A text built from the column and literals keeps the column's order.
    QCOMPARE(texts(database, QStringLiteral("SELECT '- ' || descricao FROM velto_ven.produto"
                                            " UNION SELECT '<Todas>' ORDER BY 1")),
             (QStringList{"- Banana", "- abacate", "- banana", "- Ábaco", "<Todas>"}));
}

// A plant made when the columns still sorted by the database's locale takes the code point
// order when it is initialised again, and keeps its rows.
void tst_PlantText::initializingAnOlderPlantSortsByCodePoint()
{
    // Only PostgreSQL with the ICU Portuguese locale shows an order different from code points
    // under its default collation.
    QSqlDatabase database = plant(Backend::Postgres, ServerLocale::IcuPortuguese);
    QSqlQuery query(database);
    // Puts the column back on the database's default collation, as a plant made earlier had it.
    QVERIFY(query.exec(QStringLiteral("ALTER TABLE velto_ven.produto"
                                      " ALTER COLUMN descricao TYPE text COLLATE \"default\"")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO velto_ven.produto (sequencial_produto,"
                                      " descricao) VALUES (1, 'abacate'), (2, 'Banana'),"
                                      " (3, 'Ábaco'), (4, 'banana')")));
    const QString order = QStringLiteral("SELECT descricao FROM velto_ven.produto"
                                         " ORDER BY descricao");
    // Under the locale, case and accents count only after the letters: abacate, Ábaco, banana,
    // Banana.
    QCOMPARE(texts(database, order), (QStringList{"abacate", "Ábaco", "banana", "Banana"}));

    // Initialises the same database again under a second connection while the first stays open.
    QSqlDatabase again = plant::initialize(m_fresh->location(), QStringLiteral("again"));
    // The same four rows, now in code point order, so the rows survived and the order changed.
    QCOMPARE(texts(again, order), (QStringList{"Banana", "abacate", "banana", "Ábaco"}));
    // Reads the column's collation from the catalogue; it must now be C.
    QCOMPARE(texts(again, QStringLiteral("SELECT c.collname FROM pg_attribute a"
                                         " JOIN pg_collation c ON c.oid = a.attcollation"
                                         " WHERE a.attrelid = 'velto_ven.produto'::regclass"
                                         " AND a.attname = 'descricao'")),
             QStringList{"C"});
}

QTEST_MAIN(tst_PlantText)
#include "tst_PlantText.moc"
