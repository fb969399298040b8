/*
 * Runs the yield filter screen against a small plant that openScreen seeds anew for each test row.
 * The plant rows go into a fresh database, and the session company is set through a dialect-built
 * procedure call. The same connection is then attached as "Data_Base" for the form's queries, and
 * a recorder notes every message box. The pick list is owned here and published through
 * F_PesquisaGlobal5, so answerPickList can queue a timer that works it from inside its modal loop.
 * cleanup tears everything down in reverse order, then fails the row if the exception handler
 * collected any error on the way.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/ListPicker.h"
#include "lookup/NumEdit.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/RadioGroup.h"
#include "reports/yield/U_RRendimentoIndustrializados.h"
#include "session/PlantDatabase.h"
#include "support/DefaultLocale.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

// Connection name the form's queries use. openScreen creates it over the plant connection and
// cleanup removes it.
const QString dataBase = QStringLiteral("Data_Base");
// Name of the QSqlDatabase connection that plant::initialize opens on the fresh database. cleanup
// drops it after the form and "Data_Base" are gone.
const QString plantConnection = QStringLiteral("tst-filter-plant");

// Companies 1 and 2 with industrial lines, 3 without any, 123 whose code does not fit two
// digits, 9 not permitted. Line 10 holds the single process 1 and the group 2 of three
// processes whose sequence order differs from their id and name order (one name has a comma);
// line 11 holds two single processes and no group; line 12 is not industrial. Line 20 holds
// three groups, one of them named beyond 100 characters; line 21 a group named as one of them.
const QStringList plantRows{
    "INSERT INTO velto_fis.empresa (codigo_empresa, razao_social) VALUES "
    "(1, 'Frigorifico Um'), (2, 'Frigorifico Dois'), (3, 'Sem Linhas'), (123, 'Grande'), "
    "(9, 'Fechada')",
    "INSERT INTO velto.empresas_permitidas (codigo_empresa) VALUES (1), (2), (3), (123)",
    "INSERT INTO velto_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, "
    "tipo_processo, possui_etapas_producao) VALUES (10, 'Linha Dez', 1, 'I', 1), "
    "(11, 'Linha Onze', 1, 'I', 0), (12, 'Linha Abate', 1, 'A', 0), "
    "(20, 'Linha Vinte', 2, 'I', 1), (21, 'Linha Vinte e Um', 2, 'I', 1)",
    "INSERT INTO velto_pcp.processo (id_processo, descricao) VALUES (1, 'Desossa'), "
    "(2, 'Cozimento'), (3, 'Embalagem'), (4, 'Moagem,Mistura'), (5, 'Defumação'), "
    "(6, 'Cozimento lento em estufa com controle de umidade e temperatura'), "
    "(7, 'Resfriamento rapido em tunel de ar forcado ate quatro graus')",
    "INSERT INTO velto_pcp.linha_producao_processo (id_linha_producao_processo, "
    "id_linha_producao, id_processo, sequencia, agrupar) VALUES "
    "(100, 10, 1, 1, 1), (101, 10, 2, 3, 2), (102, 10, 4, 1, 2), (103, 10, 3, 2, 2), "
    "(110, 11, 1, 1, 5), (111, 11, 3, 1, 6), (120, 12, 5, 1, 3), "
    "(200, 20, 5, 1, 9), (201, 20, 2, 1, 8), (202, 20, 3, 2, 8), (203, 20, 1, 1, 4), "
    "(204, 20, 4, 2, 4), (205, 20, 6, 1, 10), (206, 20, 7, 2, 10), (210, 21, 2, 1, 11), "
    "(211, 21, 3, 2, 11)",
    "INSERT INTO velto_pcp.turno_producao (id_turno_producao, descricao) VALUES "
    "(1, 'Manhã'), (2, 'Tarde')",
    "INSERT INTO velto_mat.material (codigo_material, situacao) VALUES (1, 'A'), (2, 'B')",
    "INSERT INTO velto_ven.produto (sequencial_produto, codigo_produto, descricao, "
    "codigo_unidade_medida, codigo_material) VALUES (1, 501, 'Presunto', 'KG', 1), "
    "(2, 502, 'Bloqueado', 'KG', 2), (3, 503, 'Apresuntado', 'KG', 1)",
};

// A data row "<name>:<backend>" whose first column is the backend.
QTestData &backendRow(const char *name, Backend backend)
{
    // The tag is the row name, a colon, then the backend's name, so one row name can be used once
    // per backend, as in "no lines:" followed by that name. The reference is returned so the
    // caller can stream the remaining columns after the backend.
    const QByteArray tag = QByteArray(name) + ':' + testsupport::backendName(backend).toLatin1();
    return QTest::newRow(tag.constData()) << backend;
}

// Collects the display texts in index order. An empty picker gives an empty list, which several
// data rows expect.
QStringList itemTexts(const QComboBox *picker)
{
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts << picker->itemText(i);
    return texts;
}

// Counts the times a window is shown, so a test can tell that a pick list never opened.
class ShowCounter : public QObject
{
public:
    // Filters the watched widget's events from the moment it is built. The counter lives on the
    // test's stack, so it watches for the rest of that test only.
    explicit ShowCounter(QWidget *watched) { watched->installEventFilter(this); }
    int shown = 0;

protected:
    // Only Show events are counted. Returning false lets the watched window handle every event,
    // this one included, as it would without the filter.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

} // namespace

// The PCP050 filter screen driven with keys and clicks on a small plant: defaults on show, the
// company → line → process cascade, the mode switch, the pick lists, the code checks and the
// checks before a run.
class tst_FilterScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase and cleanupTestCase run once around the whole run. cleanup runs after every
    // test function and every data row. No init exists, so each test builds its own screen through
    // openScreen.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void defaultsOnShow_data();
    void defaultsOnShow();
    void componentNames();
    void companyCascade_data();
    void companyCascade();
    void lineCascade_data();
    void lineCascade();
    void modeSwitch_data();
    void modeSwitch();
    void notPermittedCompany_data();
    void notPermittedCompany();
    void sessionCompany_data();
    void sessionCompany();
    void groupChoice();
    void zeroCodeNotLookedUp();
    void validFilterReachesTheRun();
    void productPickList();
    void productSearch_data();
    void productSearch();
    void pickListCancelled_data();
    void pickListCancelled();
    void shiftPickList_data();
    void shiftPickList();
    void productF3InGroupedMode();
    void codeChecks_data();
    void codeChecks();
    void runChecks_data();
    void runChecks();
    void runGoesOnAfterFieldCheck();
    void clickGuard();
    void enterNavigation();

private:
    void openScreen(Backend backend, int sessionCompany = 1);
    void choose(ListPicker *picker, const QString &text);
    // Answers the pick list that the next action opens: `answer` gets its grid and ends it.
    void answerPickList(const std::function<void(QTableView *)> &answer);
    // Selects the first cell whose text matches exactly, then presses the pick list's OK button.
    void pickRow(QTableView *grid, const QString &text);
    // Shared by the code checks and the pick list tests, which rely on the check that runs when
    // the field is left.
    void typeCode(TNumEdit *field, const QString &code);

    // Owns the database for the current row. It is reset last in cleanup, after every connection
    // to it is gone.
    std::unique_ptr<testsupport::FreshDatabase> m_fresh;
    // Handle to the plant connection, used to seed rows and, in zeroCodeNotLookedUp, to drop a
    // table under the form.
    QSqlDatabase m_plant;
    // Owned here but reached by the form through the global F_PesquisaGlobal5, which openScreen
    // points at it.
    std::unique_ptr<TF_PesquisaGlobal5> m_pickList;
    std::unique_ptr<TF_RRendimentoIndustrializados> m_form;
    // Created before the form, so any message raised while the form is built or shown is counted.
    std::unique_ptr<ui::DialogRecorder> m_dialogs;
    // Filled by the exception handler set in initTestCase. It must be empty when cleanup checks
    // it.
    QStringList m_errors;
    // Number of times the queued answer found the pick list open. 0 means the last action opened
    // no list.
    int m_answered = 0;
    // Optional so it can be built in initTestCase and destroyed in cleanupTestCase rather than
    // with the test object.
    std::optional<testsupport::DefaultLocale> m_locale;
};

void tst_FilterScreen::initTestCase()
{
    // Holds a DefaultLocale made from the C locale for the whole run.
    m_locale.emplace(QLocale::c());
    // Exceptions reported to the ui layer are collected as text instead of being shown, so no test
    // stops on a modal box. Any collected error fails the row in cleanup.
    ui::setExceptionHandler([this](QObject *, const std::exception &error) {
        m_errors.append(ui::exceptionText(error));
    });
}

void tst_FilterScreen::cleanupTestCase()
{
    // The handler captures this, so it is reset before the test object goes away.
    ui::resetExceptionHandler();
    m_locale.reset();
}

void tst_FilterScreen::cleanup()
{
    // The form goes first, while its connection and the pick list it uses still exist. Then the
    // pick list, the recorder and the "Data_Base" connection follow.
    m_form.reset();
    m_pickList.reset();
    m_dialogs.reset();
    db::Connection::remove(dataBase);
    // The handle is emptied before dropConnection, so no copy of the plant connection is still
    // held here when it is dropped.
    m_plant = QSqlDatabase();
    testsupport::dropConnection(plantConnection);
    m_fresh.reset();
    // Checked after teardown, so errors raised while the form is destroyed fail the row too.
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
    m_errors.clear();
}

void tst_FilterScreen::openScreen(Backend backend, int sessionCompany)
{
    // A new database per call, so no row sees rows or a dropped table left by another.
    m_fresh = std::make_unique<testsupport::FreshDatabase>(backend);
    m_plant = plant::initialize(m_fresh->location(), plantConnection);
    // One query runs every statement. The first one that fails ends openScreen with the driver's
    // error text, which is why every caller tests currentTestFailed afterwards.
    QSqlQuery insert(m_plant);
    for (const QString &statement : plantRows)
        QVERIFY2(insert.exec(statement), qPrintable(insert.lastError().text()));
    QSqlQuery company(m_plant);
    // The dialect writes the call in the form each backend accepts. The session company is bound
    // as a double.
    QVERIFY(company.prepare(
        db::Dialect::of(m_plant).procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                               {QStringLiteral(":empresa")})));
    company.bindValue(QStringLiteral(":empresa"), double(sessionCompany));
    QVERIFY2(company.exec(), qPrintable(company.lastError().text()));
    // The form's "Data_Base" queries share this connection, so they see the seeded rows and the
    // session company just set.
    db::Connection::create(dataBase).attach(m_plant);

    m_dialogs = std::make_unique<ui::DialogRecorder>();
    m_pickList = std::make_unique<TF_PesquisaGlobal5>();
    // Set before the form is built. The tests expect the form's F3 key and buttons to open this
    // instance, the one answerPickList watches.
    F_PesquisaGlobal5 = m_pickList.get();
    m_form = std::make_unique<TF_RRendimentoIndustrializados>();
    m_form->show();
    // Keys and focus changes are only delivered as the tests expect once the form is the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// Chooses an entry as the user does: the picker gets the focus and the arrow keys move it.
void tst_FilterScreen::choose(ListPicker *picker, const QString &text)
{
    // Fails at once if the entry is not in the list, instead of pressing keys for nothing.
    const int wanted = picker->findText(text);
    QVERIFY2(wanted >= 0, qPrintable(text));
    picker->setFocus(Qt::TabFocusReason);
    // One arrow key per step, towards the wanted index. For example, from index 0 to 2 it takes
    // two Down presses. The guard stops after 20 presses on a picker that ignores keys, such as a
    // read-only one, and the compare below then reports it.
    for (int guard = 0; picker->currentIndex() != wanted && guard < 20; ++guard) {
        QTest::keyClick(picker, picker->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    }
    QCOMPARE(picker->currentText(), text);
}

void tst_FilterScreen::answerPickList(const std::function<void(QTableView *)> &answer)
{
    // Reset here, so a test reads 1 only if this answer found the list open.
    m_answered = 0;
    // Queued with a zero delay, the answer runs at the next event processing, which is the modal
    // loop the next action opens. Its context is the pick list, so it is dropped if the list is
    // destroyed first.
    QTimer::singleShot(0, m_pickList.get(), [this, answer] {
        // The action opened no list, so nothing is counted.
        if (!m_pickList->isVisible())
            return;
        ++m_answered;
        answer(m_pickList->findChild<QTableView *>(QStringLiteral("DBGrid1")));
        // If the answer left the list open, rejecting it ends the modal loop, so the action that
        // opened it returns.
        if (m_pickList->isVisible())
            m_pickList->reject();
    });
}

void tst_FilterScreen::pickRow(QTableView *grid, const QString &text)
{
    QAbstractItemModel *model = grid->model();
    // Scans row by row and column by column, so the first exact match wins. For example,
    // "Presunto" is found in column 1 of the product grid.
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() == text) {
                grid->setCurrentIndex(model->index(row, column));
                QTest::mouseClick(m_pickList->findChild<QToolButton *>(QStringLiteral("B_OK")),
                                  Qt::LeftButton);
                return;
            }
        }
    }
    // Reached only when no cell matches. The list is then still open, and answerPickList rejects
    // it.
    QFAIL(qPrintable(QStringLiteral("no row ") + text));
}

// Types a code into an empty field and leaves it with Tab, as the user does.
void tst_FilterScreen::typeCode(TNumEdit *field, const QString &code)
{
    field->setFocus(Qt::TabFocusReason);
    QVERIFY(field->hasFocus());
    // Selecting all and deleting empties whatever the field held before the code is typed.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, code);
    // Tab leaves the field, which runs its check. The compare below proves focus really moved,
    // since a check that kept the focus would fail there.
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY(!field->hasFocus());
}

void tst_FilterScreen::defaultsOnShow_data()
{
    // One row per backend from the support helpers, so each test runs on every backend they list.
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_FilterScreen::defaultsOnShow()
{
    QFETCH(Backend, backend);
    openScreen(backend);
    // A failed QVERIFY only returns from openScreen, so the test must stop itself here.
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    QCOMPARE(f.windowTitle(), QStringLiteral("PCP050 - Rendimento Industrializados"));
    QCOMPARE(f.size(), QSize(642, 362));
    // Codes 1 to 3 are padded to two digits with a leading space, and code 123 is shown as "###".
    // Company 9 is not listed because it is not among the permitted companies.
    QCOMPARE(itemTexts(f.cmbEmpresa), (QStringList{" 01 - Frigorifico Um", " 02 - Frigorifico Dois",
                                                   " 03 - Sem Linhas", "### - Grande"}));
    QCOMPARE(f.cmbEmpresa->currentText(), QStringLiteral(" 01 - Frigorifico Um"));
    QCOMPARE(f.cmbEmpresa->key().toInt(), 1);
    QCOMPARE(itemTexts(f.cmbLinhaProducao),
             (QStringList{"<Todas>", "10 - Linha Dez", "11 - Linha Onze"}));
    QCOMPARE(f.cmbLinhaProducao->currentText(), QStringLiteral("<Todas>"));
    QCOMPARE(f.cmbLinhaProducao->key().toInt(), 0);
    // A process single on two lines is listed once per line.
    QCOMPARE(itemTexts(f.cmbProcessoUnico),
             (QStringList{"1 - Desossa", "1 - Desossa", "3 - Embalagem"}));
    QCOMPARE(f.cmbProcessoUnico->key().toInt(), 1);
    // Single mode at show time: only the single query is open, and the grouped picker is empty and
    // read-only.
    QCOMPARE(f.cmbProcessoAgrupado->count(), 0);
    QVERIFY(f.Q_ProcessoUnico->isOpen());
    QVERIFY(!f.Q_ProcessoAgrupado->isOpen());
    QVERIFY(!f.cmbProcessoUnico->isReadOnly());
    QVERIFY(f.cmbProcessoAgrupado->isReadOnly());
    QCOMPARE(f.rgProcessoFabricacao->itemIndex(), 0);
    QCOMPARE(f.rgTipoPeriodo->itemIndex(), 0);
    QCOMPARE(f.rdgOpcoesImpressao->itemIndex(), 0);
    QVERIFY(!f.chkGrafico->isChecked());
    QCOMPARE(f.nedtTurnoProducao->value(), 0.0);
    QCOMPARE(f.edtProduto->value(), 0.0);
    QCOMPARE(f.txtTurnoProducao->text(), QStringLiteral("<Todos>"));
    QCOMPARE(f.txtProduto->text(), QStringLiteral("<Todas>"));
    QVERIFY(f.btnProduto->isEnabled());
    QVERIFY(!f.edtProduto->isReadOnly());
    // Both days are the server's day, without the time of day.
    QVERIFY(f.edtInicial->value().isValid());
    QCOMPARE(f.edtInicial->value(), f.edtFinal->value());
    // Compared with the local date within one day rather than for equality.
    QVERIFY(qAbs(f.edtInicial->value().daysTo(QDate::currentDate())) <= 1);
    QCOMPARE(m_dialogs->count(), 0);
}

void tst_FilterScreen::componentNames()
{
    openScreen(Backend::Sqlite);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_form->objectName(), QStringLiteral("F_RRendimentoIndustrializados"));
    // Looked up by object name, so renaming any of these widgets fails this test.
    const QStringList widgets{"cmbEmpresa",
                              "cmbLinhaProducao",
                              "nedtTurnoProducao",
                              "btnTurnoProducao",
                              "txtTurnoProducao",
                              "rgProcessoFabricacao",
                              "cmbProcessoUnico",
                              "cmbProcessoAgrupado",
                              "edtInicial",
                              "edtFinal",
                              "rgTipoPeriodo",
                              "edtProduto",
                              "btnProduto",
                              "txtProduto",
                              "rdgOpcoesImpressao",
                              "chkGrafico",
                              "B_Visualiza",
                              "B_Imprime",
                              "B_Sair"};
    for (const QString &name : widgets)
        QVERIFY2(m_form->findChild<QWidget *>(name), qPrintable(name));
    // The queries must be db::Query children found by object name, not just members.
    for (const char *name : {"Q_Empresa", "Q_Linha", "Q_ProcessoUnico", "Q_ProcessoAgrupado"})
        QVERIFY2(m_form->findChild<db::Query *>(QLatin1StringView(name)), name);
    QCOMPARE(m_form->rgProcessoFabricacao->item(0)->text(), QStringLiteral("Único"));
    QCOMPARE(m_form->rgProcessoFabricacao->item(1)->text(), QStringLiteral("Agrupado"));
    QCOMPARE(m_form->rgTipoPeriodo->item(1)->text(), QStringLiteral("Encerramento"));
    QCOMPARE(m_form->rdgOpcoesImpressao->item(1)->text(), QStringLiteral("Por Ordem Produção"));
    QCOMPARE(m_form->chkGrafico->text(), QStringLiteral("Gráfico"));
}

void tst_FilterScreen::companyCascade_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("singles");
    QTest::addColumn<QStringList>("groups");

    // Every row runs once per backend, with tags made by backendRow.
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        backendRow("two", backend)
            << QStringLiteral(" 02 - Frigorifico Dois")
            << QStringList{"<Todas>", "20 - Linha Vinte", "21 - Linha Vinte e Um"}
            << QStringList{"5 - Defumação"}
            << QStringList{"Desossa / Moagem / Mistura", "Cozimento / Embalagem",
                           "Cozimento lento em estufa com controle de umidade e temperatura / "
                           "Resfriamento rapido em tunel de ar",
                           "Cozimento / Embalagem"};
        // A company without industrial lines offers "<Todas>" alone.
        backendRow("no lines", backend)
            << QStringLiteral(" 03 - Sem Linhas") << QStringList{"<Todas>"} << QStringList{}
            << QStringList{"(none)"};
        // Company 123 has no lines, so like company 3 it offers "<Todas>" alone and no processes.
        backendRow("three digits", backend)
            << QStringLiteral("### - Grande") << QStringList{"<Todas>"} << QStringList{}
            << QStringList{"(none)"};
    }
}

void tst_FilterScreen::companyCascade()
{
    QFETCH(Backend, backend);
    QFETCH(QString, company);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, singles);
    QFETCH(QStringList, groups);
    openScreen(backend);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    choose(f.cmbLinhaProducao, QStringLiteral("10 - Linha Dez"));
    QCOMPARE(itemTexts(f.cmbProcessoUnico), QStringList{"1 - Desossa"});

    choose(f.cmbEmpresa, company);
    QCOMPARE(itemTexts(f.cmbLinhaProducao), lines);
    QCOMPARE(f.cmbLinhaProducao->currentText(), QStringLiteral("<Todas>"));
    QCOMPARE(f.cmbLinhaProducao->key().toInt(), 0);
    QCOMPARE(itemTexts(f.cmbProcessoUnico), singles);
    // value(0) gives an empty string when no single exists, which is what an empty picker shows.
    QCOMPARE(f.cmbProcessoUnico->currentText(), singles.value(0));
    if (singles.isEmpty())
        QCOMPARE(f.cmbProcessoUnico->key().toInt(), 0);

    // The grouped list of the same company, after a switch of mode.
    QTest::mouseClick(f.rgProcessoFabricacao->item(1), Qt::LeftButton);
    QCOMPARE(f.rgProcessoFabricacao->itemIndex(), 1);
    const QStringList shownGroups = itemTexts(f.cmbProcessoAgrupado);
    // An empty grouped list is compared as "(none)", the placeholder the data rows use.
    QCOMPARE(shownGroups.isEmpty() ? QStringList{"(none)"} : shownGroups, groups);
    // In grouped mode the single picker is emptied.
    QCOMPARE(f.cmbProcessoUnico->count(), 0);

    // Back to the first company while grouped: its lines, and its groups at once.
    choose(f.cmbEmpresa, QStringLiteral(" 01 - Frigorifico Um"));
    QCOMPARE(itemTexts(f.cmbLinhaProducao),
             (QStringList{"<Todas>", "10 - Linha Dez", "11 - Linha Onze"}));
    QCOMPARE(itemTexts(f.cmbProcessoAgrupado),
             QStringList{"Moagem / Mistura / Embalagem / Cozimento"});
    // In every case shown, the key is the highest id_linha_producao_processo among the group's
    // rows. For group 2, that is 103 of rows 101 to 103.
    QCOMPARE(f.cmbProcessoAgrupado->key().toInt(), 103);
    // The run's filter carries the group's agrupar value as text, here "2".
    QCOMPARE(f.filtro().groupKey, QStringLiteral("2"));
    QCOMPARE(m_dialogs->count(), 0);
}

void tst_FilterScreen::lineCascade_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("key");

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        backendRow("single, line 11", backend) << 0 << QStringLiteral("11 - Linha Onze")
                                               << QStringList{"1 - Desossa", "3 - Embalagem"} << 1;
        backendRow("single, line 10", backend)
            << 0 << QStringLiteral("10 - Linha Dez") << QStringList{"1 - Desossa"} << 1;
        backendRow("grouped, line 10", backend)
            << 1 << QStringLiteral("10 - Linha Dez")
            << QStringList{"Moagem / Mistura / Embalagem / Cozimento"} << 103;
        backendRow("grouped, line 11", backend)
            << 1 << QStringLiteral("11 - Linha Onze") << QStringList{} << 0;
    }
}

void tst_FilterScreen::lineCascade()
{
    QFETCH(Backend, backend);
    QFETCH(int, mode);
    QFETCH(QString, line);
    QFETCH(QStringList, entries);
    QFETCH(int, key);
    openScreen(backend);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    if (mode == 1)
        QTest::mouseClick(f.rgProcessoFabricacao->item(1), Qt::LeftButton);
    // The picker the mode shows, and the one it must leave empty and closed.
    ListPicker *picker = mode == 1 ? f.cmbProcessoAgrupado : f.cmbProcessoUnico;
    ListPicker *other = mode == 1 ? f.cmbProcessoUnico : f.cmbProcessoAgrupado;

    choose(f.cmbLinhaProducao, line);
    QCOMPARE(itemTexts(picker), entries);
    QCOMPARE(picker->currentText(), entries.value(0));
    QCOMPARE(picker->key().toInt(), key);
    QCOMPARE(other->count(), 0);
    // The other mode's query is closed as well as its picker being empty.
    QVERIFY(!other->list()->isOpen());

    // And back to every line.
    choose(f.cmbLinhaProducao, QStringLiteral("<Todas>"));
    // Back on "<Todas>" only a non-empty list is required, not its exact entries.
    QCOMPARE(itemTexts(picker).isEmpty(), false);
    QCOMPARE(m_dialogs->count(), 0);
}

void tst_FilterScreen::modeSwitch_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_FilterScreen::modeSwitch()
{
    QFETCH(Backend, backend);
    openScreen(backend);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    // Editable fields are expected in the Base color and read-only ones in the Button color. The
    // check below makes sure the two differ in this style, so the compares mean something.
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    QVERIFY(window != buttonFace);
    // A product is chosen first, so the switch to grouped must be seen to clear it.
    typeCode(f.edtProduto, QStringLiteral("501"));
    QCOMPARE(f.txtProduto->text(), QStringLiteral("Presunto"));

    QTest::mouseClick(f.rgProcessoFabricacao->item(1), Qt::LeftButton);
    QVERIFY(f.cmbProcessoUnico->isReadOnly());
    QCOMPARE(f.cmbProcessoUnico->palette().color(QPalette::Base), buttonFace);
    QVERIFY(!f.Q_ProcessoUnico->isOpen());
    // Leaving single mode closes the single query and blanks its picker.
    QCOMPARE(f.cmbProcessoUnico->currentText(), QString());
    QVERIFY(!f.cmbProcessoAgrupado->isReadOnly());
    QCOMPARE(f.cmbProcessoAgrupado->palette().color(QPalette::Base), window);
    QVERIFY(f.Q_ProcessoAgrupado->isOpen());
    QCOMPARE(f.cmbProcessoAgrupado->currentText(),
             QStringLiteral("Moagem / Mistura / Embalagem / Cozimento"));
    QVERIFY(f.edtProduto->isReadOnly());
    QCOMPARE(f.edtProduto->palette().color(QPalette::Base), buttonFace);
    QCOMPARE(f.edtProduto->value(), 0.0);
    // Products cannot be picked in grouped mode: the field is read-only, it is reset to 0 and its
    // button is disabled.
    QVERIFY(!f.btnProduto->isEnabled());
    QCOMPARE(f.txtProduto->text(), QString());
    QVERIFY(f.modo() == yield::YieldMode::Grouped);

    QTest::mouseClick(f.rgProcessoFabricacao->item(0), Qt::LeftButton);
    QVERIFY(!f.cmbProcessoUnico->isReadOnly());
    QCOMPARE(f.cmbProcessoUnico->palette().color(QPalette::Base), window);
    QVERIFY(f.Q_ProcessoUnico->isOpen());
    // Switching back reopens the single query on its first entry.
    QCOMPARE(f.cmbProcessoUnico->currentText(), QStringLiteral("1 - Desossa"));
    QVERIFY(f.cmbProcessoAgrupado->isReadOnly());
    QCOMPARE(f.cmbProcessoAgrupado->palette().color(QPalette::Base), buttonFace);
    QVERIFY(!f.Q_ProcessoAgrupado->isOpen());
    QCOMPARE(f.cmbProcessoAgrupado->currentText(), QString());
    QVERIFY(!f.edtProduto->isReadOnly());
    QCOMPARE(f.edtProduto->palette().color(QPalette::Base), window);
    QVERIFY(f.btnProduto->isEnabled());
    QCOMPARE(f.txtProduto->text(), QStringLiteral("<Todos>"));
    QVERIFY(f.modo() == yield::YieldMode::Single);

    // A read-only picker refuses the user's keys.
    f.cmbProcessoAgrupado->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.cmbProcessoAgrupado, Qt::Key_Down);
    QCOMPARE(f.cmbProcessoAgrupado->currentText(), QString());
    QCOMPARE(m_dialogs->count(), 0);
}

void tst_FilterScreen::notPermittedCompany_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_FilterScreen::sessionCompany_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// The session's company, when permitted, is chosen on show with its own lines.
void tst_FilterScreen::sessionCompany()
{
    QFETCH(Backend, backend);
    // Company 2 is permitted, so the screen opens on it instead of the default 1.
    openScreen(backend, 2);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    QCOMPARE(f.cmbEmpresa->currentText(), QStringLiteral(" 02 - Frigorifico Dois"));
    // The company query's current row follows the chosen company.
    QCOMPARE(f.Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);
    QCOMPARE(itemTexts(f.cmbLinhaProducao),
             (QStringList{"<Todas>", "20 - Linha Vinte", "21 - Linha Vinte e Um"}));
    QCOMPARE(itemTexts(f.cmbProcessoUnico), QStringList{"5 - Defumação"});
    // The filter carries the company code as a double.
    QCOMPARE(f.filtro().company, 2.0);
}

// The run reads the group of the list's current row, which follows the user's choice.
void tst_FilterScreen::groupChoice()
{
    openScreen(Backend::Sqlite, 2);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    // Company 2 in grouped mode starts on group 4, keyed by row 204.
    QTest::mouseClick(f.rgProcessoFabricacao->item(1), Qt::LeftButton);
    QCOMPARE(f.cmbProcessoAgrupado->key().toInt(), 204);
    QCOMPARE(f.filtro().groupKey, QStringLiteral("4"));
    choose(f.cmbProcessoAgrupado, QStringLiteral("Cozimento / Embalagem"));
    QCOMPARE(f.cmbProcessoAgrupado->key().toInt(), 202);
    QCOMPARE(f.filtro().groupKey, QStringLiteral("8"));
    // The same name on another line is an entry of its own.
    f.cmbProcessoAgrupado->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.cmbProcessoAgrupado, Qt::Key_End);
    QCOMPARE(f.cmbProcessoAgrupado->currentText(), QStringLiteral("Cozimento / Embalagem"));
    QCOMPARE(f.cmbProcessoAgrupado->key().toInt(), 211);
    QCOMPARE(f.filtro().groupKey, QStringLiteral("11"));
    choose(f.cmbLinhaProducao, QStringLiteral("21 - Linha Vinte e Um"));
    QCOMPARE(itemTexts(f.cmbProcessoAgrupado), QStringList{"Cozimento / Embalagem"});
    QCOMPARE(f.filtro().groupKey, QStringLiteral("11"));
    QCOMPARE(f.Q_ProcessoAgrupado->fieldByName(QStringLiteral("DESCRICAO")).asString(),
             QStringLiteral("Cozimento / Embalagem"));
    QVERIFY(f.modo() == yield::YieldMode::Grouped);
}

// Code 0 means all and is never looked up: the shift table may even be gone.
void tst_FilterScreen::zeroCodeNotLookedUp()
{
    openScreen(Backend::Sqlite);
    if (QTest::currentTestFailed())
        return;
    // With the table gone, any lookup of a shift code would fail and be collected in m_errors.
    QSqlQuery drop(m_plant);
    QVERIFY2(drop.exec(QStringLiteral("DROP TABLE velto_pcp.turno_producao")),
             qPrintable(drop.lastError().text()));
    // Stale text proves the caption is rewritten for code 0 and not just left alone.
    m_form->txtTurnoProducao->setText(QStringLiteral("stale"));
    typeCode(m_form->nedtTurnoProducao, QStringLiteral("0"));
    QCOMPARE(m_form->txtTurnoProducao->text(), QStringLiteral("<Todos>"));
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_dialogs->count(), 0);
}

// A filter that passes every check reaches the run, which queries and finds no data here.
void tst_FilterScreen::validFilterReachesTheRun()
{
    openScreen(Backend::Sqlite);
    if (QTest::currentTestFailed())
        return;
    // The default filter passes every check. The one message expected is the run's report that no
    // data was found.
    QTest::mouseClick(m_form->B_Visualiza, Qt::LeftButton);
    QCOMPARE(m_dialogs->texts(),
             QStringList{"Atenção! Não há dados para os parametros informados. "});
}

void tst_FilterScreen::notPermittedCompany()
{
    QFETCH(Backend, backend);
    // Company 9 exists but is not in empresas_permitidas.
    openScreen(backend, 9);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    // Nothing is shown in the company picker, yet its key and the filter still hold 9.
    QCOMPARE(f.cmbEmpresa->currentText(), QString());
    QCOMPARE(f.cmbEmpresa->key().toInt(), 9);
    // Even so, the lines and singles listed are company 1's.
    QCOMPARE(itemTexts(f.cmbLinhaProducao),
             (QStringList{"<Todas>", "10 - Linha Dez", "11 - Linha Onze"}));
    QCOMPARE(itemTexts(f.cmbProcessoUnico),
             (QStringList{"1 - Desossa", "1 - Desossa", "3 - Embalagem"}));
    QCOMPARE(f.filtro().company, 9.0);
}

void tst_FilterScreen::productPickList()
{
    openScreen(Backend::Sqlite);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    QStringList listed;
    // Column 1 of the product grid holds the description.
    answerPickList([&](QTableView *grid) {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            listed << grid->model()->index(row, 1).data().toString();
        pickRow(grid, QStringLiteral("Presunto"));
    });
    f.edtProduto->setFocus(Qt::TabFocusReason);
    // F3 on the product field opens the list, and m_answered below proves it opened once.
    QTest::keyClick(f.edtProduto, Qt::Key_F3);
    QCOMPARE(m_answered, 1);
    // Blocked materials are not offered; the list is ordered by description.
    QCOMPARE(listed, (QStringList{"Apresuntado", "Presunto"}));
    QCOMPARE(f.edtProduto->value(), 501.0);
    QCOMPARE(f.txtProduto->text(), QStringLiteral("Presunto"));

    // The button does the same.
    answerPickList([&](QTableView *grid) { pickRow(grid, QStringLiteral("Apresuntado")); });
    QTest::mouseClick(f.btnProduto, Qt::LeftButton);
    QCOMPARE(m_answered, 1);
    QCOMPARE(f.edtProduto->value(), 503.0);
    QCOMPARE(f.txtProduto->text(), QStringLiteral("Apresuntado"));
    // After a pick, focus returns to the code field.
    QCOMPARE(f.focusWidget(), f.edtProduto);
    QCOMPARE(m_dialogs->count(), 0);
}

void tst_FilterScreen::productSearch_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// The pick list searches the description for what was typed; one match closes it at once.
void tst_FilterScreen::productSearch()
{
    QFETCH(Backend, backend);
    openScreen(backend);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    answerPickList([&](QTableView *) {
        auto *search = m_pickList->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
        QVERIFY(search);
        search->setFocus(Qt::OtherFocusReason);
        search->selectAll();
        // Lowercase "presunto" matches "Presunto" only. "Apresuntado" does not contain it, so one
        // match is left and Return closes the list at once.
        QTest::keyClicks(search, QStringLiteral("presunto"));
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(!m_pickList->isVisible());
    });
    f.edtProduto->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.edtProduto, Qt::Key_F3);
    QCOMPARE(m_answered, 1);
    QCOMPARE(f.edtProduto->value(), 501.0);
    QCOMPARE(f.txtProduto->text(), QStringLiteral("Presunto"));
    QCOMPARE(m_dialogs->count(), 0);
}

void tst_FilterScreen::pickListCancelled_data()
{
    QTest::addColumn<bool>("shift");
    QTest::newRow("product") << false;
    QTest::newRow("shift") << true;
}

void tst_FilterScreen::pickListCancelled()
{
    QFETCH(bool, shift);
    openScreen(Backend::Sqlite);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    TNumEdit *field = shift ? f.nedtTurnoProducao : f.edtProduto;
    QLabel *caption = shift ? f.txtTurnoProducao : f.txtProduto;
    // A valid code first, so the cancel below has a value and a caption to keep.
    typeCode(field, shift ? QStringLiteral("2") : QStringLiteral("501"));
    const QString before = caption->text();
    QCOMPARE(before, shift ? QStringLiteral("Tarde") : QStringLiteral("Presunto"));

    answerPickList([&](QTableView *) {
        // Cancel must leave both the code and its caption as they were.
        QTest::mouseClick(m_pickList->findChild<QToolButton *>(QStringLiteral("B_Cancela")),
                          Qt::LeftButton);
    });
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_F3);
    QCOMPARE(m_answered, 1);
    QCOMPARE(field->value(), shift ? 2.0 : 501.0);
    QCOMPARE(caption->text(), before);
    QCOMPARE(m_dialogs->count(), 0);
}

void tst_FilterScreen::shiftPickList_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("row");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("caption");

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        backendRow("Tarde", backend) << QStringLiteral("Tarde") << 2.0 << QStringLiteral("Tarde");
        backendRow("all", backend) << QStringLiteral("<Todas>") << 0.0 << QStringLiteral("<Todos>");
    }
}

void tst_FilterScreen::shiftPickList()
{
    QFETCH(Backend, backend);
    QFETCH(QString, row);
    QFETCH(double, value);
    QFETCH(QString, caption);
    openScreen(backend);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    // Shift 1 first, so picking from the list must replace an existing value.
    typeCode(f.nedtTurnoProducao, QStringLiteral("1"));
    QCOMPARE(f.txtTurnoProducao->text(), QStringLiteral("Manhã"));

    QStringList titles;
    QStringList listed;
    answerPickList([&](QTableView *grid) {
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            titles << grid->model()->headerData(column, Qt::Horizontal).toString();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            listed << grid->model()->index(r, 1).data().toString();
        pickRow(grid, row);
    });
    QTest::mouseClick(f.btnTurnoProducao, Qt::LeftButton);
    QCOMPARE(m_answered, 1);
    // The grid's header titles are part of what the user sees, and are checked too.
    QCOMPARE(titles, (QStringList{"Código", "Descrição"}));
    QCOMPARE(listed, (QStringList{"<Todas>", "Manhã", "Tarde"}));
    QCOMPARE(f.nedtTurnoProducao->value(), value);
    QCOMPARE(f.txtTurnoProducao->text(), caption);
    QCOMPARE(f.focusWidget(), f.nedtTurnoProducao);
    QCOMPARE(m_dialogs->count(), 0);
}

void tst_FilterScreen::productF3InGroupedMode()
{
    openScreen(Backend::Sqlite);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    // Counts every time the pick list is shown during this test. In grouped mode F3 must open
    // nothing at all.
    ShowCounter counter(m_pickList.get());
    QTest::mouseClick(f.rgProcessoFabricacao->item(1), Qt::LeftButton);
    f.edtProduto->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.edtProduto, Qt::Key_F3);
    QCOMPARE(counter.shown, 0);
    QCOMPARE(f.edtProduto->value(), 0.0);
    QCOMPARE(f.txtProduto->text(), QString());
}

void tst_FilterScreen::codeChecks_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("warning");

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        backendRow("product known", backend) << false << QStringLiteral("503")
                                             << QStringLiteral("Apresuntado") << 503.0 << QString();
        // Product 502 is blocked, so it is treated like an unknown code: warned about and reset to
        // 0.
        backendRow("product blocked", backend)
            << false << QStringLiteral("502") << QStringLiteral("<Todos>") << 0.0
            << QStringLiteral("Produto não cadastrado no Sistema!");
        backendRow("product unknown", backend)
            << false << QStringLiteral("999") << QStringLiteral("<Todos>") << 0.0
            << QStringLiteral("Produto não cadastrado no Sistema!");
        backendRow("product zero", backend)
            << false << QStringLiteral("0") << QStringLiteral("<Todos>") << 0.0 << QString();
        backendRow("shift known", backend)
            << true << QStringLiteral("2") << QStringLiteral("Tarde") << 2.0 << QString();
        // A negative shift code is rejected like an unknown one.
        backendRow("shift negative", backend)
            << true << QStringLiteral("-1") << QStringLiteral("<Todos>") << 0.0
            << QStringLiteral("Turno Produção não cadastrado no Sistema!");
        backendRow("shift unknown", backend)
            << true << QStringLiteral("7") << QStringLiteral("<Todos>") << 0.0
            << QStringLiteral("Turno Produção não cadastrado no Sistema!");
    }
}

void tst_FilterScreen::codeChecks()
{
    QFETCH(Backend, backend);
    QFETCH(bool, shift);
    QFETCH(QString, code);
    QFETCH(QString, caption);
    QFETCH(double, value);
    QFETCH(QString, warning);
    openScreen(backend);
    if (QTest::currentTestFailed())
        return;
    TNumEdit *field = shift ? m_form->nedtTurnoProducao : m_form->edtProduto;
    QLabel *label = shift ? m_form->txtTurnoProducao : m_form->txtProduto;
    // Stale text proves that every case rewrites the caption.
    label->setText(QStringLiteral("stale"));
    typeCode(field, code);
    QCOMPARE(label->text(), caption);
    QCOMPARE(field->value(), value);
    // No warning expected means no message at all.
    QCOMPARE(m_dialogs->texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
    if (!warning.isEmpty())
        QCOMPARE(m_dialogs->last().type, ui::MessageType::Warning);
}

void tst_FilterScreen::runChecks_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("warning");

    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        backendRow("no first day", backend)
            << QStringLiteral("clear-first")
            << QStringLiteral("Atenção! É necessário informar a Data Inicial.");
        backendRow("first day zero", backend)
            << QStringLiteral("zero-first")
            << QStringLiteral("Atenção! É necessário informar a Data Inicial.");
        backendRow("no last day", backend)
            << QStringLiteral("clear-last")
            << QStringLiteral("Atenção! É necessário informar a Data Final.");
        backendRow("last before first", backend)
            << QStringLiteral("reversed")
            << QStringLiteral("Atenção! A Data Inicial não pode ser maior que a Final.");
        backendRow("line without groups", backend)
            << QStringLiteral("grouped-line-11")
            << QStringLiteral("Atenção!  A Linha de Produção (11 - Linha Onze) não possui "
                              "processos agrupados. Por favor verifique.");
        backendRow("company without lines", backend)
            << QStringLiteral("company-3")
            << QStringLiteral("Atenção!  A Linha de Produção (<Todas>) não possui processo "
                              "único. Por favor verifique.");
    }
}

void tst_FilterScreen::runChecks()
{
    QFETCH(Backend, backend);
    QFETCH(QString, setup);
    QFETCH(QString, warning);
    openScreen(backend);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    // Each setup breaks exactly one check, so the single expected warning names it.
    if (setup == QLatin1StringView("clear-first")) {
        f.edtInicial->clear();
    } else if (setup == QLatin1StringView("zero-first")) {
        // The day-zero value counts as no first day, just like an empty field.
        f.edtInicial->setValue(ui::DateEdit::dayZero());
    } else if (setup == QLatin1StringView("clear-last")) {
        f.edtFinal->clear();
    } else if (setup == QLatin1StringView("reversed")) {
        // The first day, 2 March, comes after the last, 1 March, so the order check fails.
        f.edtInicial->setValue(QDate(2024, 3, 2));
        f.edtFinal->setValue(QDate(2024, 3, 1));
    } else if (setup == QLatin1StringView("grouped-line-11")) {
        QTest::mouseClick(f.rgProcessoFabricacao->item(1), Qt::LeftButton);
        choose(f.cmbLinhaProducao, QStringLiteral("11 - Linha Onze"));
    } else if (setup == QLatin1StringView("company-3")) {
        // Company 3 has no lines, so "<Todas>" has no single process to run.
        choose(f.cmbEmpresa, QStringLiteral(" 03 - Sem Linhas"));
    }
    const QString first = f.edtInicial->displayedText();
    const QString company = f.cmbEmpresa->currentText();

    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    QCOMPARE(m_dialogs->texts(), QStringList{warning});
    QCOMPARE(m_dialogs->last().type, ui::MessageType::Warning);
    // A failed check ends the run, so a later click can start a new one.
    QVERIFY(!f.runInProgress());
    // The screen keeps every value; the print button runs the same checks.
    QCOMPARE(f.edtInicial->displayedText(), first);
    QCOMPARE(f.cmbEmpresa->currentText(), company);
    // The print button runs the same checks, so the same warning is recorded a second time.
    QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
    QCOMPARE(m_dialogs->texts(), (QStringList{warning, warning}));
}

// An unknown code still in the field when the run starts: its check warns, resets it, and the
// run goes on to its own checks.
void tst_FilterScreen::runGoesOnAfterFieldCheck()
{
    openScreen(Backend::Sqlite);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    choose(f.cmbEmpresa, QStringLiteral(" 03 - Sem Linhas"));
    f.edtProduto->setFocus(Qt::TabFocusReason);
    // Typed without Tab, so 999 is still unchecked in the field when the run starts.
    QTest::keyClicks(f.edtProduto, QStringLiteral("999"));
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    // The field's warning comes first and resets the field. The run then continues to company 3's
    // missing single process.
    QCOMPARE(m_dialogs->texts(),
             (QStringList{"Produto não cadastrado no Sistema!",
                          "Atenção!  A Linha de Produção (<Todas>) não possui processo único. "
                          "Por favor verifique."}));
    QCOMPARE(f.edtProduto->value(), 0.0);
    QCOMPARE(f.txtProduto->text(), QStringLiteral("<Todos>"));
}

// A click while a run is still on is ignored; after a run ended quietly the next click runs.
void tst_FilterScreen::clickGuard()
{
    openScreen(Backend::Sqlite);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    // With no first day, the run is sure to stop at a warning, which the observer catches while
    // the run is still on.
    f.edtInicial->clear();
    int nested = 0;
    // Called as each message is recorded. Only the first call clicks both buttons while the run is
    // still in progress.
    m_dialogs->setObserver([&](const ui::DialogRecorder::Message &) {
        if (nested++ == 0) {
            QVERIFY(f.runInProgress());
            QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
            QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
        }
    });
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    // The nested clicks added no message, so they were ignored.
    QCOMPARE(m_dialogs->count(), 1);
    QVERIFY(!f.runInProgress());
    // Once the run has ended, the same click runs the checks again.
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    QCOMPARE(m_dialogs->count(), 2);
    QCOMPARE(m_dialogs->texts().last(),
             QStringLiteral("Atenção! É necessário informar a Data Inicial."));
}

void tst_FilterScreen::enterNavigation()
{
    openScreen(Backend::Sqlite);
    if (QTest::currentTestFailed())
        return;
    TF_RRendimentoIndustrializados &f = *m_form;
    f.cmbEmpresa->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // Return moves the focus to the next field. Twelve presses walk every field the filter has.
    for (int i = 0; i < 12; ++i) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        // When the focused widget has no name, such as a part inside a composite field, its
        // parent's name is recorded.
        visited << (focused->objectName().isEmpty() ? focused->parentWidget()->objectName()
                                                    : focused->objectName());
        QTest::keyClick(focused, Qt::Key_Return);
    }
    // The buttons and captions are not in this order, so Return skips them.
    QCOMPARE(visited, (QStringList{"cmbEmpresa", "cmbLinhaProducao", "nedtTurnoProducao",
                                   "rgProcessoFabricacao", "cmbProcessoUnico",
                                   "cmbProcessoAgrupado", "edtInicial", "edtFinal", "rgTipoPeriodo",
                                   "edtProduto", "rdgOpcoesImpressao", "chkGrafico"}));
    QCOMPARE(m_dialogs->count(), 0);
}

// Builds the application that the widget tests need and runs every slot of tst_FilterScreen.
QTEST_MAIN(tst_FilterScreen)
#include "tst_FilterScreen.moc"
