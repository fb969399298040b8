#pragma once

#include "forms/C_Form5.h"

#include <QPointer>

class QPrintDialog;
class QTableView;

// The consultation screen of the suite: the ordinary screen with "Localizar", "Detalhes",
// "Imprime" and a hidden "Gráfico" on its tool bar, and sorting of a query-backed grid by a
// click on a column title (CliqueTitulo).
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT

public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);
    ~TF_Consult_Form5() override;
    Q_DISABLE_COPY(TF_Consult_Form5)

    // Takes the focus off every field; a derived form adds its own search after this.
    virtual void B_LocalizaClick(QObject *sender);

    // Sorts the rows of `grid` by its column `Column`. The grid's model is a
    // db::QueryTableModel; its query's ordering lines after the ORDER BY marker are replaced by
    // an ordering on the column's field, so a second click replaces the first, and the query is
    // opened again. A failure to reopen goes on to the caller, with the new lines kept.
    void CliqueTitulo(QTableView *grid, int Column);
    // Makes a click on a column title of `grid` run CliqueTitulo.
    void sortOnTitleClick(QTableView *grid);

    // The print dialog for derived forms ("PrintDialog1"), made at first use.
    QPrintDialog *printDialog();

    QWidget *ToolButton1 = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *b_detalhe = nullptr;
    QToolButton *b_imprime = nullptr;
    QToolButton *b_grafico = nullptr;

private:
    QPointer<QPrintDialog> m_printDialog;
};
