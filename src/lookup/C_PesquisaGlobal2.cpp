/*
 * Sets up the shared word-search dialog for the earlier argument-driven pick list and passes Open
 * straight on to it. All listing, searching and confirming happen in WordSearchForm. This file
 * only chooses the options and passes an empty ordering field.
 */
#include "lookup/C_PesquisaGlobal2.h"

namespace {

WordSearchForm::Options pesquisa2Options()
{
    WordSearchForm::Options options;
    options.clientSize = QSize(705, 440);
    options.operatorOrder = SearchBar::OperatorOrder::ContainsFirst;
    options.toolBarSearchButton = false;
    options.enterReach = SearchBar::EnterReach::WholeBar;
    options.searchEntryCaption = QStringLiteral("&Localizar");
    options.gridSearchEntryCaption = QStringLiteral("&Pesquisar");
    // With confirmsSingleRow false, a search that finds a single row leaves that row listed
    // instead of accepting it.
    options.confirmsSingleRow = false;
    // With hidesRowId false, a ROWID column stays visible and can be chosen for searching.
    options.hidesRowId = false;
    options.selectsTextOnShow = false;
    options.centred = true;
    return options;
}

} // namespace

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : WordSearchForm(QStringLiteral("F_PesquisaGlobal2"), pesquisa2Options(), parent)
{}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2()
{
    if (F_PesquisaGlobal2 == this)
        F_PesquisaGlobal2 = nullptr;
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style)
{
    // The empty QString takes the OrderField place, so the dialog adds no ordering of its own to
    // the first listing.
    return openList(SQL, ResultField, DefaultField, DefaultOperator, Style, QString());
}
