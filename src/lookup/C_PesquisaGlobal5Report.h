#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "lookup/MultiSelectModel.h"
#include "lookup/PesquisaStyle.h"
#include "lookup/PickListForm.h"
#include "platform/db/StatementLines.h"

class QCheckBox;
class SearchBar;

// What a report filter hands the multi-select pick list before each Open. Open puts it back to
// these values afterwards, however the dialog ended, so a caller fills it afresh every time.
struct TParametrosPesquisa
{
    // The caller's select; with multiple selection its first column is the flag SEL (0 or 1).
    QString Sql;
    // 1-based: among the columns after SEL with multiple selection, among all otherwise.
    QVariant ResultField = 1;
    // 1-based among the column box's entries (the columns without SEL and the active column).
    QVariant DefaultField = 2;
    // 1-based in the operator box; 3 is "Contendo".
    QVariant DefaultOperator = 3;
    // Upper-case name of the active-flag column; empty for none.
    QString nomeCampoAtivo;
    // Kept for the callers; the dialog always offers the search bar.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

// The pick list of the suite's report filters: one value or several ticked ones, optionally
// only among active rows. It shares the word-search dialog's search bar; a search that finds a
// single row confirms it.
class TF_PesquisaGlobal5Report : public PickListForm
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;
    Q_DISABLE_COPY(TF_PesquisaGlobal5Report)

    TParametrosPesquisa parametrosPesquisa;

    // Shows the rows of parametrosPesquisa.Sql modally. On OK: with multiple selection the
    // result column of every ticked row, in the listing's order (of the only row, ticked or not,
    // when exactly one is listed); without it the current row's. Values come as text. Nothing
    // when the dialog ends another way, and also when anything fails on the way: report
    // filters take a failed pick as no pick.
    std::optional<QStringList> Open();

    db::Predicate Predicado(const QString &operador, const QString &valor) const;

    // 1 while the dialog is set up as a search form; it always is once opened.
    int tag() const { return m_tag; }

    static QString noSituationText();

protected:
    void Pesquisar1Click() override;
    void gridDoubleClick() override;
    void FormShow() override;

private:
    std::optional<QStringList> openAndShow();
    void bindColumns();
    QStringList statement() const;
    QStringList result() const;
    void resetParameters();

    void B_LocalizaClick();
    void Localizar1Click();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void changeTicks(MultiSelectModel::Ticks ticks);

    QToolButton *B_Localiza = nullptr;
    SearchBar *Panel1 = nullptr;
    QWidget *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QWidget *pnlMultiplasSelecao = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;
    MultiSelectModel *DataSource1 = nullptr;

    int m_tag = 0;
};

// The module's one instance, created at start-up and freed by LibExit; null otherwise.
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
