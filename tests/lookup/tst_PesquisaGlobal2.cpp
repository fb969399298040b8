/*
 * Checks TF_PesquisaGlobal2, which is opened with its statement, result column, search column,
 * default operator and style as arguments. openOn only seeds three products and creates the
 * dialog. runDialog passes the statement and style to Open while playWhileOpen runs the checks.
 * The operator-numbering test also opens TF_PesquisaGlobal5 and its report variant side by side,
 * because the same number preselects a different operator in each. Unlike the later dialog, a
 * search that finds one row does not confirm it, and Enter on any control of the search bar starts
 * a search.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"
#include "session/PlantDatabase.h"
#include "support/PickListTestBase.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

// A host name distinct from those of the other two test files.
const char *const HostName = "tst-pesquisa2-host";

// In description order: 104 ALCATRA, 101 CARNE BOVINA MOIDA, 102 COSTELA BOVINA.
const QString ProductList = QStringLiteral(
    "SELECT sequencial_produto AS ROWID, codigo_produto, descricao FROM velto_ven.produto "
    "ORDER BY descricao");

// Shows a dialog's operator box as Open leaves it, then cancels.
template<typename Open>
QString preselectedOperator(QDialog &dialog, Open open)
{
    // The zero-delay timer fires only once an event loop runs. The test relies on open() running
    // one while the dialog is shown, so it reads ComboBox2 as Open left it and rejects the dialog
    // to let open() return.
    QString shown;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.findChild<QComboBox *>(QStringLiteral("ComboBox2"))->currentText();
        dialog.reject();
    });
    // shown is captured by reference and filled inside the timer, so it must be read only after
    // open() returns.
    open();
    return shown;
}

} // namespace

// The earlier argument-driven pick list: the shared search bar with its own operator order and
// button, and no confirming by itself.
class tst_PesquisaGlobal2 : public testsupport::PickListDialogTest<TF_PesquisaGlobal2>
{
    Q_OBJECT

public:
    tst_PesquisaGlobal2()
        : PickListDialogTest(HostName)
    {}

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void defaultOperatorNumbering_data();
    void defaultOperatorNumbering();
    void oneRowStaysListed_data();
    void oneRowStaysListed();
    void enterAnywhereOnTheBarSearches_data();
    void enterAnywhereOnTheBarSearches();
    void singleStyle_data();
    void singleStyle();

private:
    void openOn(Backend backend);
    QVariant runDialog(pgStyle style, int resultField, const std::function<void()> &interact);
    // ROWID is listed here: the code is the second column.
    QList<qint64> gridCodes() const { return gridColumn("DBGrid1", 1); }
};

void tst_PesquisaGlobal2::initTestCase()
{
    installHandler();
}

void tst_PesquisaGlobal2::init()
{
    startTest();
}

void tst_PesquisaGlobal2::cleanup()
{
    finishDialogTest();
}

void tst_PesquisaGlobal2::openOn(Backend backend)
{
    const QString rows = QStringLiteral(
        "INSERT INTO velto_ven.produto (sequencial_produto, codigo_produto, descricao, "
        "codigo_unidade_medida, codigo_material) VALUES "
        "(1, 101, 'CARNE BOVINA MOIDA', 'KG', 1), (2, 102, 'COSTELA BOVINA', 'KG', 1), "
        "(4, 104, 'ALCATRA', 'KG', 1)");
    openPlant(backend, {rows});
    m_dialog = std::make_unique<TF_PesquisaGlobal2>();
}

QVariant tst_PesquisaGlobal2::runDialog(pgStyle style, int resultField,
                                        const std::function<void()> &interact)
{
    // The search-column argument 3 points at descricao. With ROWID listed, ComboBox1 then stands
    // at index 2.
    return playWhileOpen([&] { return m_dialog->Open(ProductList, resultField, 3, 1, style); },
                         interact);
}

void tst_PesquisaGlobal2::defaultOperatorNumbering_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("defaultOperator");
    QTest::addColumn<QString>("shown");
    // Number 1 preselects Contendo here but Iniciado in the other two dialogs, and Contendo is
    // number 3 there.
    QTest::newRow("PesquisaGlobal2, 1") << "2" << 1 << "Contendo";
    QTest::newRow("PesquisaGlobal2, 2") << "2" << 2 << "Iniciado";
    QTest::newRow("PesquisaGlobal2, 4") << "2" << 4 << "=";
    QTest::newRow("PesquisaGlobal5, 1") << "5" << 1 << "Iniciado";
    QTest::newRow("PesquisaGlobal5, 3") << "5" << 3 << "Contendo";
    QTest::newRow("PesquisaGlobal5Report, 1") << "5Report" << 1 << "Iniciado";
    QTest::newRow("PesquisaGlobal5Report, 3") << "5Report" << 3 << "Contendo";
}

void tst_PesquisaGlobal2::defaultOperatorNumbering()
{
    QFETCH(QString, dialog);
    QFETCH(int, defaultOperator);
    QFETCH(QString, shown);
    // Only SQLite is used: the preselection does not depend on the server.
    openOn(Backend::Sqlite);
    QString preselected;
    if (dialog == QLatin1StringView("2")) {
        preselected = preselectedOperator(*m_dialog, [&] {
            m_dialog->Open(ProductList, 1, 3, defaultOperator, pgWordSearch);
        });
    } else if (dialog == QLatin1StringView("5")) {
        TF_PesquisaGlobal5 pesquisa5;
        preselected = preselectedOperator(pesquisa5, [&] {
            pesquisa5.Open(ProductList, 1, 3, defaultOperator, pgWordSearch, {});
        });
    } else {
        // The report variant takes its parameters from parametrosPesquisa rather than from Open's
        // arguments.
        TF_PesquisaGlobal5Report report;
        report.parametrosPesquisa.Sql = ProductList;
        report.parametrosPesquisa.DefaultOperator = defaultOperator;
        preselected = preselectedOperator(report, [&] { report.Open(); });
    }
    QCOMPARE(preselected, shown);
    QVERIFY(m_handled.isEmpty());
}

void tst_PesquisaGlobal2::oneRowStaysListed_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PesquisaGlobal2::oneRowStaysListed()
{
    QFETCH(Backend, backend);
    openOn(backend);
    const QVariant chosen = runDialog(pgWordSearch, 2, [&] {
        // ROWID is offered like any other column.
        auto *columns = child<QComboBox>("ComboBox1");
        // All three columns, ROWID included, are offered as search columns.
        QCOMPARE(columns->count(), 3);
        QCOMPARE(columns->itemText(0).toUpper(), QStringLiteral("ROWID"));
        QCOMPARE(columns->currentIndex(), 2);
        QCOMPARE(m_dialog->focusWidget(), child<QWidget>("Word_Search"));
        QVERIFY(child<QToolButton>("B_Pesquisa")->isEnabled());
        // This dialog has no B_Localiza button at all; B_Pesquisa plays that part.
        QCOMPARE(m_dialog->findChild<QToolButton *>(QStringLiteral("B_Localiza")), nullptr);

        // costela matches only 102. The dialog stays visible with that one row, and OK has to
        // confirm it.
        searchFor(QStringLiteral("costela"), nullptr, StartSearch::Button);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(gridCodes(), QList<qint64>{102});
        QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
    });
    QVERIFY(m_handled.isEmpty());
    // The result column 2 is codigo_produto, because ROWID counts as column 1.
    QCOMPARE(chosen.toLongLong(), 102);
}

void tst_PesquisaGlobal2::enterAnywhereOnTheBarSearches_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("control");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // Enter is tried from the text box, the operator box and a case radio button, each on both
        // servers.
        for (const char *control : {"Word_Search", "ComboBox2", "RadioIdentico"}) {
            const QByteArray tag = testsupport::backendName(backend).toUtf8() + ": " + control;
            QTest::newRow(tag.constData()) << backend << QString::fromLatin1(control);
        }
    }
}

void tst_PesquisaGlobal2::enterAnywhereOnTheBarSearches()
{
    QFETCH(Backend, backend);
    QFETCH(QString, control);
    openOn(backend);
    const QVariant chosen = runDialog(pgWordSearch, 2, [&] {
        child<QLineEdit>("Word_Search")->setText(QStringLiteral("BOVINA"));
        auto *target = child<QWidget>(qPrintable(control));
        target->setFocus();
        // The default operator is Contendo, so BOVINA lists 101 and 102 in description order, and
        // the focus moves to the grid.
        QTest::keyClick(target, Qt::Key_Return);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(gridCodes(), (QList<qint64>{101, 102}));
        QCOMPARE(m_dialog->focusWidget(), child<QWidget>("DBGrid1"));
        // Enter in the grid confirms.
        QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_Return);
    });
    QVERIFY(m_handled.isEmpty());
    QCOMPARE(chosen.toLongLong(), 101);
}

void tst_PesquisaGlobal2::singleStyle_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_PesquisaGlobal2::singleStyle()
{
    QFETCH(Backend, backend);
    openOn(backend);
    // Result column 3 is descricao, so the dialog returns text rather than a code.
    const QVariant chosen = runDialog(pgSingle, 3, [&] {
        QVERIFY(child<QWidget>("Panel1")->isHidden());
        QVERIFY(!child<QAction>("Pesquisar1")->isEnabled());
        auto *query = m_dialog->findChild<db::Query *>(QStringLiteral("Query"));
        const QStringList before = query->sql();
        // F3 leaves the statement untouched, because the single style does not search.
        QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_F3);
        QCOMPARE(query->sql(), before);
        // A title click sorts ascending, the same way each time.
        auto *header = child<QTableView>("DBGrid1")->horizontalHeader();
        // Column 1 is codigo_produto. The first click turns description order (104, 101, 102) into
        // code order, and a second click keeps it ascending.
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
            QCOMPARE(gridCodes(), (QList<qint64>{101, 102, 104}));
        }
        // Enter confirms the first row in code order, 101, whose description is returned.
        QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_Return);
    });
    QVERIFY(m_handled.isEmpty());
    QCOMPARE(chosen.toString(), QStringLiteral("CARNE BOVINA MOIDA"));
}

QTEST_MAIN(tst_PesquisaGlobal2)

#include "tst_PesquisaGlobal2.moc"
