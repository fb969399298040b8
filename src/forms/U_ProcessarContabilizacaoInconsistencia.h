#pragma once

#include "forms/C_Form5.h"

#include <memory>

class QLabel;
class QStyledItemDelegate;
class QTableView;
class QueryPipeline;

namespace db {
class Query;
class QueryTableModel;
} // namespace db

namespace report {
class Report;
}

// The accounting inconsistencies the server holds, listed and printed. The error window makes
// one for each accounting failure, shows it when it has rows and releases it; the server's rows
// are cleared right after (see TF_Erro).
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT

public:
    // Opens Q_Inconsistencia at once; a failure there goes on to the caller.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;
    Q_DISABLE_COPY(TF_ProcessarContabilizacaoInconsistencia)

    void FormShow(QObject *sender) override;
    // Prints on the printer, without a preview.
    void B_ImprimeClick(QObject *sender);
    void RelatorioBeforePrint();

    // The footer's text under the first column: "Total:" and the row count.
    QString footerText() const;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    QWidget *ToolButton1 = nullptr;
    QToolButton *B_Imprime = nullptr;
    QTableView *cxGrid1 = nullptr;
    QLabel *cxGrid1Footer = nullptr;
    db::Query *Q_Inconsistencia = nullptr;
    db::QueryTableModel *DS_Inconsistencia = nullptr;
    report::Report *Relatorio = nullptr;

private:
    void FormCreate(QObject *sender);
    void buildGrid();
    void buildRelatorio();
    void updateFooter();

    std::unique_ptr<QueryPipeline> Q_Relatorio;
    QStyledItemDelegate *m_dateDelegate = nullptr;
};

// The listing the error window has made for the failure it is handling; null otherwise.
extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;
