/*
 * Builds the consultation screen on top of the ordinary one. The constructor appends a divider and
 * four buttons to the inherited tool bar after B_Sair and hides Gráfico. Only Localizar is
 * connected here; Detalhes, Imprime and Gráfico are left for derived forms to connect. Sorting is
 * opt-in: a derived form calls sortOnTitleClick for a grid, and each header click then runs
 * CliqueTitulo, which rewrites the ordering of the grid's query and reopens it under a wait
 * cursor. The print dialog is made at first use and held through a QPointer, so a deleted one is
 * made again.
 */
#include "forms/C_Consult_Form5.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

#include "platform/db/Query.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/StatementLines.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    // Adds a maximize button to the flags the base constructor set, keeping the Dialog type and
    // its other hints.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    B_Localiza = Panel_ToolBar->addButton(QStringLiteral("B_Localiza"),
                                          QStringLiteral("&Localizar"),
                                          QStringLiteral("Localiza um registro"),
                                          QStringLiteral("edit-find"),
                                          QStyle::SP_FileDialogContentsView);
    b_detalhe = Panel_ToolBar->addButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                                         QStringLiteral("Exibir detalhes do item selecionado"),
                                         QStringLiteral("document-properties"),
                                         QStyle::SP_FileDialogInfoView);
    b_imprime = Panel_ToolBar->addButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir os dados da consulta"),
                                         QStringLiteral("document-print"),
                                         QStyle::SP_FileDialogDetailedView);
    b_grafico = Panel_ToolBar->addButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                                         QStringLiteral("Exibir o gráfico da consulta"),
                                         QStringLiteral("x-office-presentation"),
                                         QStyle::SP_FileDialogListView);
    b_grafico->setVisible(false);

    // The lambda makes a virtual call, so a derived form's override of B_LocalizaClick is what
    // runs on a click.
    connect(B_Localiza, &QToolButton::clicked, this,
            ui::guarded(this, [this] { B_LocalizaClick(B_Localiza); }));
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    // focusWidget() is null when nothing in the form has the focus, hence the check.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(QTableView *grid, int Column)
{
    // The scope guard restores the cursor on every exit: the early return, a normal finish, or an
    // exception from setSql or open.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });

    // qobject_cast gives null for any other model type, so a grid not backed by a QueryTableModel,
    // or a model with no query, is left as it is.
    auto *model = qobject_cast<db::QueryTableModel *>(grid->model());
    if (!model || !model->query())
        return;
    db::Query *query = model->query();
    // fieldIndex maps the grid's column to the index of the query's field, and the two need not be
    // equal.
    const QString fieldName = query->field(model->fieldIndex(Column)).fieldName();
    // Changing the statement closes the query.
    query->setSql(db::withOrdering(query->sql(), fieldName));
    query->open();
}

void TF_Consult_Form5::sortOnTitleClick(QTableView *grid)
{
    // Each call adds one more connection, so two calls for the same grid run CliqueTitulo twice
    // per click.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            ui::guarded(this, [this, grid](int column) { CliqueTitulo(grid, column); }));
}

QPrintDialog *TF_Consult_Form5::printDialog()
{
    if (!m_printDialog) {
        // Parented to the form, so Qt deletes it with the form, and the QPointer then reads as
        // null.
        m_printDialog = new QPrintDialog(this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return m_printDialog;
}
