/*
 * Qt Test suite for the base form family TF_Global_Form5, TF_Single_Form5 and TF_Consult_Form5. It
 * checks the toolbar layout and caption at each level, the global active-form name and created
 * flag, what Enter and Escape do in each kind of field, and how a header click rewrites and
 * reopens a db::Query. ProbeForm plays a derived consultation form built over a query opened on a
 * Plant, which creates a three-row table on the chosen backend. Forms write the globals
 * NomeFormularioAtivo and FormularioCriado, and some tests install an exception handler, so
 * cleanup resets all three after every test row.
 */
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "forms/C_Consult_Form5.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/QueryTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"
#include "session/U_VELTO.h"
#include "support/AttachedPlant.h"

using testsupport::Backend;

namespace {

// Connection name that every Plant of this file hands to AttachedPlant.
const char hostConnection[] = "tst-baseforms-host";

// A consultation screen as a derived form makes one: a line edit, a grid of a query's rows
// (plain data grid or the pack's kind), a memo and a last line edit; and its own handler on
// B_Sair besides the base's.
class ProbeForm : public TF_Consult_Form5
{
public:
    // Without a query the grids get no model and no sorting hook. Every test here declares the
    // query before the form, so the query outlives the model that points at it.
    explicit ProbeForm(db::Query *query = nullptr)
    {
        setObjectName(QStringLiteral("F_Probe"));
        // Widgets are created in the order edtPrimeiro, grid, packGrid, memo, edtUltimo. enterKey
        // expects Enter to follow that order, e.g. from edtPrimeiro to grid and from packGrid to
        // memo.
        auto *column = new QVBoxLayout(clientArea());
        // Starts as "12" so enterKey can check that Enter typed nothing into it.
        edtPrimeiro = new QLineEdit(QStringLiteral("12"), clientArea());
        edtPrimeiro->setObjectName(QStringLiteral("edtPrimeiro"));
        grid = new ui::DataGrid(clientArea());
        grid->setObjectName(QStringLiteral("grid"));
        packGrid = new QTableView(clientArea());
        packGrid->setObjectName(QStringLiteral("packGrid"));
        // Starts as "a"; with the cursor at the end, Enter is expected to leave "a\n".
        memo = new QPlainTextEdit(QStringLiteral("a"), clientArea());
        memo->setObjectName(QStringLiteral("memo"));
        edtUltimo = new QLineEdit(clientArea());
        edtUltimo->setObjectName(QStringLiteral("edtUltimo"));
        for (QWidget *widget : {static_cast<QWidget *>(edtPrimeiro), static_cast<QWidget *>(grid),
                                static_cast<QWidget *>(packGrid), static_cast<QWidget *>(memo),
                                static_cast<QWidget *>(edtUltimo)})
            column->addWidget(widget);
        if (query) {
            // Both grids show the one model, so both have the same two columns, codigo and nome.
            // The model is parented to the form.
            model = new db::QueryTableModel(query, this);
            grid->setModel(model);
            packGrid->setModel(model);
            // Only the plain grid is hooked to header-click sorting, and cliqueTitulo clicks only
            // its header.
            sortOnTitleClick(grid);
        }
        // Counts the derived form's own clicks on B_Sair, so escapeClicksSair can check that
        // Escape fires the button exactly once, alongside the base's handler.
        connect(B_Sair, &QToolButton::clicked, this, [this] { ++ownSairClicks; });
    }

    QLineEdit *edtPrimeiro = nullptr;
    ui::DataGrid *grid = nullptr;
    QTableView *packGrid = nullptr;
    QPlainTextEdit *memo = nullptr;
    QLineEdit *edtUltimo = nullptr;
    db::QueryTableModel *model = nullptr;
    int ownSairClicks = 0;
};

// A plant with a small table of three rows whose columns sort differently.
class Plant : public testsupport::AttachedPlant
{
public:
    explicit Plant(Backend backend)
        : AttachedPlant(backend, hostConnection)
    {
        execDirect(QStringLiteral("CREATE TABLE velto.ordenacao (codigo integer, nome text)"));
        // The rows go in with codigo 2, 3, 1, which matches neither sort. Sorting by nome (Alfa,
        // Bravo, Charlie) reads codigo 3, 2, 1, and sorting by codigo reads 1, 2, 3, so each
        // ordering shows in the first column.
        exec(QStringLiteral("INSERT INTO velto.ordenacao (codigo, nome) VALUES "
                            "(2, 'Bravo'), (3, 'Alfa'), (1, 'Charlie')"));
    }
};

// Reads one field of every buffered row, rows 0 to recordCount() - 1, as strings; a query with no
// rows gives an empty list.
QStringList column(db::Query &query, int field)
{
    QStringList values;
    for (int row = 0; row < query.recordCount(); ++row)
        values.append(query.fieldAt(row, field).asString());
    return values;
}

void showActive(QWidget *form)
{
    form->show();
    form->activateWindow();
    // Key clicks reach the active window, so the tests wait until the form is active before
    // sending Enter or Escape.
    QVERIFY(QTest::qWaitForWindowActive(form));
}

} // namespace

// Each slot with a _data twin runs once per row that twin adds, and cleanup runs after each such
// row.
class tst_BaseForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void frames_data();
    void frames();
    void activeFormName();
    void enterKey_data();
    void enterKey();
    void escapeClicksSair_data();
    void escapeClicksSair();
    void cliqueTitulo_data();
    void cliqueTitulo();
    void cliqueTituloFailureKeepsTheNewOrdering();
};

void tst_BaseForms::cleanup()
{
    NomeFormularioAtivo.clear();
    FormularioCriado = false;
    // The cliqueTitulo tests install handlers that capture a local list by reference. Resetting
    // here keeps a later test from calling into a destroyed list.
    ui::resetExceptionHandler();
}

void tst_BaseForms::frames_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("sairHint");
    QTest::addColumn<QStringList>("shownButtons");
    // Level 0 is the bare global form, with no visible toolbar buttons and no hint. Level 1 adds
    // Sair. Level 2 takes its object name as its caption and shows four buttons, in this
    // left-to-right order.
    QTest::newRow("global") << 0 << "F_Global_Form5"
                            << "<Inserir um Título>" << QString() << QStringList();
    QTest::newRow("single") << 1 << "F_Single_Form5"
                            << "<Inserir um Título>"
                            << "Fechar a tela" << QStringList{"&Sair"};
    QTest::newRow("consult") << 2 << "F_Consult_Form5"
                             << "F_Consult_Form5"
                             << "Fechar a janela"
                             << QStringList{"&Sair", "&Localizar", "&Detalhes", "&Imprime"};
}

void tst_BaseForms::frames()
{
    QFETCH(int, level);
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    QFETCH(QString, sairHint);
    QFETCH(QStringList, shownButtons);

    // Held through the base type, so one pointer owns whichever of the three levels the row asks
    // for.
    std::unique_ptr<TF_Global_Form5> form;
    if (level == 0)
        form = std::make_unique<TF_Global_Form5>();
    else if (level == 1)
        form = std::make_unique<TF_Single_Form5>();
    else
        form = std::make_unique<TF_Consult_Form5>();
    showActive(form.get());
    QCOMPARE(form->objectName(), objectName);
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->Panel_ToolBar->height(), ui::FormToolBar::panelHeight);
    QCOMPARE(form->Panel_Separator_1->width(), 1);

    QStringList shown;
    // Starts at the separator's right edge. Each visible button must start right of the previous
    // one's right edge, which checks left-to-right order with no overlap.
    int right = form->Panel_Separator_1->geometry().right();
    for (QToolButton *button : form->Panel_ToolBar->findChildren<QToolButton *>()) {
        if (!button->isVisible())
            continue;
        shown.append(button->text());
        QVERIFY(button->x() > right);
        right = button->geometry().right();
    }
    QCOMPARE(shown, shownButtons);
    // Runs only when the form is a TF_Single_Form5, so the global row never compares its empty
    // hint.
    if (auto *single = qobject_cast<TF_Single_Form5 *>(form.get())) {
        QCOMPARE(single->B_Sair->toolTip(), sairHint);
        QCOMPARE(single->B_Sair->x(), 1);
        // Escape is the shortcut of the Sair1 action, which escapeClicksSair drives with key
        // clicks.
        QCOMPARE(single->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    }
}

void tst_BaseForms::activeFormName()
{
    // Holds only because cleanup cleared the flag after the previous test.
    QVERIFY(!FormularioCriado);
    auto first = std::make_unique<TF_Single_Form5>();
    QVERIFY(FormularioCriado);
    // Construction sets the created flag but not the name; showing the form does.
    QCOMPARE(NomeFormularioAtivo, QString());
    first->show();
    QCOMPARE(NomeFormularioAtivo, QStringLiteral("F_Single_Form5"));
    ProbeForm second;
    second.show();
    QCOMPARE(NomeFormularioAtivo, QStringLiteral("F_Probe"));
    // Only one name is kept: destroying any form of the family empties it.
    first.reset();
    QCOMPARE(NomeFormularioAtivo, QString());
    // The created flag survives destruction; only cleanup clears it.
    QVERIFY(FormularioCriado);
}

void tst_BaseForms::enterKey_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<QString>("stateAfter");

    // startColumn -1 marks a field that is not a view. stateAfter is the started widget's text, or
    // "column N" for a view. The grids have two columns, so column 1 is the last: the plain grid
    // wraps to column 0 and keeps focus, while the pack grid keeps its column and passes focus on.
    QTest::newRow("line edit: next field, nothing typed") << "edtPrimeiro" << -1 << "grid"
                                                          << "12";
    QTest::newRow("plain grid on its last column: first column, focus stays")
        << "grid" << 1 << "grid"
        << "column 0";
    QTest::newRow("plain grid on its first column: next column") << "grid" << 0 << "grid"
                                                                 << "column 1";
    QTest::newRow("pack grid: next field") << "packGrid" << 1 << "memo"
                                           << "column 1";
    QTest::newRow("memo: new line, focus stays") << "memo" << -1 << "memo"
                                                 << "a\n";
    // With nothing focused, Enter goes to the form itself and focus lands on the first field.
    // State stays empty because no widget was started.
    QTest::newRow("nothing focused: the first field") << "" << -1 << "edtPrimeiro"
                                                      << "";
}

void tst_BaseForms::enterKey()
{
    QFETCH(QString, field);
    QFETCH(int, startColumn);
    QFETCH(QString, focusAfter);
    QFETCH(QString, stateAfter);

    Plant plant(Backend::Sqlite);
    db::Query query{QStringLiteral("Data_Base")};
    query.setSql(QStringLiteral("SELECT codigo, nome FROM velto.ordenacao"));
    query.open();
    ProbeForm form(&query);
    showActive(&form);
    // An empty field name leaves no start widget. Clearing any leftover focus then makes the form
    // itself receive the key.
    QWidget *start = field.isEmpty() ? nullptr : form.findChild<QWidget *>(field);
    if (start) {
        start->setFocus();
        QVERIFY(start->hasFocus());
    } else if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    auto *view = qobject_cast<QTableView *>(start);
    // Sets the starting column on row 0 for either grid.
    if (view)
        view->setCurrentIndex(view->model()->index(0, startColumn));
    // Moves the cursor to the end without selecting, so Enter cannot replace selected text.
    if (auto *edit = qobject_cast<QLineEdit *>(start))
        edit->end(false);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(start))
        memo->moveCursor(QTextCursor::End);

    // Sent to the focus widget, as a user's key press would be, or to the form when nothing is
    // focused.
    QTest::keyClick(start ? QApplication::focusWidget() : static_cast<QWidget *>(&form),
                    Qt::Key_Return);

    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QString state;
    // State is read from the started widget, not from the one that has focus afterwards.
    if (view)
        state = QStringLiteral("column %1").arg(view->currentIndex().column());
    else if (auto *edit = qobject_cast<QLineEdit *>(start))
        state = edit->text();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(start))
        state = memo->toPlainText();
    QCOMPARE(state, stateAfter);
    // Enter must not close the form on any row.
    QVERIFY(form.isVisible());
}

void tst_BaseForms::escapeClicksSair_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("line edit") << "edtPrimeiro";
    QTest::newRow("plain grid") << "grid";
    QTest::newRow("memo") << "memo";
    QTest::newRow("nothing focused") << "";
}

void tst_BaseForms::escapeClicksSair()
{
    QFETCH(QString, field);
    ProbeForm form;
    showActive(&form);
    QWidget *start = field.isEmpty() ? nullptr : form.findChild<QWidget *>(field);
    if (start)
        start->setFocus();
    else if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();

    // With nothing focused, the key goes to the form itself.
    QTest::keyClick(start ? start : static_cast<QWidget *>(&form), Qt::Key_Escape);

    QVERIFY(!form.isVisible());
    // The derived form's own handler on the button ran too, once.
    QCOMPARE(form.ownSairClicks, 1);
}

void tst_BaseForms::cliqueTitulo_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<QStringList>("firstColumn");

    // Column 1 is nome and column 0 is codigo. After the clicks, the select is followed by one
    // pair of marker lines and an ORDER BY naming the last clicked column in double quotes.
    const QString plain = QStringLiteral("SELECT codigo, nome FROM velto.ordenacao");
    const QString mixed = QStringLiteral(
        "SELECT codigo AS \"CodigoMisto\", nome FROM velto.ordenacao");
    const QStringList byName{"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                             "ORDER BY \"nome\""};
    const QStringList byCode{"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                             "ORDER BY \"codigo\""};
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        QTest::addRow("one click:%s", b.constData())
            << backend << plain << QList<int>{1} << byName << QStringList{"3", "2", "1"};
        // The second ordering replaces the first, after one pair of markers.
        QTest::addRow("two clicks:%s", b.constData())
            << backend << plain << QList<int>{1, 0} << byCode << QStringList{"1", "2", "3"};
        // The alias keeps its case inside the quoted ORDER BY, on both backends.
        QTest::addRow("mixed-case field:%s", b.constData())
            << backend << mixed << QList<int>{0}
            << QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                           "ORDER BY \"CodigoMisto\""}
            << QStringList{"1", "2", "3"};
    }
}

void tst_BaseForms::cliqueTitulo()
{
    QFETCH(Backend, backend);
    QFETCH(QString, select);
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, tail);
    QFETCH(QStringList, firstColumn);

    Plant plant(backend);
    db::Query query{QStringLiteral("Data_Base")};
    query.setSql(select);
    query.open();
    ProbeForm form(&query);
    showActive(&form);
    QStringList errors;
    // Exceptions raised while handling the clicks land here instead of escaping the event loop;
    // the list must stay empty.
    ui::setExceptionHandler([&errors](QObject *, const std::exception &error) {
        errors.append(QString::fromUtf8(error.what()));
    });

    for (int click : clicks) {
        // Builds the section rectangle in header-viewport coordinates; clicking its center hits
        // that column's title.
        const QRect section(form.grid->horizontalHeader()->sectionViewportPosition(click), 0,
                            form.grid->horizontalHeader()->sectionSize(click),
                            form.grid->horizontalHeader()->height());
        QTest::mouseClick(form.grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          section.center());
    }

    QCOMPARE(errors, QStringList());
    // sql() is a list of lines: the select as given, then exactly the three tail lines, even after
    // two clicks.
    QCOMPARE(query.sql(), QStringList{select} + tail);
    QVERIFY(query.isOpen());
    // The query was reopened with the new ordering, so the first column comes back sorted.
    QCOMPARE(column(query, 0), firstColumn);
    // No override cursor is left once sorting ends.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void tst_BaseForms::cliqueTituloFailureKeepsTheNewOrdering()
{
    Plant plant(Backend::Sqlite);
    db::Query query{QStringLiteral("Data_Base")};
    // An ordering of its own without the markers: a second ORDER BY is refused by the server.
    const QString select = QStringLiteral("SELECT codigo, nome FROM velto.ordenacao ORDER BY 1");
    query.setSql(select);
    query.open();
    ProbeForm form(&query);
    QStringList errors;
    ui::setExceptionHandler([&errors](QObject *, const std::exception &error) {
        errors.append(QString::fromUtf8(error.what()));
    });

    // handleEvent runs the call and passes the thrown exception to the installed handler, which
    // notes it. The form is never shown: CliqueTitulo is called directly with the plain grid's
    // column 1.
    ui::handleEvent(&form, [&] { form.CliqueTitulo(form.grid, 1); });

    QCOMPARE(errors.size(), 1);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // The reopen failed, so the query stays closed, yet its SQL keeps the appended ordering on
    // nome.
    QVERIFY(!query.isOpen());
    QCOMPARE(query.sql(), (QStringList{select, "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                       "ORDER BY \"nome\""}));
}

QTEST_MAIN(tst_BaseForms)
#include "tst_BaseForms.moc"
