/*
 * Builds the shared pick-list dialog: a tool bar, a read-only single-row-selection grid and a
 * context menu, in one column into which members insert their own controls. Every way to confirm
 * or cancel (buttons, menu entries, Enter and Esc, grid double clicks) ends in the virtual
 * B_OKClick or B_CancelaClick. The grid's current row drives the query's current row, and a model
 * reset puts both back on the first row. exec runs its own event loop, which hideEvent ends when
 * accept or reject hides the dialog.
 */
#include "lookup/PickListForm.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"

PickListForm::WaitCursor::WaitCursor()
{
    // QApplication keeps override cursors in a stack, so each WaitCursor pushes one and must pop
    // exactly one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

PickListForm::WaitCursor::~WaitCursor()
{
    restore();
}

void PickListForm::WaitCursor::restore()
{
    // m_active makes restore idempotent: an early restore followed by the destructor pops the
    // cursor only once.
    if (m_active)
        QApplication::restoreOverrideCursor();
    m_active = false;
}

PickListForm::CloseAtEnd::~CloseAtEnd()
{
    // A destructor also runs during stack unwinding, so the query is closed whether the dialog was
    // shown, cancelled or an exception left the scope.
    m_query->close();
}

QAction *PickListForm::menuEntry(QMenu *menu, const char *name, const QString &text,
                                 const QString &key)
{
    // The text after the tab appears in the menu's shortcut column; no key sequence is set, so the
    // key triggers nothing by itself.
    auto *action = menu->addAction(text + QLatin1Char('\t') + key);
    action->setObjectName(QLatin1StringView(name));
    return action;
}

PickListForm::PickListForm(const QString &objectName, const Options &options, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Pesquisa "));

    Panel_ToolBar = new ui::FormToolBar(this);
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), {},
                                    QStringLiteral("dialog-ok"), QStyle::SP_DialogOkButton);
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                                         {}, QStringLiteral("dialog-cancel"),
                                         QStyle::SP_DialogCancelButton);

    Query = new db::Query(db::DataBaseAlias, this);
    Query->setObjectName(QStringLiteral("Query"));

    m_grid = new QTableView(this);
    m_grid->setObjectName(QLatin1StringView(options.gridName));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSortingEnabled(false);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QFont bold = m_grid->horizontalHeader()->font();
    bold.setBold(true);
    m_grid->horizontalHeader()->setFont(bold);
    // Rows are one text line tall plus 4 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(Panel_ToolBar);
    // The grid takes all spare height; the tool bar sits at index 0 and the grid at 1 until
    // addAboveGrid inserts in front of it.
    m_layout->addWidget(m_grid, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menuEntry(PopupMenu1, "Pesquisar1", options.searchEntryCaption,
                           QStringLiteral("F3"));
    PopupMenu1->addSeparator();
    OK1 = menuEntry(PopupMenu1, "OK1", QStringLiteral("OK"), QStringLiteral("Enter"));
    Cancela1 = menuEntry(PopupMenu1, "Cancela1", QStringLiteral("Cancela"), QStringLiteral("Esc"));

    // Menu entries, Enter, Esc and double clicks all end in B_OKClick or B_CancelaClick, so a
    // member overriding one of them changes every route at once.
    connect(B_OK, &QToolButton::clicked, this, ui::guarded(this, [this] { B_OKClick(); }));
    connect(B_Cancela, &QToolButton::clicked, this,
            ui::guarded(this, [this] { B_CancelaClick(); }));
    connect(m_grid, &QTableView::doubleClicked, this,
            ui::guarded(this, [this] { gridDoubleClick(); }));
    connect(OK1, &QAction::triggered, this, ui::guarded(this, [this] { OK1Click(); }));
    connect(Cancela1, &QAction::triggered, this, ui::guarded(this, [this] { Cancela1Click(); }));
    connect(Pesquisar1, &QAction::triggered, this,
            ui::guarded(this, [this] { Pesquisar1Click(); }));
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            ui::guarded(this, [this](int section) { gridTitleClick(section); }));

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(m_grid->viewport()->mapToGlobal(at)); });
}

PickListForm::~PickListForm() = default;

int PickListForm::exec()
{
    // The modal attribute is put back after the loop, so exec leaves it as it found it.
    const bool wasModal = testAttribute(Qt::WA_ShowModal);
    setAttribute(Qt::WA_ShowModal, true);
    // The result starts at 0 (rejected), so a dialog hidden without accept reads as cancelled.
    setResult(0);
    QEventLoop loop;
    show();
    // show() runs showEvent and so FormShow; when that already accepted or rejected, the dialog is
    // hidden again, the loop is skipped and that result returns at once.
    if (isVisible()) {
        // m_loop is set only while the loop runs, so hideEvent ends nothing outside exec.
        m_loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_loop = nullptr;
    }
    setAttribute(Qt::WA_ShowModal, wasModal);
    return result();
}

void PickListForm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // accept() and reject() hide the dialog, which ends the loop; a spontaneous hide from the
    // window system leaves it running.
    if (m_loop && !event->spontaneous())
        m_loop->exit();
}

void PickListForm::addAboveGrid(QWidget *widget)
{
    // m_aboveGrid starts at 1, right after the tool bar; two calls insert at 1 and 2, and the grid
    // moves from index 1 to 3.
    m_layout->insertWidget(m_aboveGrid++, widget);
}

void PickListForm::addBelowGrid(QWidget *widget)
{
    m_layout->addWidget(widget);
}

void PickListForm::setGridModel(QAbstractItemModel *model)
{
    m_grid->setModel(model);
    // setModel gives the grid a new selection model, so the connection must be made after it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            ui::guarded(this, [this](const QModelIndex &current) {
                // An invalid current index, as during a reset, or a closed query moves nothing.
                if (current.isValid() && Query->isOpen())
                    Query->moveTo(current.row());
            }));
    // However the query was reopened, its first row is the current one, as the cursor is.
    connect(model, &QAbstractItemModel::modelReset, this,
            ui::guarded(this, [this] { showFirstRow(); }));
}

void PickListForm::openQuery()
{
    Query->open();
}

void PickListForm::showFirstRow()
{
    // A closed or empty query has no first row to show.
    if (!Query->isOpen() || Query->isEmpty())
        return;
    const QModelIndex first = m_grid->model()->index(0, 0);
    // currentRowChanged fires only when the row actually changes; Query->first() below covers a
    // grid that was already on row 0.
    if (first.isValid())
        m_grid->setCurrentIndex(first);
    Query->first();
}

void PickListForm::B_OKClick()
{
    accept();
}

void PickListForm::B_CancelaClick()
{
    reject();
}

void PickListForm::OK1Click()
{
    B_OKClick();
}

void PickListForm::Cancela1Click()
{
    B_CancelaClick();
}

void PickListForm::gridDoubleClick()
{
    B_OKClick();
}

// Empty by default: the titles are clickable but sort nothing.
void PickListForm::gridTitleClick(int) {}

void PickListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows made by the program call FormShow; restoring the window from the system does not
    // call it again.
    if (!event->spontaneous())
        ui::handleEvent(this, [this] { FormShow(); });
}

void PickListForm::keyPressEvent(QKeyEvent *event)
{
    // Keys are dispatched here rather than by shortcuts; each handled key is accepted and not
    // passed to QDialog, whose own Enter and Esc handling would otherwise accept or reject a
    // second time.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ui::handleEvent(this, [this] { OK1Click(); });
        event->accept();
        return;
    case Qt::Key_Escape:
        ui::handleEvent(this, [this] { Cancela1Click(); });
        event->accept();
        return;
    case Qt::Key_F3:
        // F3 is swallowed even while the search entry is disabled.
        if (Pesquisar1->isEnabled())
            ui::handleEvent(this, [this] { Pesquisar1Click(); });
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
