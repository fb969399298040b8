#pragma once

#include <QString>
#include <QVariant>

#include "lookup/WordSearchForm.h"

// The word-search pick list: lists the rows of a caller's select in a read-only grid, narrows
// them by comparing one chosen column with a typed text, re-sorts them on a title click, and
// returns one column of the chosen row. A search that finds a single row confirms it.
//
// The module keeps one instance for all screens, so the search text and the case option left
// behind by one use greet the next. Its query runs on "Data_Base".
class TF_PesquisaGlobal5 : public WordSearchForm
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;
    Q_DISABLE_COPY(TF_PesquisaGlobal5)

    // Shows the rows of `SQL` modally and returns column `ResultField` (1-based, over all of
    // the statement's columns) of the row the user confirms, or a null variant. `DefaultField`
    // (1-based, over all columns) and `DefaultOperator` (1-based, in the operator box, which
    // starts with "Iniciado") preselect the search; `OrderField`, when not empty, orders the
    // first listing. A statement the database rejects throws db::DatabaseError before anything
    // is shown.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField);
};

// The module's one instance, created at start-up and freed by LibExit; null otherwise.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
