#pragma once

#include <QString>
#include <QVariant>

#include "lookup/WordSearchForm.h"

// The earlier argument-driven pick list, kept for the older screens of the suite: the search
// bar of the word-search dialog with "Contendo" first, its own "Pesquisar" button on the bar,
// and no confirming by itself: a search that finds one row leaves it listed. A ROWID column is
// listed and searched like any other.
class TF_PesquisaGlobal2 : public WordSearchForm
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;
    Q_DISABLE_COPY(TF_PesquisaGlobal2)

    // Shows the rows of `SQL` modally and returns column `ResultField` (1-based) of the row
    // the user confirms, or a null variant. `DefaultField` (1-based over the statement's
    // columns) and `DefaultOperator` (1-based in this dialog's operator box, which starts with
    // "Contendo") preselect the search. A statement the database rejects throws
    // db::DatabaseError before anything is shown.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);
};

// The module's one instance, created at start-up and freed by LibExit; null otherwise.
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
