/*
 * Drives TF_PesquisaGlobal5, the word-search pick list, as a user would, on both servers and, for
 * the text tests, under several server locales. openOn seeds one active and one blocked material,
 * nine products and three shifts, then creates the dialog. openProducts opens the product list
 * with playWhileOpen, and typeAndSearch picks a case radio button and presses Enter through
 * searchFor. Each test then checks the listed codes, the focus, the query's statement lines and
 * bound value, or the returned code. It also checks that failures reach m_handled only when the
 * test provokes one.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"
#include "session/PlantDatabase.h"
#include "support/PickListTestBase.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

// Differs from the other two files' host names.
const char *const HostName = "tst-pesquisa-host";

// The product pick list of the yield screen.
const QString ProductList = QStringLiteral(
    "SELECT PR.CODIGO_PRODUTO, PR.DESCRICAO FROM VELTO_VEN.PRODUTO PR, VELTO_MAT.MATERIAL M "
    "WHERE PR.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND M.SITUACAO <> 'B' ORDER BY PR.DESCRICAO");

// The shift pick list of the yield screen: titled, accented column names and a union row.
const QString ShiftList = QStringLiteral(
    "SELECT id_turno_producao AS \"Código\", descricao AS \"Descrição\" "
    "FROM velto_pcp.turno_producao UNION SELECT 0, '<Todas>' ORDER BY 2");

// Selects which case radio button typeAndSearch checks before it searches.
enum class Case { Upper, Lower, AsTyped };

// A data row named after its server, with the server in the "backend" column.
QTestData &newRow(Backend backend, const char *name)
{
    // The tag is "<backend name>: <name>". Only the backend column is filled here; the caller
    // streams the remaining columns.
    const QByteArray tag = testsupport::backendName(backend).toUtf8() + ": " + name;
    return QTest::newRow(tag.constData()) << backend;
}

// The same, with the server's locale in the "locale" column.
QTestData &newRow(const testsupport::TextServer &server, const char *name)
{
    // Fills both the backend and locale columns, so the rows fit the layout that
    // addTextServerColumns declares.
    const QByteArray tag = QByteArray(server.name) + ": " + name;
    return QTest::newRow(tag.constData()) << server.backend << server.locale;
}

} // namespace

// QFETCH and QTest::addColumn on Case need the metatype declared.
Q_DECLARE_METATYPE(Case)

// The word-search pick list driven as a user drives it, on both servers, over a handful of
// products: the listing of the active products in description order (code point order on every
// server, whatever its locale) is
//   108 ALCATRA, 101 CARNE BOVINA MOIDA, 104 COSTELA BOVINA, 105 FRANGO 50% DESOSSADO,
//   102 Linguiça Toscana, 103 PÃO D'ÁGUA, 107 bife de fígado bovino
// (106 PICANHA SUINA and 109 without a description belong to a blocked material).
class tst_PesquisaGlobal5 : public testsupport::PickListDialogTest<TF_PesquisaGlobal5>
{
    Q_OBJECT

public:
    tst_PesquisaGlobal5()
        : PickListDialogTest(HostName)
    {}

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void search_data();
    void search();
    void neighboursFunctionIsNeverCalled_data();
    void neighboursFunctionIsNeverCalled();
    void endings_data();
    void endings();
    void searchAndOrderingKeepEachOther_data();
    void searchAndOrderingKeepEachOther();
    void quotedTitles_data();
    void quotedTitles();
    void rowIdHidden_data();
    void rowIdHidden();
    void singleStyle_data();
    void singleStyle();
    void searchKeyWithoutText_data();
    void searchKeyWithoutText();
    void searchTextKeptBetweenUses_data();
    void searchTextKeptBetweenUses();
    void rejectedStatement_data();
    void rejectedStatement();
    void failedSearchGoesToHandler();

private:
    void openOn(Backend backend,
                testsupport::ServerLocale locale = testsupport::ServerLocale::Cluster);
    QVariant openProducts(const std::function<void()> &interact);

    QList<qint64> gridCodes(int column = 0) const { return gridColumn("DBGrid1", column); }
    void typeAndSearch(const QString &text, Case letterCase);
};

void tst_PesquisaGlobal5::initTestCase()
{
    installHandler();
}

void tst_PesquisaGlobal5::init()
{
    startTest();
}

void tst_PesquisaGlobal5::cleanup()
{
    finishDialogTest();
}

void tst_PesquisaGlobal5::openOn(Backend backend, testsupport::ServerLocale locale)
{
    // Material 2 is blocked, so 106 and 109 stay out of ProductList. 109 has a NULL description,
    // which matters to statements that skip that join.
    const QStringList rows{
        "INSERT INTO velto_mat.material (codigo_material, situacao) VALUES (1, 'A'), (2, 'B')",
        "INSERT INTO velto_ven.produto (sequencial_produto, codigo_produto, descricao, "
        "codigo_unidade_medida, codigo_material) VALUES "
        "(1, 101, 'CARNE BOVINA MOIDA', 'KG', 1), (2, 102, 'Linguiça Toscana', 'KG', 1), "
        "(3, 103, 'PÃO D''ÁGUA', 'UN', 1), (4, 104, 'COSTELA BOVINA', 'KG', 1), "
        "(5, 105, 'FRANGO 50% DESOSSADO', 'KG', 1), (6, 106, 'PICANHA SUINA', 'KG', 2), "
        "(7, 107, 'bife de fígado bovino', 'KG', 1), (8, 108, 'ALCATRA', 'KG', 1), "
        "(9, 109, NULL, 'KG', 2)",
        "INSERT INTO velto_pcp.turno_producao (id_turno_producao, descricao) VALUES "
        "(1, 'MANHÃ'), (2, 'TARDE'), (3, 'NOITE')",
    };
    // The locale defaults to the cluster's own; only the text-server tests pass another one.
    openPlant(backend, rows, locale);
    m_dialog = std::make_unique<TF_PesquisaGlobal5>();
}

QVariant tst_PesquisaGlobal5::openProducts(const std::function<void()> &interact)
{
    // Returns column 1 (the code) and searches column 2 (the description), which leaves ComboBox1
    // on index 1. Operator 3 is Contendo in this dialog.
    return playWhileOpen([this] { return m_dialog->Open(ProductList, 1, 2, 3, pgWordSearch, {}); },
                         interact);
}

void tst_PesquisaGlobal5::typeAndSearch(const QString &text, Case letterCase)
{
    const char *radio = letterCase == Case::Upper   ? "RadioMaiuscula"
                        : letterCase == Case::Lower ? "RadioMinuscula"
                                                    : "RadioIdentico";
    // Enter is the key that starts the search, so a single match confirms at once instead of
    // waiting for OK.
    searchFor(text, radio, StartSearch::Enter);
}

void tst_PesquisaGlobal5::search_data()
{
    testsupport::addTextServerColumns();
    QTest::addColumn<QString>("text");
    QTest::addColumn<Case>("letterCase");
    QTest::addColumn<QVariant>("result");      // the code returned, null when it stays open
    QTest::addColumn<QList<qint64>>("listed"); // rows listed when it stays open

    using L = QList<qint64>;
    // Folding and order must not follow the database's locale: the server's C locale folds only
    // A to Z, ICU's pt-BR sorts "bife" before "CARNE".
    for (const testsupport::TextServer &server : testsupport::textServers()) {
        // Returns a pointer so that *row(name) << ... can stream the remaining columns onto the
        // row that newRow created.
        auto row = [server](const char *name) { return &newRow(server, name); };
        *row("capitals find every spelling")
            << "bov" << Case::Upper << QVariant() << L{101, 104, 107};
        *row("small letters find every spelling")
            << "BoV" << Case::Lower << QVariant() << L{101, 104, 107};
        *row("as typed matches case exactly: one row confirms")
            << "bov" << Case::AsTyped << QVariant(107) << L{};
        *row("accented word in small letters finds capitals")
            << "linguiça" << Case::Upper << QVariant(102) << L{};
        *row("accented capitals find small letters")
            << "FÍGADO" << Case::Lower << QVariant(107) << L{};
        *row("small accented word finds capitals") << "pão" << Case::Upper << QVariant(103) << L{};
        *row("capitals in small letters find capitals")
            << "PÃO" << Case::Lower << QVariant(103) << L{};
        *row("capitals find a small accented word")
            << "FÍGADO" << Case::Upper << QVariant(107) << L{};
        *row("quote in the text") << "pão d'á" << Case::Upper << QVariant(103) << L{};
        *row("percent in the text is a wildcard")
            << "car%bov" << Case::Upper << QVariant(101) << L{};
        *row("percent typed as found in the data") << "50%" << Case::Upper << QVariant(105) << L{};
        *row("underscore is a wildcard") << "cost_la" << Case::Upper << QVariant(104) << L{};
        // PostgreSQL's LIKE would take the backslash for an escape and find "50%".
        *row("a backslash is a plain character") << "50\\%" << Case::Upper << QVariant() << L{};
        *row("an exclamation mark is a plain character")
            << "50%!" << Case::Upper << QVariant() << L{};
        *row("blanks round the term are dropped")
            << "  alcatra  " << Case::Upper << QVariant(108) << L{};
        *row("statement text in the search is only a value")
            << "x' OR '1'='1" << Case::Upper << QVariant() << L{};
        *row("nothing found leaves an empty grid") << "zzz" << Case::Upper << QVariant() << L{};
    }
}

void tst_PesquisaGlobal5::search()
{
    QFETCH(Backend, backend);
    QFETCH(testsupport::ServerLocale, locale);
    QFETCH(QString, text);
    QFETCH(Case, letterCase);
    QFETCH(QVariant, result);
    QFETCH(QList<qint64>, listed);
    openOn(backend, locale);

    // These are captured inside the lambda and checked after Open returns, so a dialog that has
    // already closed can still be examined.
    bool stayedOpen = false;
    QList<qint64> rows;
    QWidget *focusAfter = nullptr;
    const QVariant chosen = openProducts([&] {
        QCOMPARE(child<QComboBox>("ComboBox1")->currentIndex(), 1);
        QCOMPARE(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("Contendo"));
        typeAndSearch(text, letterCase);
        stayedOpen = m_dialog->isVisible();
        rows = gridCodes();
        focusAfter = m_dialog->focusWidget();
        // A null override cursor shows that any wait cursor set for the search was restored.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    });
    QVERIFY(m_handled.isEmpty());
    // A null expected result means the search left the dialog open. A non-null one means a single
    // row was confirmed and returned.
    if (result.isNull()) {
        QVERIFY(stayedOpen);
        QVERIFY(chosen.isNull());
        QCOMPARE(rows, listed);
        // Several rows keep the focus in the search box; none sends it to the grid.
        QCOMPARE(focusAfter,
                 listed.isEmpty() ? child<QWidget>("DBGrid1") : child<QWidget>("Word_Search"));
    } else {
        QVERIFY(!stayedOpen);
        QCOMPARE(chosen.toLongLong(), result.toLongLong());
    }
}

void tst_PesquisaGlobal5::neighboursFunctionIsNeverCalled_data()
{
    QTest::addColumn<Case>("letterCase");
    QTest::addColumn<QString>("function");
    // Each row names the plant's folding function for that case, in lower case as it is created in
    // public.
    QTest::newRow("capitals") << Case::Upper << "pcp_upper";
    QTest::newRow("small letters") << Case::Lower << "pcp_lower";
}

// A user who may create functions in a schema on the search path (every user may in schema
// public before PostgreSQL 15) puts one named like the search's folding function, with the
// exact signature of its call, in front of it: the search still folds with the plant's own.
void tst_PesquisaGlobal5::neighboursFunctionIsNeverCalled()
{
    QFETCH(Case, letterCase);
    QFETCH(QString, function);
    openOn(Backend::Postgres);
    QSqlQuery create(m_host);
    // The impostor returns 'BoV' for every row. If the search used it, neither %BOV% nor %bov%
    // would match under PostgreSQL's case-sensitive LIKE, and the grid would be empty.
    QVERIFY2(create.exec(QStringLiteral("CREATE FUNCTION public.%1(texto character varying)"
                                        " RETURNS text LANGUAGE sql AS $$ SELECT 'BoV' $$")
                             .arg(function)),
             qPrintable(create.lastError().text()));

    QList<qint64> rows;
    openProducts([&] {
        typeAndSearch(QStringLiteral("bov"), letterCase);
        rows = gridCodes();
    });
    QVERIFY(m_handled.isEmpty());
    // The full three-row result shows that the schema-qualified VELTO.PCP_UPPER or PCP_LOWER did
    // the folding.
    QCOMPARE(rows, (QList<qint64>{101, 104, 107}));
}

void tst_PesquisaGlobal5::endings_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("result");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // A null result means the dialog was cancelled, whichever way it was closed.
        newRow(backend, "cancel button") << "cancel" << QVariant();
        newRow(backend, "Esc") << "esc" << QVariant();
        newRow(backend, "close box") << "close" << QVariant();
        // OK without moving confirms the first row in description order, ALCATRA, 108.
        newRow(backend, "OK button on the first row") << "ok" << QVariant(108);
        newRow(backend, "Enter in the grid on the second row") << "enter" << QVariant(101);
        newRow(backend, "double click on the third row") << "double" << QVariant(104);
        newRow(backend, "menu OK on the second row") << "menu ok" << QVariant(101);
        newRow(backend, "menu Cancela") << "menu cancel" << QVariant();
    }
}

void tst_PesquisaGlobal5::endings()
{
    QFETCH(Backend, backend);
    QFETCH(QString, how);
    QFETCH(QVariant, result);
    openOn(backend);
    const QVariant chosen = openProducts([&] {
        auto *grid = child<QTableView>("DBGrid1");
        // Active products in description order; 106 and 109 are absent.
        QCOMPARE(gridCodes(), (QList<qint64>{108, 101, 104, 105, 102, 103, 107}));
        if (how == QLatin1StringView("cancel")) {
            QTest::mouseClick(child<QToolButton>("B_Cancela"), Qt::LeftButton);
        } else if (how == QLatin1StringView("esc")) {
            QTest::keyClick(grid, Qt::Key_Escape);
        } else if (how == QLatin1StringView("close")) {
            m_dialog->close();
        } else if (how == QLatin1StringView("ok")) {
            QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
        } else if (how == QLatin1StringView("enter")) {
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
        } else if (how == QLatin1StringView("double")) {
            // The first click makes the cell current; the double click on the same cell then
            // confirms row 2, which is 104.
            const QRect cell = grid->visualRect(grid->model()->index(2, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        } else if (how == QLatin1StringView("menu ok")) {
            QTest::keyClick(grid, Qt::Key_Down);
            child<QAction>("OK1")->trigger();
        } else if (how == QLatin1StringView("menu cancel")) {
            child<QAction>("Cancela1")->trigger();
        }
        // Every ending closes the dialog before playWhileOpen returns.
        QVERIFY(!m_dialog->isVisible());
    });
    QCOMPARE(chosen.isNull(), result.isNull());
    if (!result.isNull())
        QCOMPARE(chosen.toLongLong(), result.toLongLong());
    // Nothing of the query stays open between uses.
    QVERIFY(!m_dialog->findChild<db::Query *>(QStringLiteral("Query"))->isOpen());
}

void tst_PesquisaGlobal5::searchAndOrderingKeepEachOther_data()
{
    testsupport::addTextServerColumns();
    testsupport::addTextServerRows();
}

void tst_PesquisaGlobal5::searchAndOrderingKeepEachOther()
{
    QFETCH(Backend, backend);
    QFETCH(testsupport::ServerLocale, locale);
    openOn(backend, locale);
    openProducts([&] {
        auto *header = child<QTableView>("DBGrid1")->horizontalHeader();
        auto *query = m_dialog->findChild<db::Query *>(QStringLiteral("Query"));
        // O occurs in every active description except ALCATRA, so 108 drops out and description
        // order remains.
        typeAndSearch(QStringLiteral("o"), Case::Upper);
        QCOMPARE(gridCodes(), (QList<qint64>{101, 104, 105, 102, 103, 107}));

        // A re-sort keeps the search, with its bound value.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(gridCodes(), (QList<qint64>{101, 102, 103, 104, 105, 107}));
        QCOMPARE(query->paramByName(QStringLiteral("PALAVRA_PESQUISA")).value().toString(),
                 QStringLiteral("%O%"));

        // A search keeps the ordering.
        typeAndSearch(QStringLiteral("a"), Case::Upper);
        QCOMPARE(gridCodes(), (QList<qint64>{101, 102, 103, 104, 105, 107, 108}));
        const QStringList lines = query->sql();
        // Lines from index 3 on hold the marked WHERE and ORDER BY blocks. The field names are
        // quoted through db::quoteIdentifier, and the folded column is cast to VARCHAR before
        // PCP_UPPER.
        QCOMPARE(lines.mid(3),
                 (QStringList{"/* Clausula WHERE */",
                              "WHERE VELTO.PCP_UPPER(CAST("
                                  + db::quoteIdentifier(query->fieldNames().at(1))
                                  + " AS VARCHAR)) LIKE :PALAVRA_PESQUISA ESCAPE '!'",
                              "/* Clausula ORDER BY */",
                              "ORDER BY " + db::quoteIdentifier(query->fieldNames().at(0))}));

        // Another title replaces the ordering; the same title again sorts the same way.
        for (int click = 0; click < 2; ++click) {
            // Column 1 is the description, so both clicks give description order. The statement
            // keeps a single ORDER BY marker rather than gaining a second one.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
            QCOMPARE(gridCodes(), (QList<qint64>{108, 101, 104, 105, 102, 103, 107}));
            QCOMPARE(query->sql().count(QStringLiteral("/* Clausula ORDER BY */")), 1);
        }
    });
    QVERIFY(m_handled.isEmpty());
}

void tst_PesquisaGlobal5::quotedTitles_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PesquisaGlobal5::quotedTitles()
{
    QFETCH(Backend, backend);
    openOn(backend);
    // Starts true, so the check after Open fails unless the lambda ran and saw the dialog closed.
    bool stayedOpen = true;
    const QVariant chosen
        = playWhileOpen([this] { return m_dialog->Open(ShiftList, 1, 2, 3, pgWordSearch, {}); },
                        [&] {
                            auto *columns = child<QComboBox>("ComboBox1");
                            // The combo shows the quoted aliases with their accents, as the
                            // statement spells them.
                            QCOMPARE(columns->itemText(0), QStringLiteral("Código"));
                            QCOMPARE(columns->currentText(), QStringLiteral("Descrição"));
                            // Sorted by description, the codes are <Todas> 0, MANHÃ 1, NOITE 3,
                            // TARDE 2. A click on the Código title puts them in code order.
                            QCOMPARE(gridCodes(), (QList<qint64>{0, 1, 3, 2}));
                            auto *header = child<QTableView>("DBGrid1")->horizontalHeader();
                            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                              QPoint(header->sectionViewportPosition(0) + 5,
                                                     header->height() / 2));
                            QCOMPARE(gridCodes(), (QList<qint64>{0, 1, 2, 3}));
                            // The upper-cased MANHÃ matches one shift, which is confirmed and
                            // returned as code 1.
                            typeAndSearch(QStringLiteral("manhã"), Case::Upper);
                            stayedOpen = m_dialog->isVisible();
                        });
    QVERIFY(m_handled.isEmpty());
    QVERIFY(!stayedOpen);
    QCOMPARE(chosen.toLongLong(), 1);
}

void tst_PesquisaGlobal5::rowIdHidden_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("resultField");
    QTest::addColumn<qint64>("result");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // A column named ROWID still counts as result column 1. The row picked below is 108, whose
        // sequencial_produto is 8.
        newRow(backend, "the row identifier counts as column 1") << 1 << qint64(8);
        newRow(backend, "the code is column 2") << 2 << qint64(108);
    }
}

void tst_PesquisaGlobal5::rowIdHidden()
{
    QFETCH(Backend, backend);
    QFETCH(int, resultField);
    QFETCH(qint64, result);
    openOn(backend);
    const QString statement = QStringLiteral(
        "SELECT sequencial_produto AS ROWID, codigo_produto, descricao FROM velto_ven.produto "
        "WHERE descricao IS NOT NULL ORDER BY descricao");
    const QVariant chosen = playWhileOpen(
        [&] { return m_dialog->Open(statement, resultField, 3, 1, pgWordSearch, {}); },
        [&] {
            auto *columns = child<QComboBox>("ComboBox1");
            // ROWID is hidden from both the search-column box and the grid, leaving two columns.
            QCOMPARE(columns->count(), 2);
            QCOMPARE(columns->itemText(0).toLower(), QStringLiteral("codigo_produto"));
            QCOMPARE(columns->currentIndex(), 1);
            // Default operator 1 preselects Iniciado here.
            QCOMPARE(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("Iniciado"));
            auto *grid = child<QTableView>("DBGrid1");
            QCOMPARE(grid->model()->columnCount(), 2);
            QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString().toLower(),
                     QStringLiteral("codigo_produto"));
            // Re-sorting reopens the query: the identifier stays hidden.
            QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(5, grid->horizontalHeader()->height() / 2));
            QCOMPARE(grid->model()->columnCount(), 2);
            // This statement filters only on the NULL description, so 106 is listed. In code order
            // the eight rows are 101 to 108, and index 7 is 108.
            QCOMPARE(gridCodes().first(), 101);
            grid->setCurrentIndex(grid->model()->index(7, 0));
            QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
        });
    QCOMPARE(chosen.toLongLong(), result);
}

void tst_PesquisaGlobal5::singleStyle_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PesquisaGlobal5::singleStyle()
{
    QFETCH(Backend, backend);
    openOn(backend);
    const QVariant chosen = playWhileOpen(
        [this] {
            // The last argument is a column name with blanks around it. It ends up trimmed and
            // quoted as the statement's ORDER BY line.
            return m_dialog->Open(ProductList, 2, 2, 3, pgSingle,
                                  QStringLiteral(" codigo_produto "));
        },
        [&] {
            // The dialog's tag is 0 in single style and 1 in word search, as searchKeyWithoutText
            // shows.
            QCOMPARE(m_dialog->tag(), 0);
            QVERIFY(child<QWidget>("Panel1")->isHidden());
            QVERIFY(child<QWidget>("B_Localiza")->isHidden());
            QVERIFY(!child<QAction>("Pesquisar1")->isEnabled());
            QCOMPARE(m_dialog->focusWidget(), child<QWidget>("DBGrid1"));
            auto *query = m_dialog->findChild<db::Query *>(QStringLiteral("Query"));
            const QStringList before = query->sql();
            QCOMPARE(before.last(), QStringLiteral("ORDER BY \"codigo_produto\""));
            QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_F3);
            QCOMPARE(query->sql(), before);
            // Code order replaces ProductList's description order. Result column 2 then returns
            // the first description, CARNE BOVINA MOIDA.
            QCOMPARE(gridCodes(), (QList<qint64>{101, 102, 103, 104, 105, 107, 108}));
            QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_Return);
        });
    QCOMPARE(chosen.toString(), QStringLiteral("CARNE BOVINA MOIDA"));
}

void tst_PesquisaGlobal5::searchKeyWithoutText_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PesquisaGlobal5::searchKeyWithoutText()
{
    QFETCH(Backend, backend);
    openOn(backend);
    // No join with material and no condition, so all nine products are listed, including 106 and
    // 109.
    const QString everything = QStringLiteral(
        "SELECT codigo_produto, descricao FROM velto_ven.produto ORDER BY codigo_produto");
    playWhileOpen(
        [&] { return m_dialog->Open(everything, 1, 2, 3, pgWordSearch, {}); },
        [&] {
            QCOMPARE(m_dialog->tag(), 1);
            QCOMPARE(gridCodes().size(), 9);
            // B_Localiza is enabled only while the search box holds text, as the two checks below
            // confirm.
            QVERIFY(!child<QWidget>("B_Localiza")->isEnabled());
            // F3 searches even with the button off: an empty "contains" leaves out only the row
            // without a description.
            QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_F3);
            // The empty contains pattern is %%. 109's NULL description fails LIKE, so eight rows
            // remain.
            QCOMPARE(gridCodes(), (QList<qint64>{101, 102, 103, 104, 105, 106, 107, 108}));
            QVERIFY(m_dialog->isVisible());
            QTest::keyClicks(child<QLineEdit>("Word_Search"), QStringLiteral("x"));
            QVERIFY(child<QWidget>("B_Localiza")->isEnabled());
            child<QLineEdit>("Word_Search")->clear();
            QVERIFY(!child<QWidget>("B_Localiza")->isEnabled());

            // The menu entries search too; the search box's entry then hands the focus to the
            // grid when nothing was found.
            QTest::keyClicks(child<QLineEdit>("Word_Search"), QStringLiteral("zzz"));
            // zzz matches nothing, so the grid empties.
            child<QAction>("Pesquisar1")->trigger();
            QCOMPARE(gridCodes(), QList<qint64>());
            // Clicking the box gives it the focus, which Localizar1 needs before it moves the
            // focus to the empty grid.
            QTest::mouseClick(child<QLineEdit>("Word_Search"), Qt::LeftButton);
            child<QAction>("Localizar1")->trigger();
            QCOMPARE(m_dialog->focusWidget(), child<QWidget>("DBGrid1"));
        });
    QVERIFY(m_handled.isEmpty());
}

void tst_PesquisaGlobal5::searchTextKeptBetweenUses_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PesquisaGlobal5::searchTextKeptBetweenUses()
{
    QFETCH(Backend, backend);
    openOn(backend);
    openProducts([&] {
        // A lower-case search for bov lists 101, 104 and 107. Escape then cancels, leaving the
        // text and radio choice on the dialog.
        typeAndSearch(QStringLiteral("bov"), Case::Lower);
        QCOMPARE(gridCodes(), (QList<qint64>{101, 104, 107}));
        QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_Escape);
    });
    const QVariant chosen = openProducts([&] {
        auto *box = child<QLineEdit>("Word_Search");
        // The kept text comes back selected and in focus, so typing replaces it.
        QCOMPARE(box->text(), QStringLiteral("bov"));
        QCOMPARE(box->selectedText(), QStringLiteral("bov"));
        QCOMPARE(m_dialog->focusWidget(), box);
        QVERIFY(child<QRadioButton>("RadioMinuscula")->isChecked());
        QVERIFY(child<QWidget>("B_Localiza")->isEnabled());
        // The rows are not filtered until the user searches again.
        QCOMPARE(gridCodes().size(), 7);
        QTest::mouseClick(child<QToolButton>("B_Localiza"), Qt::LeftButton);
        QCOMPARE(gridCodes(), (QList<qint64>{101, 104, 107}));
        // After the repeated search the current row is 101, which OK returns.
        QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
    });
    QCOMPARE(chosen.toLongLong(), 101);
}

void tst_PesquisaGlobal5::rejectedStatement_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PesquisaGlobal5::rejectedStatement()
{
    QFETCH(Backend, backend);
    openOn(backend);
    bool shown = false;
    // The timer would record whether the dialog ever showed and then reject it, so Open could not
    // block if the dialog did show.
    QTimer::singleShot(0, m_dialog.get(), [&] {
        shown = m_dialog->isVisible();
        m_dialog->reject();
    });
    // The statement names an unknown table, so Open throws before showing the dialog.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError,
                             m_dialog->Open(QStringLiteral("SELECT nada FROM lugar_nenhum"), 1, 2,
                                            3, pgWordSearch, {}));
    // Runs the pending timer now. shown stays false because the dialog was never made visible.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    // The query is left closed after the failed Open.
    QVERIFY(!m_dialog->findChild<db::Query *>(QStringLiteral("Query"))->isOpen());
}

void tst_PesquisaGlobal5::failedSearchGoesToHandler()
{
    // PostgreSQL refuses to compare a whole-number column with a text that is not a number.
    openOn(Backend::Postgres);
    openProducts([&] {
        // Index 0 is the whole-number code column. With = and the text abc, PostgreSQL rejects the
        // comparison.
        child<QComboBox>("ComboBox1")->setCurrentIndex(0);
        child<QComboBox>("ComboBox2")->setCurrentText(QStringLiteral("="));
        typeAndSearch(QStringLiteral("abc"), Case::AsTyped);
        // The failure reaches the handler once, the dialog stays up, and the wait cursor is
        // restored.
        QCOMPARE(m_handled.size(), 1);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The failed condition stays until the next search replaces it.
        typeAndSearch(QStringLiteral("104"), Case::AsTyped);
    });
    // The count is still 1, so the second search, = 104 on the code, ran without another failure.
    QCOMPARE(m_handled.size(), 1);
}

QTEST_MAIN(tst_PesquisaGlobal5)

#include "tst_PesquisaGlobal5.moc"
