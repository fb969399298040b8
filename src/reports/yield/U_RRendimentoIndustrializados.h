#pragma once

#include <QVariant>

#include <memory>

#include "reports/framework/C_Print_Form5.h"
#include "reports/yield/YieldDataSets.h"
#include "reports/yield/YieldReportHeader.h"

class QCheckBox;
class QLabel;
class QToolButton;
class ListPicker;
class TNumEdit;

namespace db {
class Query;
}
namespace report {
class Report;
}
namespace ui {
class DateEdit;
class RadioGroup;
} // namespace ui
namespace yield {
class YieldReport;
}

// Screen PCP050, the yield report of the industrialised products: the filter of the report
// (company, line, shift, process or process group, period and its type, product, print option),
// whose pickers cascade company → line → process, with pick lists for products and shifts and
// the checks a run needs before it queries anything.
class TF_RRendimentoIndustrializados : public TF_Print_Form5
{
    Q_OBJECT

public:
    explicit TF_RRendimentoIndustrializados(QWidget *parent = nullptr);
    ~TF_RRendimentoIndustrializados() override;
    Q_DISABLE_COPY(TF_RRendimentoIndustrializados)

    // Handlers, named after the events that run them.
    void FormShow(QObject *sender) override;
    void B_VisualizaClick(QObject *sender) override;
    void Q_EmpresaAfterScroll();
    void Q_LinhaAfterScroll();
    void rgProcessoFabricacaoClick();
    void btnProdutoClick();
    void edtProdutoKeyDown(int key);
    void edtProdutoExit();
    void btnTurnoProducaoClick();
    void nedtTurnoProducaoKeyDown(int key);
    void nedtTurnoProducaoExit();

    // The checks before a run, in their order; a failing one warns and ends the action quietly.
    void verificaFiltro();
    // The filter as the run binds it.
    yield::YieldFilter filtro() const;
    yield::YieldMode modo() const;
    // The header texts of the reports as the screen shows them now; the process text is the
    // current row of `processList`. Each report reads it when it starts printing.
    yield::YieldReportHeader cabecalho(const db::Query *processList) const;

    // List queries.
    db::Query *Q_Empresa = nullptr;
    db::Query *Q_Linha = nullptr;
    db::Query *Q_ProcessoUnico = nullptr;
    db::Query *Q_ProcessoAgrupado = nullptr;

    // The reports and the data sets they read, those of the two assemblies below.
    db::Query *Q_RelatorioUnico = nullptr;
    db::Query *Q_RelatorioAgrupado = nullptr;
    report::Report *ppRelatorioUnico = nullptr;
    report::Report *ppRelatorioAgrupado = nullptr;

    // Fields, in tab order.
    ListPicker *cmbEmpresa = nullptr;
    ListPicker *cmbLinhaProducao = nullptr;
    TNumEdit *nedtTurnoProducao = nullptr;
    QToolButton *btnTurnoProducao = nullptr;
    QLabel *txtTurnoProducao = nullptr;
    ui::RadioGroup *rgProcessoFabricacao = nullptr;
    ListPicker *cmbProcessoUnico = nullptr;
    ListPicker *cmbProcessoAgrupado = nullptr;
    ui::DateEdit *edtInicial = nullptr;
    ui::DateEdit *edtFinal = nullptr;
    ui::RadioGroup *rgTipoPeriodo = nullptr;
    TNumEdit *edtProduto = nullptr;
    QToolButton *btnProduto = nullptr;
    QLabel *txtProduto = nullptr;
    ui::RadioGroup *rdgOpcoesImpressao = nullptr;
    // Off as the screen opens: the report then prints as it always did.
    QCheckBox *chkGrafico = nullptr;

private:
    void buildControls();
    void buildReports();
    void connectHandlers();
    void openProcessList();
    void setProductEditable(bool editable);
    // The code checks of the product and shift fields.
    void checkCode(TNumEdit *field, QLabel *caption, QVariant (*lookUp)(double code),
                   const QString &warning);
    void pickCode(TNumEdit *field, const QString &sqlPath,
                  void (TF_RRendimentoIndustrializados::*check)());

    // One per mode for the life of the window, so each report's logo is fetched at its first
    // print and kept.
    std::unique_ptr<yield::YieldReport> m_relatorioUnico;
    std::unique_ptr<yield::YieldReport> m_relatorioAgrupado;
};

// The screen the last Ex_F_RRendimentoIndustrializados call created; null once it is freed.
extern TF_RRendimentoIndustrializados *F_RRendimentoIndustrializados;
