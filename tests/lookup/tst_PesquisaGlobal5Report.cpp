/*
 * Tests the report filters' multi-select pick list on SQLite and Postgres, driving it as a user
 * would. Each test seeds five products on two materials through openOn and fills the dialog's
 * parametrosPesquisa record. runDialog then calls Open and plays a scripted interaction while the
 * modal window is up, and checks the codes Open returns, or the empty optional on cancel. The grid
 * helpers read codes, red rows and tick states back from the grid's model. After every run,
 * m_handled must stay empty.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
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
#include <optional>

#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/EventGuard.h"
#include "session/PlantDatabase.h"
#include "support/PickListTestBase.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

// Host name given to the base fixture at construction; the fixture's m_host connection is what
// multipleSelection queries directly.
const char *const HostName = "tst-pesquisa-report-host";

// Every product with its material's state as the active flag, in description order:
//   104 ALCATRA, 101 CARNE BOVINA MOIDA, 102 COSTELA BOVINA (active),
//   105 FIGADO BOVINO, 103 PICANHA SUINA (inactive).
QString productList(const QString &selection, const QString &filter = {})
{
    // The optional selection becomes a leading "X AS SEL" column, so productList("0") starts
    // "SELECT 0 AS SEL, PR.CODIGO_PRODUTO". An empty selection leaves the SEL column out. The
    // filter is pasted straight before ORDER BY, so it must end with a space, as in "AND
    // PR.CODIGO_PRODUTO = 101 ".
    return QStringLiteral("SELECT %1PR.CODIGO_PRODUTO, PR.DESCRICAO, "
                          "CASE WHEN M.SITUACAO = 'B' THEN 0 ELSE 1 END AS ATIVO "
                          "FROM VELTO_VEN.PRODUTO PR, VELTO_MAT.MATERIAL M "
                          "WHERE PR.CODIGO_MATERIAL = M.CODIGO_MATERIAL %2"
                          "ORDER BY PR.DESCRICAO")
        .arg(selection.isEmpty() ? QString() : selection + QStringLiteral(" AS SEL, "), filter);
}

// Each case is added once per backend, so the tag is prefixed with the backend's name to keep the
// two rows apart. The backend is pushed as the first column's value, and callers append the rest.
QTestData &newRow(Backend backend, const char *name)
{
    const QByteArray tag = testsupport::backendName(backend).toUtf8() + ": " + name;
    return QTest::newRow(tag.constData()) << backend;
}

using Result = std::optional<QStringList>;

} // namespace

// Registers Result with Qt's meta-type system so the optional list can be carried in a QVariant.
Q_DECLARE_METATYPE(Result)

// The multi-select pick list of the report filters, driven as a user drives it, on both
// servers.
class tst_PesquisaGlobal5Report : public testsupport::PickListDialogTest<TF_PesquisaGlobal5Report>
{
    Q_OBJECT

public:
    // All fixture state comes from the base class, which is keyed by HostName.
    tst_PesquisaGlobal5Report()
        : PickListDialogTest(HostName)
    {}

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void multipleSelection_data();
    void multipleSelection();
    void activeFilter_data();
    void activeFilter();
    void activeColumnGuess_data();
    void activeColumnGuess();
    void cancelResetsTheRecord_data();
    void cancelResetsTheRecord();
    void doubleClick_data();
    void doubleClick();
    void tickButtonsKeepTheCurrentRow_data();
    void tickButtonsKeepTheCurrentRow();
    void columnSizing_data();
    void columnSizing();

private:
    void openOn(Backend backend);
    // Runs Open with `interact` played while the dialog is up.
    Result runDialog(const std::function<void()> &interact);
    QTableView *grid() const { return child<QTableView>("cxGrid1"); }
    // Column 0 is the check box; the code is the first data column.
    QList<qint64> gridCodes() const { return gridColumn("cxGrid1", 1); }
    // Codes of the rows whose description cell is drawn exactly in pure red, which is how inactive
    // rows are shown.
    QList<qint64> redCodes() const;
    // Toggles one row's check box from the keyboard, leaving that row current.
    void tick(int row);
};

// Installs the base fixture's handler once for the whole test class.
void tst_PesquisaGlobal5Report::initTestCase()
{
    installHandler();
}

// Runs before every data row, so each row starts from a fresh fixture state.
void tst_PesquisaGlobal5Report::init()
{
    startTest();
}

// Closes whatever the row left open and tears down the dialog before the next row.
void tst_PesquisaGlobal5Report::cleanup()
{
    finishDialogTest();
}

void tst_PesquisaGlobal5Report::openOn(Backend backend)
{
    // Material 1 is state 'A' and material 2 is state 'B'. So 103 and 105, the products on
    // material 2, come out with ATIVO 0 in productList. That gives three active and two inactive
    // rows.
    const QStringList rows{
        "INSERT INTO velto_mat.material (codigo_material, situacao) VALUES (1, 'A'), (2, 'B')",
        "INSERT INTO velto_ven.produto (sequencial_produto, codigo_produto, descricao, "
        "codigo_unidade_medida, codigo_material) VALUES "
        "(1, 101, 'CARNE BOVINA MOIDA', 'KG', 1), (2, 102, 'COSTELA BOVINA', 'KG', 1), "
        "(3, 103, 'PICANHA SUINA', 'KG', 2), (4, 104, 'ALCATRA', 'KG', 1), "
        "(5, 105, 'FIGADO BOVINO', 'KG', 2)",
    };
    // Seeds the plant database for the chosen backend with the rows above.
    openPlant(backend, rows);
    // Every test row gets a new dialog, replacing the previous one, so no parameters carry over
    // between rows.
    m_dialog = std::make_unique<TF_PesquisaGlobal5Report>();
}

Result tst_PesquisaGlobal5Report::runDialog(const std::function<void()> &interact)
{
    // A list that confirms itself never shows: there is nothing to play then.
    return playWhileOpen([this] { return m_dialog->Open(); },
                         [this, interact] {
                             // The script clicks and compares, so running it after Open has
                             // already confirmed by itself would fail. The single-row cases skip
                             // it instead.
                             if (m_dialog->isVisible())
                                 interact();
                         });
}

QList<qint64> tst_PesquisaGlobal5Report::redCodes() const
{
    QList<qint64> codes;
    // Walks every row the grid's model currently holds, so the result follows the active filter.
    for (int row = 0; row < grid()->model()->rowCount(); ++row) {
        const QModelIndex cell = grid()->model()->index(row, 2);
        // Only an exact QColor(255, 0, 0) counts; any other red shade is not reported.
        if (cell.data(Qt::ForegroundRole).value<QColor>() == QColor(255, 0, 0))
            codes.append(grid()->model()->index(row, 1).data().toLongLong());
    }
    return codes;
}

void tst_PesquisaGlobal5Report::tick(int row)
{
    // Space on the check-box cell, as the user ticks without the mouse.
    grid()->setFocus();
    // The current index must be on column 0, the check-box cell, for Space to toggle the tick
    // rather than act on a data cell.
    grid()->setCurrentIndex(grid()->model()->index(row, 0));
    QTest::keyClick(grid(), Qt::Key_Space);
}

void tst_PesquisaGlobal5Report::multipleSelection_data()
{
    QTest::addColumn<Backend>("backend");
    // An SQL expression, or "0", that sets each row's starting tick.
    QTest::addColumn<QString>("selection"); // the statement's SEL expression
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("ticked"); // rows the user ticks before OK
    QTest::addColumn<QStringList>("result");

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // Ticking rows 2 then 0 gives 104 and 102 in listing order, not in tick order. The listing
        // is 104, 101, 102.
        newRow(backend, "two ticked rows in the listing's order")
            << "0"
            << "" << QList<int>{2, 0} << QStringList{"104", "102"};
        newRow(backend, "none ticked gives an empty list") << "0"
                                                           << "" << QList<int>{} << QStringList{};
        // Row 1 (101) starts ticked from SEL, and the user adds row 0 (104), so the result is 104,
        // 101.
        newRow(backend, "ticks start from the statement's flag")
            << "CASE WHEN PR.CODIGO_PRODUTO = 101 THEN 1 ELSE 0 END"
            << "" << QList<int>{0} << QStringList{"104", "101"};
        // The filter leaves one row, and the dialog returns it without showing, whatever its
        // starting tick.
        newRow(backend, "the only row, unticked, confirms itself")
            << "0"
            << "AND PR.CODIGO_PRODUTO = 101 " << QList<int>{} << QStringList{"101"};
        newRow(backend, "the only row, ticked, confirms itself")
            << "1"
            << "AND PR.CODIGO_PRODUTO = 101 " << QList<int>{} << QStringList{"101"};
    }
}

// Checks which codes a multi-select run returns after the user ticks the given rows and presses
// OK.
void tst_PesquisaGlobal5Report::multipleSelection()
{
    QFETCH(Backend, backend);
    QFETCH(QString, selection);
    QFETCH(QString, filter);
    QFETCH(QList<int>, ticked);
    QFETCH(QStringList, result);
    openOn(backend);
    m_dialog->parametrosPesquisa.Sql = productList(selection, filter);
    m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;

    const Result chosen = runDialog([&] {
        // Only the three active products are listed at first, because the active filter starts on.
        QCOMPARE(gridCodes(), (QList<qint64>{104, 101, 102}));
        QVERIFY(child<QWidget>("pnlMultiplasSelecao")->isVisible());
        QVERIFY(!grid()->isColumnHidden(0));
        // The search combo starts on the description column, the statement's ORDER BY column;
        // compared in upper case.
        QCOMPARE(child<QComboBox>("ComboBox1")->currentText().toUpper(),
                 QStringLiteral("DESCRICAO"));
        for (int row : ticked)
            tick(row);
        QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
    });
    QVERIFY(m_handled.isEmpty());
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, result);
    // Ticking stays in the dialog: the flag is not a column the database keeps.
    QSqlQuery still(m_host);
    // Still five products after confirming.
    QVERIFY(still.exec(QStringLiteral("SELECT count(*) FROM velto_ven.produto")));
    QVERIFY(still.next());
    QCOMPARE(still.value(0).toInt(), 5);
}

void tst_PesquisaGlobal5Report::activeFilter_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("ativos");
    QTest::addColumn<bool>("inativos");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QList<qint64>>("listed");
    QTest::addColumn<QList<qint64>>("red");

    using L = QList<qint64>;
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // Unchecking both boxes shows the message once and leaves the three active rows listed.
        newRow(backend, "neither: message, list as it was")
            << false << false << true << L{104, 101, 102} << L{};
        // With both boxes on, all five rows are listed in description order, and only 105 and 103
        // are red.
        newRow(backend, "both: every row, inactive ones red")
            << true << true << false << L{104, 101, 102, 105, 103} << L{105, 103};
        // With only inactive checked, the list shrinks to 105 and 103, both red.
        newRow(backend, "inactive only") << false << true << false << L{105, 103} << L{105, 103};
    }
}

// Checks how the Ativos and Inativos check boxes change the listed rows, the red rows and the
// message shown.
void tst_PesquisaGlobal5Report::activeFilter()
{
    QFETCH(Backend, backend);
    QFETCH(bool, ativos);
    QFETCH(bool, inativos);
    QFETCH(bool, message);
    QFETCH(QList<qint64>, listed);
    QFETCH(QList<qint64>, red);
    openOn(backend);
    m_dialog->parametrosPesquisa.Sql = productList(QStringLiteral("0"));
    m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;

    // Collects the texts of message boxes shown during the run, for the check after Open returns.
    ui::DialogRecorder recorder;
    runDialog([&] {
        auto *chkAtivos = child<QCheckBox>("chkAtivos");
        auto *chkInativos = child<QCheckBox>("chkInativos");
        QVERIFY(child<QWidget>("pnlAtivo")->isVisible());
        QVERIFY(chkAtivos->isChecked());
        QVERIFY(!chkInativos->isChecked());
        // The active flag is the filter's, not a column of the grid.
        const QHeaderView *header = grid()->horizontalHeader();
        // Three visible columns: the check box, the code and the description. ATIVO is loaded but
        // hidden.
        QCOMPARE(header->count() - header->hiddenSectionCount(), 3);
        QCOMPARE(redCodes(), QList<qint64>{});
        // Clicked in the order that never leaves both unchecked on the way, unless asked to.
        if (inativos != chkInativos->isChecked())
            QTest::mouseClick(chkInativos, Qt::LeftButton);
        if (ativos != chkAtivos->isChecked())
            QTest::mouseClick(chkAtivos, Qt::LeftButton);
        QCOMPARE(gridCodes(), listed);
        QCOMPARE(redCodes(), red);
        // Each requery must restore the cursor; any override left set would show here.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    });
    QVERIFY(m_handled.isEmpty());
    QCOMPARE(recorder.texts(),
             message ? QStringList{TF_PesquisaGlobal5Report::noSituationText()} : QStringList{});
}

void tst_PesquisaGlobal5Report::activeColumnGuess_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QList<qint64>>("listed");

    // The alias contains ATIVO only inside INATIVO. The test requires that such a name does not
    // switch the filter on.
    const QString noActiveColumn = QStringLiteral(
        "SELECT PR.CODIGO_PRODUTO, PR.DESCRICAO AS DESCRICAO_INATIVO_OU_NAO "
        "FROM VELTO_VEN.PRODUTO PR ORDER BY PR.DESCRICAO");
    using L = QList<qint64>;
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // Without a SEL column, the ATIVO column alone is enough to bring up the filter and hide
        // the two inactive rows.
        newRow(backend, "an ATIVO column switches the filter on")
            << productList({}) << true << L{104, 101, 102};
        newRow(backend, "the letters inside another word only: no filter")
            << noActiveColumn << false << L{104, 101, 102, 105, 103};
    }
}

// Checks whether the active filter turns on from the statement's columns alone, and what Return on
// a row returns in single selection.
void tst_PesquisaGlobal5Report::activeColumnGuess()
{
    QFETCH(Backend, backend);
    QFETCH(QString, sql);
    QFETCH(bool, filtered);
    QFETCH(QList<qint64>, listed);
    openOn(backend);
    m_dialog->parametrosPesquisa.Sql = sql;
    QString guessed;
    const Result chosen = runDialog([&] {
        // Read while the window is up, the value Open derived from the statement's columns.
        guessed = m_dialog->parametrosPesquisa.nomeCampoAtivo;
        QCOMPARE(child<QWidget>("pnlAtivo")->isVisible(), filtered);
        // Without multiple selection there is no check-box column.
        QVERIFY(grid()->isColumnHidden(0));
        QVERIFY(!child<QWidget>("pnlMultiplasSelecao")->isVisible());
        QCOMPARE(gridCodes(), listed);
        // Row 1 is 101 in both cases (CARNE BOVINA MOIDA sorts second either way), and Return
        // confirms that single row.
        grid()->setCurrentIndex(grid()->model()->index(1, 1));
        QTest::keyClick(grid(), Qt::Key_Return);
    });
    QVERIFY(m_handled.isEmpty());
    QCOMPARE(guessed, filtered ? QStringLiteral("ATIVO") : QString());
    QCOMPARE(chosen, Result(QStringList{QString::number(listed.at(1))}));
}

void tst_PesquisaGlobal5Report::cancelResetsTheRecord_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// Checks that cancelling puts the parameter record back to its defaults, and that the next Open
// then shows nothing.
void tst_PesquisaGlobal5Report::cancelResetsTheRecord()
{
    QFETCH(Backend, backend);
    openOn(backend);
    TParametrosPesquisa &parameters = m_dialog->parametrosPesquisa;
    parameters.Sql = productList(QStringLiteral("0"));
    parameters.utilizaMultiplasSelecao = true;
    // Values that differ from the defaults expected below, so the reset is visible in every field.
    parameters.ResultField = 2;
    parameters.DefaultField = 1;
    parameters.DefaultOperator = 1;

    const Result cancelled = runDialog([&] {
        // Operator 1 shows as "Iniciado" in the operator combo.
        QCOMPARE(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("Iniciado"));
        tick(1);
        // Escape cancels even with a row ticked; the tick is discarded and Open returns the empty
        // optional.
        QTest::keyClick(grid(), Qt::Key_Escape);
    });
    QCOMPARE(cancelled, Result());
    // After cancel, the record holds Sql empty, ResultField 1, DefaultField 2, DefaultOperator 3,
    // no active column name and multiple selection off.
    QCOMPARE(parameters.Sql, QString());
    QCOMPARE(parameters.ResultField, QVariant(1));
    QCOMPARE(parameters.DefaultField, QVariant(2));
    QCOMPARE(parameters.DefaultOperator, QVariant(3));
    QCOMPARE(parameters.nomeCampoAtivo, QString());
    QVERIFY(!parameters.utilizaMultiplasSelecao);

    // The default record has no statement: the next Open fails quietly, without a window.
    bool shown = false;
    // A guard: if Open did show the window, this records it and rejects, so the test fails instead
    // of hanging.
    QTimer::singleShot(0, m_dialog.get(), [&] {
        shown = m_dialog->isVisible();
        m_dialog->reject();
    });
    QCOMPARE(m_dialog->Open(), Result());
    // Lets the guard's timer run and clears it away, as Open returned without entering a loop.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QVERIFY(m_handled.isEmpty());
    // The failed Open leaves the dialog's Query closed.
    QVERIFY(!m_dialog->findChild<db::Query *>(QStringLiteral("Query"))->isOpen());
}

void tst_PesquisaGlobal5Report::doubleClick_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QStringList>("result");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // Row 0 is ticked by hand, and the double-click ticks row 2 as well before confirming: 104
        // and 102.
        newRow(backend, "multiple selection: ticks the row and confirms")
            << true << QStringList{"104", "102"};
        newRow(backend, "single selection: confirms with the row") << false << QStringList{"102"};
    }
}

// Checks that a double-click on a row ends the dialog, in both multi-select and single-select.
void tst_PesquisaGlobal5Report::doubleClick()
{
    QFETCH(Backend, backend);
    QFETCH(bool, multiple);
    QFETCH(QStringList, result);
    openOn(backend);
    m_dialog->parametrosPesquisa.Sql = productList(multiple ? QStringLiteral("0") : QString());
    m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = multiple;
    const Result chosen = runDialog([&] {
        if (multiple)
            tick(0);
        // Column 2 is a description cell, away from the check-box column, so the double-click hits
        // the row and not its check box.
        const QRect cell = grid()->visualRect(grid()->model()->index(2, 2));
        // The single click makes row 2 current before the double-click lands on the same cell.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        // The double-click alone must close the window; no OK is pressed.
        QVERIFY(!m_dialog->isVisible());
    });
    QVERIFY(m_handled.isEmpty());
    QCOMPARE(chosen, Result(result));
}

void tst_PesquisaGlobal5Report::tickButtonsKeepTheCurrentRow_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// Checks the three tick buttons' effect on every row, and that none of them moves the current row.
void tst_PesquisaGlobal5Report::tickButtonsKeepTheCurrentRow()
{
    QFETCH(Backend, backend);
    openOn(backend);
    m_dialog->parametrosPesquisa.Sql = productList(QStringLiteral("0"));
    m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    QStringList ticksSeen;
    const Result chosen = runDialog([&] {
        // One character per row: x for ticked, . for unticked.
        const auto ticks = [&] {
            QString marks;
            for (int row = 0; row < grid()->model()->rowCount(); ++row) {
                const bool on = grid()->model()->index(row, 0).data(Qt::CheckStateRole).toInt()
                                == Qt::Checked;
                marks += on ? QLatin1Char('x') : QLatin1Char('.');
            }
            return marks;
        };
        // Starts from ".x." with row 2 current. Inverting gives "x.x", select all "xxx", unselect
        // all "...", and inverting again "xxx".
        tick(1);
        grid()->setCurrentIndex(grid()->model()->index(2, 1));
        for (const char *button :
             {"b_InverterSelecao", "b_SelecionarTodos", "b_DesmarcarTodos", "b_InverterSelecao"}) {
            QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton);
            ticksSeen.append(ticks());
            QCOMPARE(grid()->currentIndex().row(), 2);
        }
        QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
    });
    QCOMPARE(ticksSeen, (QStringList{"x.x", "xxx", "...", "xxx"}));
    // All three rows are ticked at OK, returned in listing order.
    QCOMPARE(chosen, Result(QStringList{"104", "101", "102"}));
}

void tst_PesquisaGlobal5Report::columnSizing_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QString>("extraColumns");
    QTest::addColumn<QHeaderView::ResizeMode>("mode");
    // Stretch applies when three columns are visible and Interactive when four are. In single
    // selection the check-box column is hidden, so "code, material, description" has three
    // visible. In multiple selection SEL adds a visible column.
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        newRow(backend, "single, three columns fill the grid")
            << false << "PR.CODIGO_MATERIAL, " << QHeaderView::Stretch;
        newRow(backend, "single, four columns take their widths")
            << false << "PR.CODIGO_MATERIAL, PR.CODIGO_UNIDADE_MEDIDA, "
            << QHeaderView::Interactive;
        newRow(backend, "multiple, SEL and three columns take their widths")
            << true << "PR.CODIGO_MATERIAL, " << QHeaderView::Interactive;
        newRow(backend, "multiple, SEL and two columns fill the grid")
            << true << "" << QHeaderView::Stretch;
    }
}

// Checks each column's resize mode and which grid columns are hidden, for statements of different
// widths.
void tst_PesquisaGlobal5Report::columnSizing()
{
    QFETCH(Backend, backend);
    QFETCH(bool, multiple);
    QFETCH(QString, extraColumns);
    QFETCH(QHeaderView::ResizeMode, mode);
    openOn(backend);
    m_dialog->parametrosPesquisa.Sql
        = QStringLiteral("SELECT %1PR.CODIGO_PRODUTO, %2PR.DESCRICAO FROM VELTO_VEN.PRODUTO PR "
                         "ORDER BY PR.DESCRICAO")
              .arg(multiple ? QStringLiteral("0 AS SEL, ") : QString(), extraColumns);
    m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = multiple;
    runDialog([&] {
        QHeaderView *header = grid()->horizontalHeader();
        QCOMPARE(header->sectionResizeMode(1), mode);
        // Even when stretched, the code column is at least 50 pixels wide.
        QVERIFY(header->sectionSize(1) >= 50);
        // Counts the code, the extras and the description. For example, "PR.CODIGO_MATERIAL, " has
        // one comma, giving 3. Grid columns 1 to 3 are shown and 4 to 10 are hidden.
        const int columns = int(extraColumns.count(QLatin1Char(','))) + 2;
        for (int column = 1; column <= 10; ++column)
            QCOMPARE(grid()->isColumnHidden(column), column > columns);
    });
    QVERIFY(m_handled.isEmpty());
}

// Builds the application object the widget tests need and runs every test slot.
QTEST_MAIN(tst_PesquisaGlobal5Report)

#include "tst_PesquisaGlobal5Report.moc"
