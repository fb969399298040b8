#pragma once

#include <QSize>
#include <QString>
#include <QVariant>

#include "lookup/PesquisaStyle.h"
#include "lookup/PickListForm.h"
#include "lookup/SearchBar.h"

namespace db {
class QueryTableModel;
}

// The argument-driven pick lists: the caller's select wrapped between the statement markers,
// the search bar over its columns, a title click that re-sorts ascending, and one column of
// the confirmed row as the result. The word-search dialog and its predecessor differ only in
// what their Options say.
class WordSearchForm : public PickListForm
{
    Q_OBJECT

public:
    ~WordSearchForm() override;
    Q_DISABLE_COPY(WordSearchForm)

    // The comparison for an operator of the operator box and a search term, with the value
    // to bind to its parameter.
    db::Predicate Predicado(const QString &operador, const QString &valor) const;

    // 1 while the dialog is set up as a search form (the search bar in use), else 0.
    int tag() const { return m_tag; }

    // What sets the members of the family apart.
    struct Options
    {
        QSize clientSize;
        SearchBar::OperatorOrder operatorOrder = SearchBar::OperatorOrder::BeginsWithFirst;
        // On the tool bar and enabled only with a search text ("B_Localiza"), or on the search
        // bar and always enabled ("B_Pesquisa").
        bool toolBarSearchButton = true;
        SearchBar::EnterReach enterReach = SearchBar::EnterReach::SearchBox;
        QString searchEntryCaption;     // the search bar's Enter entry
        QString gridSearchEntryCaption; // the grid menu's F3 entry
        bool confirmsSingleRow = true;  // a search finding one row confirms it
        bool hidesRowId = true;         // a ROWID column is neither shown nor searched
        bool selectsTextOnShow = true;  // else only focuses the box when it can
        bool centred = false;
    };

protected:
    WordSearchForm(const QString &objectName, const Options &options, QWidget *parent);

    // Shows the rows of `SQL` modally and returns column `ResultField` (1-based, over all of
    // the statement's columns) of the row the user confirms, or a null variant. A statement
    // the database rejects throws db::DatabaseError before anything is shown.
    QVariant openList(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                      pgStyle Style, const QString &OrderField);

    void Pesquisar1Click() override;
    void gridTitleClick(int column) override;
    void FormShow() override;

    // The search (the tool bar's or the bar's button).
    void search();
    // The search bar's Enter: the search, then the grid.
    void Localizar1Click();
    void QueryAfterOpen();

    QToolButton *searchButton() const { return m_searchButton; }
    SearchBar *Panel1 = nullptr;
    db::QueryTableModel *DataSource1 = nullptr;

private:
    Options m_options;
    QToolButton *m_searchButton = nullptr;
    int m_tag = 0;
};
