/*
 * Builds and runs the argument-driven pick list. The constructor assembles the optional tool bar
 * button, the search bar, ROWID hiding and the grid's model, and wires each signal through
 * ui::guarded. openList loads the caller's statement, shows or hides the search controls by style,
 * records the style in m_tag for FormShow, runs the dialog modally and returns one field of the
 * accepted row. search lets the bar write its condition into the query and reopens it, then may
 * confirm a lone row or end the triggering action silently.
 */
#include "lookup/WordSearchForm.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

#include "platform/db/Query.h"
#include "platform/db/QueryTableModel.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"
#include "platform/ui/SilentAbort.h"

namespace {

// Matches ROWID in any letter case.
bool isRowIdName(const QString &name)
{
    return name.toUpper() == QLatin1StringView("ROWID");
}

// The frame receives only the grid menu's caption; the rest of Options goes to the search bar or
// stays in m_options.
PickListForm::Options frameOptions(const QString &gridSearchEntryCaption)
{
    PickListForm::Options options;
    options.searchEntryCaption = gridSearchEntryCaption;
    return options;
}

SearchBar::Options barOptions(SearchBar::OperatorOrder order, bool ownButton,
                              SearchBar::EnterReach reach, const QString &entryCaption)
{
    SearchBar::Options options;
    options.operatorOrder = order;
    options.ownSearchButton = ownButton;
    options.enterReach = reach;
    options.searchEntryCaption = entryCaption;
    return options;
}

} // namespace

WordSearchForm::WordSearchForm(const QString &objectName, const Options &options, QWidget *parent)
    : PickListForm(objectName, frameOptions(options.gridSearchEntryCaption), parent)
    , m_options(options)
{
    // A tool bar button starts disabled and is enabled only while the search box has text.
    if (options.toolBarSearchButton) {
        Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
        m_searchButton = Panel_ToolBar->addButton(QStringLiteral("B_Localiza"),
                                                  QStringLiteral("&Localizar"),
                                                  QStringLiteral("Localiza um registro"),
                                                  QStringLiteral("edit-find"),
                                                  QStyle::SP_FileDialogContentsView);
        m_searchButton->setEnabled(false);
    }
    // The bar gets a button of its own only when the tool bar has none.
    Panel1 = new SearchBar(barOptions(options.operatorOrder, !options.toolBarSearchButton,
                                      options.enterReach, options.searchEntryCaption),
                           this);
    // Either way m_searchButton ends up non-null, which openList relies on when it shows or hides
    // the button.
    if (!m_searchButton)
        m_searchButton = Panel1->searchButton();
    addAboveGrid(Panel1);

    // Before the grid's model, so the model already sees a hidden ROWID column.
    if (options.hidesRowId)
        connect(Query, &db::Query::afterOpen, this,
                ui::guarded(this, [this] { QueryAfterOpen(); }));
    DataSource1 = new db::QueryTableModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    setGridModel(DataSource1);

    if (options.toolBarSearchButton) {
        connect(m_searchButton, &QToolButton::clicked, this,
                ui::guarded(this, [this] { search(); }));
        connect(Panel1->searchBox(), &QLineEdit::textChanged, this,
                ui::guarded(this, [this](const QString &text) {
                    m_searchButton->setEnabled(!text.isEmpty());
                }));
    } else {
        connect(Panel1, &SearchBar::searchClicked, this, ui::guarded(this, [this] { search(); }));
    }
    connect(Panel1->searchEntry(), &QAction::triggered, this,
            ui::guarded(this, [this] { Localizar1Click(); }));

    resize(options.clientSize);
    // Centres a rectangle of the client size on the primary screen's available area; this is
    // skipped when there is no primary screen.
    if (options.centred && QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), options.clientSize);
        frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
        move(frame.topLeft());
    }
}

WordSearchForm::~WordSearchForm() = default;

QVariant WordSearchForm::openList(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    Query->close();
    CloseAtEnd closeAtEnd(Query);
    Query->setSql(db::pickListStatement(SQL, OrderField));
    openQuery();
    m_grid->resizeColumnsToContents();

    if (Style == pgWordSearch) {
        m_searchButton->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        QStringList hidden;
        if (m_options.hidesRowId) {
            // The row identifier is for the statement's own use and is never searched.
            for (const QString &name : Query->fieldNames()) {
                if (isRowIdName(name))
                    hidden.append(name);
            }
        }
        Panel1->setColumns(Query->fieldNames(), DefaultField, hidden);
        Panel1->selectOperator(DefaultOperator);
        // FormShow reads this: 1 focuses the search box and selects its text, 0 focuses the grid.
        m_tag = 1;
    } else {
        m_searchButton->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        m_tag = 0;
    }

    QVariant result;
    if (exec() == QDialog::Accepted)
        result = Query->field(ResultField - 1).value();
    return result;
}

db::Predicate WordSearchForm::Predicado(const QString &operador, const QString &valor) const
{
    return Panel1->predicate(operador, valor);
}

void WordSearchForm::Pesquisar1Click()
{
    search();
}

void WordSearchForm::search()
{
    WaitCursor cursor;
    // The condition line stays in the statement even when the reopening fails: the next search
    // replaces it.
    Panel1->applyTo(*Query);
    openQuery();
    cursor.restore();

    // Without single-row confirmation, or when nothing matched, the dialog simply stays open on
    // the result.
    if (!m_options.confirmsSingleRow || Query->isEmpty())
        return;
    if (Query->recordCount() == 1) {
        B_OKClick();
        return;
    }
    // Several rows: the user chooses. Whatever started the search ends here too, so Enter in
    // the search box leaves the focus where it was.
    ui::abortSilently();
}

void WordSearchForm::Localizar1Click()
{
    search();
    m_grid->setFocus();
}

void WordSearchForm::gridTitleClick(int column)
{
    const int field = DataSource1->fieldIndex(column);
    // A negative index means the column has no field behind it, and the click does nothing.
    if (field < 0)
        return;
    const QString fieldName = Query->field(field).fieldName();
    WaitCursor cursor;
    // Unlike sortOnTitle, this goes through db::withOrdering on the query's current lines.
    Query->setSql(db::withOrdering(Query->sql(), fieldName));
    openQuery();
}

void WordSearchForm::QueryAfterOpen()
{
    // Runs after every open when hidesRowId is set, so a reopened query hides the column again.
    for (int i = 0; i < Query->fieldCount(); ++i) {
        const db::Field field = Query->field(i);
        if (isRowIdName(field.fieldName()))
            field.setVisible(false);
    }
}

void WordSearchForm::FormShow()
{
    QLineEdit *box = Panel1->searchBox();
    // Without text selection the box takes focus only when it can, and the m_tag distinction below
    // is not used.
    if (!m_options.selectsTextOnShow) {
        if (box->isVisible() && box->isEnabled())
            box->setFocus();
        return;
    }
    if (m_tag == 1) {
        box->setFocus();
        box->selectAll();
    } else {
        m_grid->setFocus();
    }
}
