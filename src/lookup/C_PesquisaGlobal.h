#pragma once

#include <QVariant>
#include <QVariantList>

#include "lookup/PickListForm.h"

class QLineEdit;
class QRadioButton;
class QToolButton;

namespace db {
class QueryTableModel;
}

// The oldest pick list, kept for the older screens of the suite. The caller writes the whole
// statement into query() itself, comparing the column of its choice with the text parameter
// :WordSearch; the search bar only chooses how the typed text is wrapped in wildcards. A title
// click re-sorts by rewriting the statement (sortOnTitle), toggling the direction.
class TF_PesquisaGlobal : public PickListForm
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;
    Q_DISABLE_COPY(TF_PesquisaGlobal)

    // The dialog's query, for the caller to put its statement in before Open.
    db::Query *query() const { return Query; }

    // 1-based position of the column that Open returns.
    int ResultField = 1;
    // Whether the search bar is offered.
    bool WordSearch = false;

    // Shows the dialog modally; its rows come from opening the caller's statement on show.
    // On OK the current row's column ResultField, with every column of the row kept for
    // GetResults; otherwise a null variant, and GetResults keeps the previous row. The query is
    // closed at the end.
    QVariant Open();
    // Column `index` (1-based) of the row the last confirmed Open returned; null out of range.
    QVariant GetResults(int index) const;

protected:
    void Pesquisar1Click() override;
    void gridTitleClick(int column) override;
    void FormShow() override;

private:
    void B_PesquisaClick();
    void Pesquisar2Click();
    void setSearchParameter();

    QWidget *Panel1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    QAction *Pesquisar2 = nullptr;
    db::QueryTableModel *DataSource1 = nullptr;
    QVariantList Results;
};

// The module's one instance, created at start-up and freed by LibExit; null otherwise.
extern TF_PesquisaGlobal *F_PesquisaGlobal;
