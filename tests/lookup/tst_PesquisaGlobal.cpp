/*
 * Drives the TF_PesquisaGlobal pick list on SQLite and PostgreSQL and checks the
 * titleSortedStatement rewrite on fixed statements. Each dialog test first calls openOn, which
 * seeds four products and gives the dialog the caller's statement, result column and search flag.
 * It then calls runDialog, which hands a lambda to playWhileOpen: the checks run while Open keeps
 * the dialog shown, and Open's return value comes back afterwards. init and cleanup bracket every
 * test through the base class, and each dialog test expects m_handled to end empty.
 */
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/TitleSort.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/EventGuard.h"
#include "session/PlantDatabase.h"
#include "support/PickListTestBase.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

// Passed to the PickListDialogTest constructor; each of these test files uses a different name.
const char *const HostName = "tst-pesquisa1-host";

// The caller's statement: the description compared with the search parameter, no ordering.
// Listed rows: 101 CARNE BOVINA MOIDA, 102 COSTELA BOVINA, 104 ALCATRA, 107 bife bovino.
const QString ProductList = QStringLiteral(
    "SELECT codigo_produto AS CODIGO, descricao AS DESCRICAO FROM velto_ven.produto\n"
    "WHERE UPPER(descricao) LIKE :WordSearch");

} // namespace

// The oldest pick list: the caller's statement with its search parameter, the three search
// modes, the row kept for GetResults and the sort routine that rewrites the statement.
class tst_PesquisaGlobal : public testsupport::PickListDialogTest<TF_PesquisaGlobal>
{
    Q_OBJECT

public:
    // The base class is templated on the dialog type, which gives m_dialog, child<> and gridColumn
    // their types.
    tst_PesquisaGlobal()
        : PickListDialogTest(HostName)
    {}

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sortedStatement_data();
    void sortedStatement();
    void threeTitleClicks_data();
    void threeTitleClicks();
    void failedSortPutsTheStatementBack_data();
    void failedSortPutsTheStatementBack();
    void searchModes_data();
    void searchModes();
    void withoutSearchBar_data();
    void withoutSearchBar();

private:
    void openOn(Backend backend);
    QVariant runDialog(const std::function<void()> &interact);
    QList<qint64> gridCodes() const { return gridColumn("DBGrid1", 0); }
    void clickTitle(int column);
};

void tst_PesquisaGlobal::initTestCase()
{
    installHandler();
}

void tst_PesquisaGlobal::init()
{
    startTest();
}

void tst_PesquisaGlobal::cleanup()
{
    finishDialogTest();
}

// Must run before runDialog, since it creates m_dialog. Tests that need another statement or
// search flag overwrite the fields after this call.
void tst_PesquisaGlobal::openOn(Backend backend)
{
    const QString rows = QStringLiteral(
        "INSERT INTO velto_ven.produto (sequencial_produto, codigo_produto, descricao, "
        "codigo_unidade_medida, codigo_material) VALUES "
        "(1, 101, 'CARNE BOVINA MOIDA', 'KG', 1), (2, 102, 'COSTELA BOVINA', 'KG', 1), "
        "(4, 104, 'ALCATRA', 'KG', 1), (7, 107, 'bife bovino', 'KG', 1)");
    // Rows 1, 2, 4 and 7 leave gaps in sequencial_produto. The lower-case 'bife bovino' is there
    // to show that UPPER in the statement folds the description before LIKE.
    openPlant(backend, {rows});
    m_dialog = std::make_unique<TF_PesquisaGlobal>();
    m_dialog->query()->setSql(ProductList);
    // ResultField 1 makes Open return CODIGO, so the value a test gets back is the product code.
    m_dialog->ResultField = 1;
    m_dialog->WordSearch = true;
}

QVariant tst_PesquisaGlobal::runDialog(const std::function<void()> &interact)
{
    // Captures this rather than a local, so the lambda stays valid for as long as playWhileOpen
    // holds it.
    return playWhileOpen([this] { return m_dialog->Open(); }, interact);
}

void tst_PesquisaGlobal::clickTitle(int column)
{
    auto *header = child<QTableView>("DBGrid1")->horizontalHeader();
    // Clicks 5 pixels past the section's left edge, at half the header height, so the press lands
    // inside that column's title rather than on a resize boundary.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

// Every expected string is compared exactly, spacing and case included, so any change in how the
// rewrite joins the pieces fails here.
void tst_PesquisaGlobal::sortedStatement_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sorted");
    // The condition is kept and an ascending order plus its marker comment is appended after it,
    // with the trailing line break dropped.
    QTest::newRow("condition, no ordering")
        << "SELECT A FROM T\r\nWHERE A LIKE :P\r\n"
        << "A"
        << "SELECT A FROM T\r\n where A LIKE :P order by \"A\" ASC /* ORDER ASC */";
    // The marker comment left by the first click is what makes a second click on A flip the order
    // to DESC.
    QTest::newRow("the same column again: descending")
        << "SELECT A FROM T\r\n where A LIKE :P order by \"A\" ASC /* ORDER ASC */\r\n"
        << "A"
        << "SELECT A FROM T\r\n  where A LIKE :P order by \"A\" DESC /* ORDER DESC */";
    QTest::newRow("a third time: ascending")
        << "SELECT A FROM T\r\n where A LIKE :P order by \"A\" DESC /* ORDER DESC */\r\n"
        << "A"
        << "SELECT A FROM T\r\n  where A LIKE :P order by \"A\" ASC /* ORDER ASC */";
    // The old descending order on A is replaced rather than extended: only B ascending remains.
    QTest::newRow("another column: ascending")
        << "SELECT A, B FROM T order by \"A\" DESC /* ORDER DESC */\r\n"
        << "B"
        << "SELECT A, B FROM T  order by \"B\" ASC /* ORDER ASC */";
    QTest::newRow("neither condition nor ordering")
        << "SELECT A FROM T\r\n"
        << "A"
        << "SELECT A FROM T\r\n order by \"A\" ASC /* ORDER ASC */";
    // An ORDER BY without a marker that names exactly the clicked column is removed, and nothing
    // is added in its place.
    QTest::newRow("the old ordering is exactly the column: dropped")
        << "SELECT A FROM T ORDER BY \"A\"\r\n"
        << "A"
        << "SELECT A FROM T ";
    // With the field x"y the quote is doubled inside the identifier, giving "x""y", just as in the
    // select list.
    QTest::newRow("a double quote in the name is doubled")
        << "SELECT 1 AS \"x\"\"y\"\r\n"
        << "x\"y"
        << "SELECT 1 AS \"x\"\"y\"\r\n order by \"x\"\"y\" ASC /* ORDER ASC */";
}

// Needs no database: it only feeds the _data rows through titleSortedStatement.
void tst_PesquisaGlobal::sortedStatement()
{
    QFETCH(QString, statement);
    QFETCH(QString, field);
    QFETCH(QString, sorted);
    QCOMPARE(titleSortedStatement(statement, field), sorted);
}

void tst_PesquisaGlobal::threeTitleClicks_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PesquisaGlobal::threeTitleClicks()
{
    QFETCH(Backend, backend);
    openOn(backend);
    auto *query = m_dialog->query();
    const QVariant chosen = runDialog([&] {
        // The button search with the bar's default mode turns bov into %BOV%: the text is
        // upper-cased and wrapped for a contains match.
        searchFor(QStringLiteral("bov"), nullptr, StartSearch::Button);
        QCOMPARE(query->paramByName(QStringLiteral("WordSearch")).value().toString(),
                 QStringLiteral("%BOV%"));
        // Among the %BOV% matches, code order gives 101, 102, 107. Clicking the CODIGO title again
        // reverses it, and a third click restores it.
        const QList<qint64> ascending{101, 102, 107};
        const QList<qint64> descending{107, 102, 101};
        clickTitle(0);
        QCOMPARE(gridCodes(), ascending);
        QVERIFY(
            query->sqlText().endsWith(QLatin1StringView("order by \"CODIGO\" ASC /* ORDER ASC */"),
                                      Qt::CaseInsensitive));
        clickTitle(0);
        QCOMPARE(gridCodes(), descending);
        clickTitle(0);
        QCOMPARE(gridCodes(), ascending);
        // The condition and the value bound to it survive every re-sort.
        const QString condition = QStringLiteral(" where UPPER(descricao) LIKE :WordSearch ");
        // The rewrite lower-cases the WHERE keyword, so the condition is looked for without regard
        // to case.
        QVERIFY(query->sqlText().contains(condition, Qt::CaseInsensitive));
        QCOMPARE(query->paramByName(QStringLiteral("WordSearch")).value().toString(),
                 QStringLiteral("%BOV%"));
        // The sorted statement stays a single line in the query's line list.
        QCOMPARE(query->sql().size(), 1);
        // In ascending order the current row starts on 101, and Key_Down moves it to 102 before OK
        // confirms.
        QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_Down);
        QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
    });
    QVERIFY(m_handled.isEmpty());
    QCOMPARE(chosen.toLongLong(), 102);
    // GetResults still reads the confirmed row after the dialog has closed. Column 2 is DESCRICAO.
    QCOMPARE(m_dialog->GetResults(2).toString(), QStringLiteral("COSTELA BOVINA"));
    // Open leaves the query closed once the dialog has ended.
    QVERIFY(!query->isOpen());
}

void tst_PesquisaGlobal::failedSortPutsTheStatementBack_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PesquisaGlobal::failedSortPutsTheStatementBack()
{
    QFETCH(Backend, backend);
    openOn(backend);
    // "where" inside a column name cuts the statement in the wrong place.
    const QStringList statement{QStringLiteral(
        "SELECT codigo_produto AS CODIGO, descricao AS somewhere FROM velto_ven.produto "
        "WHERE descricao LIKE :WordSearch")};
    m_dialog->query()->setSql(statement);
    // Turning the search bar off makes the dialog run the statement with the value bound below. C%
    // lists 101 and 102.
    m_dialog->WordSearch = false;
    m_dialog->query()->paramByName(QStringLiteral("WordSearch")).setAsString(QStringLiteral("C%"));
    ui::DialogRecorder recorder;
    runDialog([&] {
        QCOMPARE(gridCodes(), (QList<qint64>{101, 102}));
        clickTitle(0);
        // The only dialog shown is the filter error message.
        QCOMPARE(recorder.texts(), QStringList{filterErrorText()});
        // The statement goes back line for line, and the query is reopened with the same rows.
        QCOMPARE(m_dialog->query()->sql(), statement);
        QVERIFY(m_dialog->query()->isOpen());
        QCOMPARE(gridCodes(), (QList<qint64>{101, 102}));
    });
    QVERIFY(m_handled.isEmpty());
}

void tst_PesquisaGlobal::searchModes_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QList<qint64>>("listed");
    using L = QList<qint64>;
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray name = testsupport::backendName(backend).toUtf8();
        // With contains, bovin becomes %BOVIN%, which matches 101, 102 and 107 once the
        // description is upper-cased.
        QTest::addRow("%s: contents", name.constData()) << backend << "RadioButton1"
                                                        << "bovin"
                                                        << "%BOVIN%" << L{101, 102, 107};
        // Begins-with trims " costela " and appends a single %, giving COSTELA%, which matches
        // only 102.
        QTest::addRow("%s: begins with, blanks dropped", name.constData())
            << backend << "RadioButton2"
            << " costela "
            << "COSTELA%" << L{102};
        // Ends-with gives %BOVINA. 101 ends in MOIDA and 107 in BOVINO, so only 102 remains.
        QTest::addRow("%s: ends with", name.constData()) << backend << "RadioButton3"
                                                         << "bovina"
                                                         << "%BOVINA" << L{102};
    }
}

void tst_PesquisaGlobal::searchModes()
{
    QFETCH(Backend, backend);
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(QString, parameter);
    QFETCH(QList<qint64>, listed);
    openOn(backend);
    runDialog([&] {
        // On show: every row whose description is not null, the search box in focus.
        QCOMPARE(gridCodes(), (QList<qint64>{101, 102, 104, 107}));
        // Word_Search holds the focus as soon as the dialog shows.
        QCOMPARE(m_dialog->focusWidget(), child<QWidget>("Word_Search"));
        // Enter on the search bar searches, then hands the focus to the grid.
        searchFor(text, qPrintable(mode), StartSearch::Enter);
        QCOMPARE(m_dialog->query()->paramByName(QStringLiteral("WordSearch")).value().toString(),
                 parameter);
        QCOMPARE(gridCodes(), listed);
        QCOMPARE(m_dialog->focusWidget(), child<QWidget>("DBGrid1"));
        QVERIFY(m_dialog->isVisible());
    });
    QVERIFY(m_handled.isEmpty());
}

void tst_PesquisaGlobal::withoutSearchBar_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PesquisaGlobal::withoutSearchBar()
{
    QFETCH(Backend, backend);
    openOn(backend);
    m_dialog->WordSearch = false;
    m_dialog->query()->paramByName(QStringLiteral("WordSearch")).setAsString(QStringLiteral("%A"));
    const QVariant cancelled = runDialog([&] {
        // With WordSearch false the search panel is hidden and its menu action is off.
        QVERIFY(child<QWidget>("Panel1")->isHidden());
        QVERIFY(!child<QAction>("Pesquisar1")->isEnabled());
        // The statement opens with the value the caller left.
        QCOMPARE(gridCodes(), (QList<qint64>{101, 102, 104}));
        // F3 does not search here: the bound value is still %A afterwards.
        QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_F3);
        QCOMPARE(m_dialog->query()->paramByName(QStringLiteral("WordSearch")).value().toString(),
                 QStringLiteral("%A"));
        // Escape cancels, so Open returns a null value and GetResults has no row to read.
        QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_Escape);
    });
    QVERIFY(cancelled.isNull());
    QVERIFY(m_dialog->GetResults(1).isNull());
    QVERIFY(m_handled.isEmpty());
}

QTEST_MAIN(tst_PesquisaGlobal)

#include "tst_PesquisaGlobal.moc"
