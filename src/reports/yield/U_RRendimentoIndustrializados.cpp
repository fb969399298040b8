/*
 * Implements the PCP050 filter screen that prints the industrialised-products yield report in
 * single or grouped process mode. The company, line and process list queries cascade: moving the
 * company list rebinds and reopens the line list, and moving that reopens the process list of the
 * chosen mode. filtro() turns the controls into the query filter and cabecalho() into the printed
 * header. B_VisualizaClick validates with verificaFiltro, picks the single or grouped YieldReport,
 * opens it and sends it to the printer or preview. Each refused input shows a warning and ends the
 * running handler through ui::abortSilently.
 */
#include "reports/yield/U_RRendimentoIndustrializados.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>

#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/ListPicker.h"
#include "lookup/NumEdit.h"
#include "lookup/PesquisaStyle.h"
#include "lookup/SharedDialog.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/devices/Print.h"
#include "platform/report/model/Report.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SilentAbort.h"
#include "reports/yield/YieldHeaderLookup.h"
#include "reports/yield/YieldLists.h"
#include "reports/yield/YieldReport.h"
#include "session/DeploymentConfig.h"
#include "session/U_VELTO.h"

// Cleared by the destructor only while it still points at this window.
TF_RRendimentoIndustrializados *F_RRendimentoIndustrializados = nullptr;

namespace {

// The query is parented to owner, so the window deletes it. Every list opens on db::DataBaseAlias.
db::Query *listQuery(QObject *owner, const QString &name)
{
    auto *query = new db::Query(db::DataBaseAlias, owner);
    query->setObjectName(name);
    return query;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel *captionLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(colours);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

TNumEdit *codeField(const QString &name, QWidget *parent)
{
    auto *field = new TNumEdit(parent);
    field->setObjectName(name);
    field->setDecimals(0);
    field->setShowSeparator(false);
    field->setAlignment(Qt::AlignRight);
    field->setValue(0);
    field->setFixedWidth(70);
    return field;
}

// NoFocus keeps the button out of the tab order; the F3 key on the edit reaches it instead.
QToolButton *pickButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Pesquisar (F3)"));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Read-only state of an edit: the button-face colour while it refuses input.
void setEditable(QWidget *field, bool editable)
{
    // When editable, the application's base colour is restored; otherwise the field takes its own
    // button colour.
    QPalette colours = field->palette();
    colours.setColor(QPalette::Base, editable ? QApplication::palette().color(QPalette::Base)
                                              : colours.color(QPalette::Button));
    field->setPalette(colours);
}

} // namespace

TF_RRendimentoIndustrializados::TF_RRendimentoIndustrializados(QWidget *parent)
    : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RRendimentoIndustrializados"));
    setWindowTitle(QStringLiteral("PCP050 - Rendimento Industrializados"));

    Q_Empresa = listQuery(this, QStringLiteral("Q_Empresa"));
    Q_Linha = listQuery(this, QStringLiteral("Q_Linha"));
    Q_ProcessoUnico = listQuery(this, QStringLiteral("Q_ProcessoUnico"));
    Q_ProcessoAgrupado = listQuery(this, QStringLiteral("Q_ProcessoAgrupado"));
    Q_Empresa->setSql(yield::listSql(QStringLiteral("Q_Empresa.sql")));
    Q_Linha->setSql(yield::listSql(QStringLiteral("Q_Linha.sql")));
    Q_ProcessoUnico->setSql(yield::listSql(QStringLiteral("Q_ProcessoUnico.sql")));
    // The grouped list names its processes with the server's string aggregate, so its text is
    // completed when it is first opened on a connection.

    buildControls();
    // The reports are built before any handler runs, since B_VisualizaClick and the header sources
    // use them.
    buildReports();
    // This must come after buildControls, because it connects the widgets created there.
    connectHandlers();
    // Both buttons run B_VisualizaClick; it tells a print run by its sender.
    setImprimeHandler([this](QObject *sender) { B_VisualizaClick(sender); });
}

TF_RRendimentoIndustrializados::~TF_RRendimentoIndustrializados()
{
    if (F_RRendimentoIndustrializados == this)
        F_RRendimentoIndustrializados = nullptr;
}

void TF_RRendimentoIndustrializados::buildControls()
{
    QWidget *area = clientArea();
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    int row = 0;

    cmbEmpresa = new ListPicker(area);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setList(Q_Empresa, QStringLiteral("CODIGO_EMPRESA"),
                        QStringLiteral("RAZAO_SOCIAL"));
    grid->addWidget(fieldLabel(QStringLiteral("Empresa"), area), row, 0);
    grid->addWidget(cmbEmpresa, row++, 1);

    cmbLinhaProducao = new ListPicker(area);
    cmbLinhaProducao->setObjectName(QStringLiteral("cmbLinhaProducao"));
    cmbLinhaProducao->setList(Q_Linha, QStringLiteral("ID_LINHA_PRODUCAO"),
                              QStringLiteral("DESCRICAO"));
    grid->addWidget(fieldLabel(QStringLiteral("Linha de Produção"), area), row, 0);
    grid->addWidget(cmbLinhaProducao, row++, 1);

    nedtTurnoProducao = codeField(QStringLiteral("nedtTurnoProducao"), area);
    btnTurnoProducao = pickButton(QStringLiteral("btnTurnoProducao"), area);
    txtTurnoProducao = captionLabel(QStringLiteral("txtTurnoProducao"), yield::Todos, area);
    auto *shiftRow = new QHBoxLayout;
    shiftRow->addWidget(nedtTurnoProducao);
    shiftRow->addWidget(btnTurnoProducao);
    shiftRow->addWidget(txtTurnoProducao, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Turno Produção"), area), row, 0);
    grid->addLayout(shiftRow, row++, 1);

    rgProcessoFabricacao = new ui::RadioGroup(QString(),
                                              {QStringLiteral("Único"), QStringLiteral("Agrupado")},
                                              1, area);
    rgProcessoFabricacao->setObjectName(QStringLiteral("rgProcessoFabricacao"));
    // Item 0, "Único", is the starting mode, which is why the grouped picker below starts
    // read-only.
    rgProcessoFabricacao->setItemIndex(0);
    cmbProcessoUnico = new ListPicker(area);
    cmbProcessoUnico->setObjectName(QStringLiteral("cmbProcessoUnico"));
    cmbProcessoUnico->setList(Q_ProcessoUnico, QStringLiteral("ID_PROCESSO"),
                              QStringLiteral("DESCRICAO_PROCESSO"));
    cmbProcessoAgrupado = new ListPicker(area);
    cmbProcessoAgrupado->setObjectName(QStringLiteral("cmbProcessoAgrupado"));
    cmbProcessoAgrupado->setList(Q_ProcessoAgrupado, QStringLiteral("ID_LINHA_PRODUCAO_PROCESSO"),
                                 QStringLiteral("DESCRICAO"));
    // rgProcessoFabricacaoClick later unlocks only the picker of the chosen mode.
    cmbProcessoAgrupado->setReadOnly(true);
    // Each process picker stands beside its item of the radio group.
    rgProcessoFabricacao->grid()->addWidget(cmbProcessoUnico, 0, 1);
    rgProcessoFabricacao->grid()->addWidget(cmbProcessoAgrupado, 1, 1);
    rgProcessoFabricacao->grid()->setColumnStretch(1, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Processo de Fabricação"), area), row, 0,
                    Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(rgProcessoFabricacao, row++, 1);

    edtInicial = new ui::DateEdit(area);
    edtInicial->setObjectName(QStringLiteral("edtInicial"));
    edtFinal = new ui::DateEdit(area);
    edtFinal->setObjectName(QStringLiteral("edtFinal"));
    rgTipoPeriodo = new ui::RadioGroup(QString(),
                                       {QStringLiteral("Programação"),
                                        QStringLiteral("Encerramento")},
                                       2, area);
    rgTipoPeriodo->setObjectName(QStringLiteral("rgTipoPeriodo"));
    rgTipoPeriodo->setItemIndex(0);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(edtInicial);
    periodRow->addWidget(new QLabel(QStringLiteral("à"), area));
    periodRow->addWidget(edtFinal);
    periodRow->addWidget(rgTipoPeriodo);
    periodRow->addStretch(1);
    grid->addWidget(fieldLabel(QStringLiteral("Período"), area), row, 0);
    grid->addLayout(periodRow, row++, 1);

    edtProduto = codeField(QStringLiteral("edtProduto"), area);
    btnProduto = pickButton(QStringLiteral("btnProduto"), area);
    txtProduto = captionLabel(QStringLiteral("txtProduto"), QStringLiteral("<Todas>"), area);
    auto *productRow = new QHBoxLayout;
    productRow->addWidget(edtProduto);
    productRow->addWidget(btnProduto);
    productRow->addWidget(txtProduto, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Produto"), area), row, 0);
    grid->addLayout(productRow, row++, 1);

    rdgOpcoesImpressao = new ui::RadioGroup(QString(),
                                            {QStringLiteral("Acumulado"),
                                             QStringLiteral("Por Ordem Produção")},
                                            2, area);
    rdgOpcoesImpressao->setObjectName(QStringLiteral("rdgOpcoesImpressao"));
    rdgOpcoesImpressao->setItemIndex(0);
    chkGrafico = new QCheckBox(QStringLiteral("Gráfico"), area);
    chkGrafico->setObjectName(QStringLiteral("chkGrafico"));
    auto *printRow = new QHBoxLayout;
    printRow->addWidget(rdgOpcoesImpressao, 1);
    printRow->addWidget(chkGrafico);
    grid->addWidget(fieldLabel(QStringLiteral("Opções de Impressão"), area), row, 0);
    grid->addLayout(printRow, row++, 1);
    // The empty row after the last filter takes the spare height, keeping the rows at the top.
    grid->setRowStretch(row, 1);

    // The chain covers every input, radio items included. The pick buttons are left out, since
    // they take no focus.
    QWidget::setTabOrder(cmbEmpresa, cmbLinhaProducao);
    QWidget::setTabOrder(cmbLinhaProducao, nedtTurnoProducao);
    QWidget::setTabOrder(nedtTurnoProducao, rgProcessoFabricacao->item(0));
    QWidget::setTabOrder(rgProcessoFabricacao->item(0), rgProcessoFabricacao->item(1));
    QWidget::setTabOrder(rgProcessoFabricacao->item(1), cmbProcessoUnico);
    QWidget::setTabOrder(cmbProcessoUnico, cmbProcessoAgrupado);
    QWidget::setTabOrder(cmbProcessoAgrupado, edtInicial);
    QWidget::setTabOrder(edtInicial, edtFinal);
    QWidget::setTabOrder(edtFinal, rgTipoPeriodo->item(0));
    QWidget::setTabOrder(rgTipoPeriodo->item(0), rgTipoPeriodo->item(1));
    QWidget::setTabOrder(rgTipoPeriodo->item(1), edtProduto);
    QWidget::setTabOrder(edtProduto, rdgOpcoesImpressao->item(0));
    QWidget::setTabOrder(rdgOpcoesImpressao->item(0), rdgOpcoesImpressao->item(1));
    QWidget::setTabOrder(rdgOpcoesImpressao->item(1), chkGrafico);

    // The base keeps its own fixed size; this screen has room for its six rows of filters.
    setFixedSize(642, 362 + Panel_ToolBar->extraHeight());
}

void TF_RRendimentoIndustrializados::connectHandlers()
{
    // The cascades run inside whatever handler moved the list, so their failures travel with it.
    connect(Q_Empresa, &db::Query::afterScroll, this, [this] { Q_EmpresaAfterScroll(); });
    connect(Q_Linha, &db::Query::afterScroll, this, [this] { Q_LinhaAfterScroll(); });

    // The clicked signal's index is ignored; the handler reads itemIndex() itself.
    connect(rgProcessoFabricacao, &ui::RadioGroup::clicked, this,
            ui::guarded(rgProcessoFabricacao, [this](int) { rgProcessoFabricacaoClick(); }));
    connect(btnProduto, &QToolButton::clicked, this,
            ui::guarded(btnProduto, [this] { btnProdutoClick(); }));
    connect(btnTurnoProducao, &QToolButton::clicked, this,
            ui::guarded(btnTurnoProducao, [this] { btnTurnoProducaoClick(); }));
    // Only the key is used. Any F3, with or without modifiers, opens the search.
    connect(edtProduto, &TNumEdit::keyDown, this,
            ui::guarded(edtProduto,
                        [this](int key, Qt::KeyboardModifiers) { edtProdutoKeyDown(key); }));
    connect(nedtTurnoProducao, &TNumEdit::keyDown, this,
            ui::guarded(nedtTurnoProducao,
                        [this](int key, Qt::KeyboardModifiers) { nedtTurnoProducaoKeyDown(key); }));
    // Leaving a code field checks the code; see checkCode for the abort on an unknown one.
    connect(edtProduto, &TNumEdit::exited, this,
            ui::guarded(edtProduto, [this] { edtProdutoExit(); }));
    connect(nedtTurnoProducao, &TNumEdit::exited, this,
            ui::guarded(nedtTurnoProducao, [this] { nedtTurnoProducaoExit(); }));
}

void TF_RRendimentoIndustrializados::FormShow(QObject *sender)
{
    // The base handler runs first, before the lists and dates are set.
    TF_Print_Form5::FormShow(sender);
    // Closing before opening makes the company list be read again each time the window is shown.
    Q_Empresa->close();
    Q_Empresa->open();
    cmbEmpresa->setKey(QVariant(qlonglong(EmpresaAtual().toLongLong())));
    // Both dates start at the server's date, so an unchanged filter covers that single day.
    edtInicial->setValue(DataServidor().date());
    edtFinal->setValue(DataServidor().date());
}

void TF_RRendimentoIndustrializados::Q_EmpresaAfterScroll()
{
    // The line list must be closed before its CODIGO_EMPRESA parameter is rebound to the current
    // company.
    Q_Linha->close();
    Q_Linha->paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setAsFloat(Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    Q_Linha->open();
    // The line picker's key is set to 0 after each company change.
    cmbLinhaProducao->setKey(QVariant(qlonglong(0)));
}

void TF_RRendimentoIndustrializados::Q_LinhaAfterScroll()
{
    // Both lists are closed, so the one not in use is not left bound to the previous line.
    Q_ProcessoUnico->close();
    Q_ProcessoAgrupado->close();
    openProcessList();
}

// Binds and opens the process list of the current mode and selects its first entry.
void TF_RRendimentoIndustrializados::openProcessList()
{
    const bool grouped = rgProcessoFabricacao->itemIndex() == 1;
    db::Query *list = grouped ? Q_ProcessoAgrupado : Q_ProcessoUnico;
    // The grouped list's SQL is loaded once. After that, sql() is no longer empty and this is
    // skipped.
    if (grouped && list->sql().isEmpty()) {
        yield::loadProcessoAgrupado(*list);
    }
    // A closed or empty line list binds 0; the company value follows the same rule.
    const double line = Q_Linha->isOpen() && !Q_Linha->isEmpty()
                            ? Q_Linha->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat()
                            : 0.0;
    const double company = Q_Empresa->isOpen() && !Q_Empresa->isEmpty()
                               ? Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()
                               : 0.0;
    list->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(line);
    list->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(company);
    list->open();
    const QString keyField = grouped ? QStringLiteral("ID_LINHA_PRODUCAO_PROCESSO")
                                     : QStringLiteral("ID_PROCESSO");
    // Takes the key of row 0, not of the current row. An empty list gives 0.
    const double first = list->isEmpty()
                             ? 0.0
                             : list->fieldAt(0, list->fieldByName(keyField).index()).asFloat();
    (grouped ? cmbProcessoAgrupado : cmbProcessoUnico)->setKey(first);
}

void TF_RRendimentoIndustrializados::rgProcessoFabricacaoClick()
{
    // Closes both lists, locks both pickers and then unlocks only the chosen mode's, so exactly
    // one picker is editable.
    Q_ProcessoUnico->close();
    Q_ProcessoAgrupado->close();
    cmbProcessoUnico->setReadOnly(true);
    cmbProcessoAgrupado->setReadOnly(true);
    const bool grouped = rgProcessoFabricacao->itemIndex() == 1;
    (grouped ? cmbProcessoAgrupado : cmbProcessoUnico)->setReadOnly(false);
    edtProduto->setValue(0);
    txtProduto->setText(grouped ? QString() : yield::Todos);
    setProductEditable(!grouped);
    openProcessList();
}

void TF_RRendimentoIndustrializados::setProductEditable(bool editable)
{
    edtProduto->setReadOnly(!editable);
    setEditable(edtProduto, editable);
    btnProduto->setEnabled(editable);
}

// The shared search dialog runs the named query. A null result means nothing was chosen, and the
// field stays as it was. Otherwise the code is written and the same check as leaving the field
// runs, which can abort this handler.
void TF_RRendimentoIndustrializados::pickCode(TNumEdit *field, const QString &sqlPath,
                                              void (TF_RRendimentoIndustrializados::*check)())
{
    field->setFocus(Qt::OtherFocusReason);
    const QVariant chosen = sharedDialog(F_PesquisaGlobal5, "F_PesquisaGlobal5")
                                .Open(yield::listSql(sqlPath), 1, 2, 3, pgWordSearch, QString());
    if (chosen.isNull())
        return;
    field->setValue(chosen.toDouble());
    (this->*check)();
}

void TF_RRendimentoIndustrializados::btnProdutoClick()
{
    // Needed because F3 on the product edit calls this even while the button is disabled in
    // grouped mode.
    if (!btnProduto->isEnabled())
        return;
    pickCode(edtProduto, QStringLiteral("ProdutoPesquisa.sql"),
             &TF_RRendimentoIndustrializados::edtProdutoExit);
}

void TF_RRendimentoIndustrializados::edtProdutoKeyDown(int key)
{
    // F3 clicks the button even when it is disabled; the click then does nothing.
    if (key == Qt::Key_F3)
        btnProdutoClick();
}

// Unlike the product button, this has no enabled check; nothing on this screen disables the shift
// button.
void TF_RRendimentoIndustrializados::btnTurnoProducaoClick()
{
    pickCode(nedtTurnoProducao, QStringLiteral("TurnoPesquisa.sql"),
             &TF_RRendimentoIndustrializados::nedtTurnoProducaoExit);
}

void TF_RRendimentoIndustrializados::nedtTurnoProducaoKeyDown(int key)
{
    if (key == Qt::Key_F3)
        btnTurnoProducaoClick();
}

void TF_RRendimentoIndustrializados::checkCode(TNumEdit *field, QLabel *caption,
                                               QVariant (*lookUp)(double code),
                                               const QString &warning)
{
    const double code = field->value();
    if (code == 0) {
        caption->setText(yield::Todos);
        return;
    }
    const QVariant found = lookUp(code);
    if (!found.isNull()) {
        caption->setText(found.toString());
        return;
    }
    ui::Dialogs::warning(warning);
    caption->setText(yield::Todos);
    field->setValue(0);
    ui::abortSilently();
}

void TF_RRendimentoIndustrializados::edtProdutoExit()
{
    checkCode(edtProduto, txtProduto, yield::descricaoProduto,
              QStringLiteral("Produto não cadastrado no Sistema!"));
}

void TF_RRendimentoIndustrializados::nedtTurnoProducaoExit()
{
    checkCode(nedtTurnoProducao, txtTurnoProducao, yield::descricaoTurno,
              QStringLiteral("Turno Produção não cadastrado no Sistema!"));
}

void TF_RRendimentoIndustrializados::verificaFiltro()
{
    // Each refusal aborts, so a later check never runs after a failed one.
    const auto refuse = [](const QString &text) {
        ui::Dialogs::warning(text);
        ui::abortSilently();
    };
    // The date must be filled and after ui::DateEdit::dayZero().
    if (edtInicial->isEmpty() || edtInicial->date() <= ui::DateEdit::dayZero())
        refuse(QStringLiteral("Atenção! É necessário informar a Data Inicial."));
    if (edtFinal->isEmpty() || edtFinal->date() <= ui::DateEdit::dayZero())
        refuse(QStringLiteral("Atenção! É necessário informar a Data Final."));
    // Example: a start on the 10th and an end on the 5th of the same month is refused; equal dates
    // pass.
    if (edtFinal->date() < edtInicial->date())
        refuse(QStringLiteral("Atenção! A Data Inicial não pode ser maior que a Final."));
    // The lists decide, not the pickers: a list with rows passes even when nothing is shown.
    const bool grouped = rgProcessoFabricacao->itemIndex() == 1;
    const db::Query *list = grouped ? Q_ProcessoAgrupado : Q_ProcessoUnico;
    // The message names the line shown in the line picker and the mode that has no processes.
    if (!list->isOpen() || list->isEmpty()) {
        refuse(QStringLiteral("Atenção!  A Linha de Produção (") + cmbLinhaProducao->currentText()
               + (grouped ? QStringLiteral(") não possui processos agrupados. Por favor verifique.")
                          : QStringLiteral(") não possui processo único. Por favor verifique.")));
    }
}

yield::YieldMode TF_RRendimentoIndustrializados::modo() const
{
    return rgProcessoFabricacao->itemIndex() == 1 ? yield::YieldMode::Grouped
                                                  : yield::YieldMode::Single;
}

yield::YieldFilter TF_RRendimentoIndustrializados::filtro() const
{
    yield::YieldFilter filter;
    // Picker keys and code values are passed as doubles. Codes left at 0 go through as 0.
    filter.company = cmbEmpresa->key().toDouble();
    filter.line = cmbLinhaProducao->key().toDouble();
    filter.shift = nedtTurnoProducao->value();
    filter.product = edtProduto->value();
    // The process key is always read from the single-mode picker, in either mode.
    filter.process = cmbProcessoUnico->key().toDouble();
    // groupKey is read from the current row of the grouped list, and only while that list is open
    // with rows. In single mode rgProcessoFabricacaoClick closes it, so groupKey keeps its
    // default.
    if (Q_ProcessoAgrupado->isOpen() && !Q_ProcessoAgrupado->isEmpty())
        filter.groupKey = Q_ProcessoAgrupado->fieldByName(QStringLiteral("AGRUPAR")).asString();
    filter.firstDay = edtInicial->value();
    filter.lastDay = edtFinal->value();
    filter.periodType = rgTipoPeriodo->itemIndex();
    filter.printOption = rdgOpcoesImpressao->itemIndex();
    return filter;
}

void TF_RRendimentoIndustrializados::buildReports()
{
    // The window owns both reports. The raw pointers set below point into them and stay valid for
    // the window's life.
    m_relatorioUnico = std::make_unique<yield::YieldReport>(yield::YieldMode::Single);
    m_relatorioAgrupado = std::make_unique<yield::YieldReport>(yield::YieldMode::Grouped);
    // The reports read the screen when they start printing (the preview's print too), inside
    // the run whose guard reports their failures.
    m_relatorioUnico->setHeaderSource([this] { return cabecalho(Q_ProcessoUnico); });
    // Each header source reads the process description from its own mode's list.
    m_relatorioAgrupado->setHeaderSource([this] { return cabecalho(Q_ProcessoAgrupado); });
    Q_RelatorioUnico = &m_relatorioUnico->dataSet();
    Q_RelatorioAgrupado = &m_relatorioAgrupado->dataSet();
    ppRelatorioUnico = &m_relatorioUnico->report();
    ppRelatorioAgrupado = &m_relatorioAgrupado->report();
}

yield::YieldReportHeader TF_RRendimentoIndustrializados::cabecalho(
    const db::Query *processList) const
{
    yield::YieldReportHeader header;
    // Company and line texts come from the current rows of their lists, not from the pickers.
    header.company = Q_Empresa->fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    header.line = Q_Linha->fieldByName(QStringLiteral("DESCRICAO")).asString();
    header.shift = txtTurnoProducao->text();
    // The dates go into the header as the edits display them, not reformatted.
    header.firstDay = edtInicial->displayedText();
    header.lastDay = edtFinal->displayedText();
    header.periodType = rgTipoPeriodo->itemIndex();
    header.product = edtProduto->value();
    header.productCode = edtProduto->text();
    header.productName = txtProduto->text();
    header.process = processList->fieldByName(QStringLiteral("DESCRICAO")).asString();
    header.printOption = rdgOpcoesImpressao->itemIndex();
    header.user = UsuarioBanco();
    return header;
}

void TF_RRendimentoIndustrializados::B_VisualizaClick(QObject *sender)
{
    // The base runs first. verificaFiltro then aborts on bad input before any report is chosen or
    // opened.
    TF_Print_Form5::B_VisualizaClick(sender);
    verificaFiltro();
    yield::YieldReport &relatorio = modo() == yield::YieldMode::Grouped ? *m_relatorioAgrupado
                                                                        : *m_relatorioUnico;
    // The tolerance is read as the report runs, so a plant that changes it needs no restart.
    const bool grafico = chkGrafico->isChecked();
    // The deployment configuration is read only when a chart is wanted; without one,
    // yield::DefaultYieldTolerance is passed.
    relatorio.setChart(grafico, grafico ? session::DeploymentConfig::load().yieldTolerancePoints()
                                        : yield::DefaultYieldTolerance);
    // When open finds no data, yield::SemDados is shown as an error and nothing is printed or
    // previewed.
    if (!relatorio.open(filtro())) {
        ui::Dialogs::error(yield::SemDados.toString());
        return;
    }
    // setImprimeHandler routes the print button here too, so B_Imprime as sender selects the
    // printer path.
    if (sender == B_Imprime) {
        // Printing to a file is allowed for this run, and the device is set to the printer before
        // report::print.
        relatorio.report().setAllowPrintToFile(true);
        relatorio.report().setDeviceType(report::printerDeviceName);
        const report::PrintResult result = report::print(relatorio.report());
        // With no printer installed the pages went to the spool folder: say where.
        if (!result.message.isEmpty())
            ui::Dialogs::information(result.message);
        return;
    }
    relatorio.report().setDeviceType(report::screenDeviceName);
    db::Query &dataSet = relatorio.dataSet();
    // The guard closes the data set when Preview returns, or when an abort unwinds through it.
    const auto closeDataSet = qScopeGuard([&dataSet] { dataSet.close(); });
    Preview(sender, relatorio.report(), &dataSet);
}
