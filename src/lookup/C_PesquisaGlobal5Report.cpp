/*
 * Shows a pick list for report filters and returns one or several chosen values as text. The
 * caller fills parametrosPesquisa and calls Open. openAndShow wraps the caller's statement in an
 * outer select, opens it, binds the grid columns and search bar to the fields found, and shows the
 * dialog. Each search (the Localizar button, the search entry, either situation box, or showing
 * the form) rebuilds the statement from the caller's, applies the bar's condition and the
 * Ativos/Inativos line, and reopens Query. On OK, result reads ResultField from the current row,
 * or from every ticked row in multiple-selection mode, and Open then resets the parameters.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include <stdexcept>

#include "lookup/MultiSelectModel.h"
#include "lookup/SearchBar.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"
#include "platform/ui/SilentAbort.h"

namespace {

// The caller's statement may carry this field for the tick state. It is looked for only in
// multiple-selection mode.
constexpr char selectionFieldName[] = "SEL";
// When the caller names no active-flag column, a statement containing this word anywhere, in any
// case, is assumed to have one.
constexpr char guessedActiveName[] = "ATIVO";
// Pixel width of the tick column. The next constant is the minimum pixel width of grid column 1.
constexpr int checkColumnWidth = 41;
constexpr int firstColumnMinimumWidth = 50;

PickListForm::Options frameOptions()
{
    PickListForm::Options options;
    options.gridName = "cxGrid1";
    options.searchEntryCaption = QStringLiteral("&Localizar");
    return options;
}

SearchBar::Options barOptions()
{
    SearchBar::Options options;
    options.operatorOrder = SearchBar::OperatorOrder::BeginsWithFirst;
    options.enterReach = SearchBar::EnterReach::SearchBox;
    options.searchEntryCaption = QStringLiteral("Localizar");
    return options;
}

// Picture buttons take no focus, so clicking them leaves focus where it was.
QToolButton *pictureButton(QWidget *parent, const char *name, const QString &hint,
                           QStyle::StandardPixmap picture)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1StringView(name));
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Only the list side is upper-cased; upperName is compared as given. So "Ativo" in names matches
// "ATIVO", but "Ativo" passed as upperName matches nothing. Returns -1 when nothing matches,
// including for an empty list.
int fieldNamed(const QStringList &names, const QString &upperName)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).toUpper() == upperName)
            return i;
    }
    return -1;
}

} // namespace

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : PickListForm(QStringLiteral("F_PesquisaGlobal5Report"), frameOptions(), parent)
{
    // The Localizar button starts disabled. It follows the search box afterwards: enabled only
    // while the box has text.
    Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    B_Localiza = Panel_ToolBar->addButton(QStringLiteral("B_Localiza"),
                                          QStringLiteral("&Localizar"),
                                          QStringLiteral("Localiza um registro"),
                                          QStringLiteral("edit-find"),
                                          QStyle::SP_FileDialogContentsView);
    B_Localiza->setEnabled(false);

    Panel1 = new SearchBar(barOptions(), this);
    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *situations = new QHBoxLayout(pnlAtivo);
    situations->setContentsMargins(0, 0, 0, 0);
    situations->addWidget(chkAtivos);
    situations->addWidget(chkInativos);
    situations->addStretch();
    Panel1->bottomLayout()->addWidget(pnlAtivo);
    addAboveGrid(Panel1);

    DataSource1 = new MultiSelectModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    setGridModel(DataSource1);
    // The active column is hidden for every use. The tick column's visibility is set per use in
    // openAndShow.
    m_grid->setColumnHidden(MultiSelectModel::ActiveColumn, true);
    // The selected row in white on dark blue, whatever colour its text has otherwise.
    QPalette colours = m_grid->palette();
    colours.setColor(QPalette::Highlight, QColor(10, 36, 106));
    colours.setColor(QPalette::HighlightedText, Qt::white);
    m_grid->setPalette(colours);

    // The select-all, select-none and invert panel is shown only in multiple-selection mode.
    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    b_SelecionarTodos = pictureButton(pnlMultiplasSelecao, "b_SelecionarTodos",
                                      QStringLiteral("Selecionar Todos"),
                                      QStyle::SP_DialogYesButton);
    b_DesmarcarTodos = pictureButton(pnlMultiplasSelecao, "b_DesmarcarTodos",
                                     QStringLiteral("Desmarcar Todos"), QStyle::SP_DialogNoButton);
    b_InverterSelecao = pictureButton(pnlMultiplasSelecao, "b_InverterSelecao",
                                      QStringLiteral("Inverter Seleção"), QStyle::SP_BrowserReload);
    auto *buttons = new QHBoxLayout(pnlMultiplasSelecao);
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->addWidget(b_SelecionarTodos);
    buttons->addWidget(b_DesmarcarTodos);
    buttons->addWidget(b_InverterSelecao);
    buttons->addStretch();
    addBelowGrid(pnlMultiplasSelecao);

    connect(B_Localiza, &QToolButton::clicked, this,
            ui::guarded(this, [this] { B_LocalizaClick(); }));
    connect(Panel1->searchEntry(), &QAction::triggered, this,
            ui::guarded(this, [this] { Localizar1Click(); }));
    connect(Panel1->searchBox(), &QLineEdit::textChanged, this,
            ui::guarded(this,
                        [this](const QString &text) { B_Localiza->setEnabled(!text.isEmpty()); }));
    // A click on either situation box searches again at once, so the grid follows the boxes.
    connect(chkAtivos, &QCheckBox::clicked, this, ui::guarded(this, [this] { B_LocalizaClick(); }));
    connect(chkInativos, &QCheckBox::clicked, this,
            ui::guarded(this, [this] { B_LocalizaClick(); }));
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            ui::guarded(this, [this] { b_SelecionarTodosClick(); }));
    connect(b_DesmarcarTodos, &QToolButton::clicked, this,
            ui::guarded(this, [this] { b_DesmarcarTodosClick(); }));
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            ui::guarded(this, [this] { b_InverterSelecaoClick(); }));

    resize(526, 380);
    // Parameters start from their defaults. Open resets them again after each use.
    resetParameters();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    if (F_PesquisaGlobal5Report == this)
        F_PesquisaGlobal5Report = nullptr;
}

QString TF_PesquisaGlobal5Report::noSituationText()
{
    return QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
}

void TF_PesquisaGlobal5Report::resetParameters()
{
    parametrosPesquisa = TParametrosPesquisa();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::optional<QStringList> chosen;
    // The guard lives inside the try, so Query is closed before the handler runs. Any
    // std::exception thrown while opening, binding or showing ends in no value, for example the
    // length_error from bindColumns.
    try {
        CloseAtEnd closeAtEnd(Query);
        chosen = openAndShow();
    } catch (const std::exception &) {
        // A failed pick is no pick for a report filter; the filter stays as it was.
        chosen.reset();
    }
    // Reset runs after success, cancel and failure alike, so the next caller starts from defaults.
    resetParameters();
    return chosen;
}

std::optional<QStringList> TF_PesquisaGlobal5Report::openAndShow()
{
    TParametrosPesquisa &parameters = parametrosPesquisa;
    const bool multiple = parameters.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multiple);
    // The tick column shows only in multiple-selection mode.
    m_grid->setColumnHidden(MultiSelectModel::CheckColumn, !multiple);

    // The guess is made only when the caller left the name empty. A statement holding "INATIVO_EM"
    // also contains the word, which is why the check after opening can undo the guess.
    const bool guessed = parameters.nomeCampoAtivo.isEmpty()
                         && parameters.Sql.toUpper().contains(QLatin1StringView(guessedActiveName));
    if (guessed)
        parameters.nomeCampoAtivo = QLatin1StringView(guessedActiveName);

    // The statement can only be replaced while Query is closed.
    Query->close();
    Query->setSql(statement());
    openQuery();

    const QStringList names = Query->fieldNames();
    const int activeAt = parameters.nomeCampoAtivo.isEmpty()
                             ? -1
                             : fieldNamed(names, parameters.nomeCampoAtivo);
    if (guessed && activeAt < 0) {
        // "ATIVO" was only part of another word: without such a column every search with the
        // filter on would fail.
        parameters.nomeCampoAtivo.clear();
    }
    // The situation boxes show only when an active-flag column name is still set.
    pnlAtivo->setVisible(!parameters.nomeCampoAtivo.isEmpty());

    Panel1->show();
    B_Localiza->show();
    Pesquisar1->setEnabled(true);
    bindColumns();

    m_tag = 1;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return result();
}

void TF_PesquisaGlobal5Report::bindColumns()
{
    const TParametrosPesquisa &parameters = parametrosPesquisa;
    const bool multiple = parameters.utilizaMultiplasSelecao;
    const QStringList names = Query->fieldNames();
    // With N as DataColumns, a statement of N+1 fields is accepted in multiple mode but throws in
    // single mode.
    const int room = multiple ? MultiSelectModel::DataColumns + 1 : MultiSelectModel::DataColumns;
    if (names.size() > room)
        throw std::length_error("the pick list's grid has no room for that many columns");

    const int activeAt = parameters.nomeCampoAtivo.isEmpty()
                             ? -1
                             : fieldNamed(names, parameters.nomeCampoAtivo);
    const int selectionAt = multiple ? fieldNamed(names, QLatin1StringView(selectionFieldName))
                                     : -1;
    // The model is told the mode, the positions of SEL and of the active flag (-1 when absent),
    // and whether the situation filter is shown.
    DataSource1->bind(multiple, selectionAt, activeAt, pnlAtivo->isVisibleTo(this));

    QStringList entries = names;
    if (activeAt >= 0)
        entries.removeAt(activeAt);
    // The columns behind the last listed one are the active flag's: hidden. A later use with
    // more columns shows its own again.
    const int shown = int(entries.size()) + (multiple ? 0 : 1);
    for (int column = 1; column <= MultiSelectModel::DataColumns; ++column)
        m_grid->setColumnHidden(column, column >= shown);

    QHeaderView *header = m_grid->horizontalHeader();
    // More than three entries keep interactive widths fitted to their content. Three or fewer
    // stretch to fill the grid.
    if (entries.size() > 3) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        m_grid->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
    // The tick column is always fixed at 41 px, whatever the mode above set. Column 1 is then
    // widened to at least 50 px.
    header->setSectionResizeMode(MultiSelectModel::CheckColumn, QHeaderView::Fixed);
    header->resizeSection(MultiSelectModel::CheckColumn, checkColumnWidth);
    if (header->sectionSize(1) < firstColumnMinimumWidth)
        header->resizeSection(1, firstColumnMinimumWidth);

    // SEL is removed by name, which finds it even after removing the active flag shifted the
    // positions. This keeps it out of the bar's searchable columns.
    if (selectionAt >= 0)
        entries.removeAt(entries.indexOf(names.at(selectionAt)));
    // DefaultField and DefaultOperator are converted with toInt, so a value that is not a number
    // gives 0.
    Panel1->setColumns(entries, parameters.DefaultField.toInt());
    Panel1->selectOperator(parameters.DefaultOperator.toInt());
}

QStringList TF_PesquisaGlobal5Report::statement() const
{
    // The caller's statement becomes the derived table T. The two marker lines follow it, and
    // every rebuild starts again from this list.
    return {QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
            db::whereMarker(), db::orderByMarker()};
}

QStringList TF_PesquisaGlobal5Report::result() const
{
    const TParametrosPesquisa &parameters = parametrosPesquisa;
    const bool multiple = parameters.utilizaMultiplasSelecao;
    // In single mode ResultField is 1-based and becomes a 0-based field index. In multiple mode it
    // is used as is: ResultField 2 reads field 1 in single mode and field 2 in multiple mode.
    const int field = parameters.ResultField.toInt() - (multiple ? 0 : 1);
    QStringList values;
    if (!multiple) {
        // In single mode, OK on an empty result gives an empty list.
        if (!Query->isEmpty())
            values.append(Query->field(field).asString());
        return values;
    }
    const int rows = Query->recordCount();
    for (int row = 0; row < rows; ++row) {
        // A lone row counts as chosen even when unticked. With three rows and rows 0 and 2 ticked,
        // two values come back in row order.
        if (rows == 1 || DataSource1->isTicked(row))
            values.append(Query->fieldAt(row, field).asString());
    }
    return values;
}

db::Predicate TF_PesquisaGlobal5Report::Predicado(const QString &operador,
                                                  const QString &valor) const
{
    return Panel1->predicate(operador, valor);
}

void TF_PesquisaGlobal5Report::Pesquisar1Click()
{
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    // isVisibleTo(this) reads the panel's own setting relative to the form, so it holds even
    // before the dialog is on screen, as when FormShow searches.
    const bool activeFilter = pnlAtivo->isVisibleTo(this);
    // With the filter shown and neither box ticked, the user gets a message and no search runs;
    // the grid keeps its rows.
    if (activeFilter && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::Dialogs::information(noSituationText());
        return;
    }
    // The statement starts again from the caller's, so an earlier active line goes with it.
    Query->setSql(statement());
    WaitCursor cursor;
    Panel1->applyTo(*Query);
    if (activeFilter) {
        const QString &column = parametrosPesquisa.nomeCampoAtivo;
        QString line;
        // With Ativos alone the line is "AND <column> = 1", with Inativos alone it ends "= 0", and
        // with both ticked it stays empty.
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            line = QLatin1StringView("AND ") + column + QLatin1StringView(" = 1");
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            line = QLatin1StringView("AND ") + column + QLatin1StringView(" = 0");
        Query->addSqlLine(line);
    }
    openQuery();
    // The cursor is restored before a confirm, so any dialog that follows shows a normal cursor.
    cursor.restore();

    // No rows: the dialog stays open with an empty grid.
    if (Query->isEmpty())
        return;
    // A single row confirms at once. In multiple mode, result takes that row even though it is
    // unticked.
    if (Query->recordCount() == 1) {
        B_OKClick();
        return;
    }
    ui::abortSilently();
}

void TF_PesquisaGlobal5Report::Localizar1Click()
{
    B_LocalizaClick();
    m_grid->setFocus();
}

void TF_PesquisaGlobal5Report::gridDoubleClick()
{
    cxGrid1DBTableView1DblClick();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick()
{
    // A double-click on an empty grid does nothing. In multiple mode the clicked row is ticked
    // first, so it is returned together with any other ticked rows.
    if (Query->isEmpty())
        return;
    if (DataSource1->multipleSelection())
        DataSource1->setTicked(Query->recNo(), true);
    B_OKClick();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    changeTicks(MultiSelectModel::Ticks::All);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    changeTicks(MultiSelectModel::Ticks::None);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    changeTicks(MultiSelectModel::Ticks::Invert);
}

void TF_PesquisaGlobal5Report::changeTicks(MultiSelectModel::Ticks ticks)
{
    // The current row stays where it was: the ticks change in the cache, not by moving through
    // the rows.
    if (Query->isEmpty())
        return;
    DataSource1->setTicks(ticks);
}

void TF_PesquisaGlobal5Report::FormShow()
{
    QLineEdit *box = Panel1->searchBox();
    box->setFocus();
    box->selectAll();
    // Each show resets the situation to Ativos only and runs a search, which may confirm straight
    // away if exactly one row comes back.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    B_LocalizaClick();
}
