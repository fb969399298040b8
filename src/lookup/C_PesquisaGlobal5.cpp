/*
 * Sets up the shared word-search dialog for the main pick list and passes Open on to it, including
 * the caller's OrderField. The options put "Iniciado" first in the operator box and add a search
 * button to the tool bar. They also make a single found row confirm itself, hide a ROWID column
 * and select the search text when the dialog is shown.
 */
#include "lookup/C_PesquisaGlobal5.h"

namespace {

WordSearchForm::Options pesquisa5Options()
{
    WordSearchForm::Options options;
    options.clientSize = QSize(540, 438);
    options.operatorOrder = SearchBar::OperatorOrder::BeginsWithFirst;
    options.toolBarSearchButton = true;
    // Enter reaches only the search box here, whereas TF_PesquisaGlobal2 lets it reach the whole
    // bar.
    options.enterReach = SearchBar::EnterReach::SearchBox;
    options.searchEntryCaption = QStringLiteral("Localizar");
    options.gridSearchEntryCaption = QStringLiteral("&Localizar");
    options.confirmsSingleRow = true;
    options.hidesRowId = true;
    // Selecting the text on show lets new typing replace the search text the previous use left
    // behind.
    options.selectsTextOnShow = true;
    return options;
}

} // namespace

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : WordSearchForm(QStringLiteral("F_PesquisaGlobal5"), pesquisa5Options(), parent)
{}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    if (F_PesquisaGlobal5 == this)
        F_PesquisaGlobal5 = nullptr;
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    return openList(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField);
}
