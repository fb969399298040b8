#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

#include "lookup/PesquisaStyle.h"
#include "platform/db/StatementLines.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace db {
class Query;
class QueryTableModel;
}

// The word-search pick list: lists the rows of a caller's select in a read-only grid, narrows
// them by comparing one chosen column with a typed text, re-sorts them on a title click, and
// returns one column of the chosen row.
//
// The module keeps one instance for all screens, so the search text and the case option left
// behind by one use greet the next. Its query runs on "Data_Base".
class TF_PesquisaGlobal5 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;
    Q_DISABLE_COPY(TF_PesquisaGlobal5)

    // Shows the rows of `SQL` modally and returns column `ResultField` (1-based, over all of
    // the statement's columns) of the row the user confirms, or a null variant. `DefaultField`
    // (1-based, over all columns) and `DefaultOperator` (1-based, in the operator box) preselect
    // the search; `OrderField`, when not empty, orders the first listing. A statement the
    // database rejects throws db::DatabaseError before anything is shown.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField);

    // The comparison for an operator of the operator box and a search term, with the value
    // to bind to its parameter.
    db::Predicate Predicado(const QString &operador, const QString &valor) const;

    // 1 while the dialog is set up as a search form (the search bar in use), else 0.
    int tag() const { return m_tag; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();

    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1DblClick();
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();
    void B_LocalizaClick();
    void Localizar1Click();
    void Word_SearchChange(const QString &text);
    void DBGrid1TitleClick(int column);
    void QueryAfterOpen();
    void FormShow();

    void openQuery();
    db::LetterCase letterCase() const;

    QWidget *Panel_ToolBar = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QTableView *DBGrid1 = nullptr;
    db::Query *Query = nullptr;
    db::QueryTableModel *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QAction *Localizar1 = nullptr;

    int m_tag = 0;
};

// The module's one instance, created at start-up and freed by LibExit; null otherwise.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
