#include "reports/yield/RelatorioUnicoLayout.h"

#include "platform/report/model/Group.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/Report.h"
#include "reports/yield/YieldPageFrame.h"
#include "reports/yield/YieldReportHeader.h"

#include <array>

namespace yield {
namespace {

using layout::Column;

constexpr std::array<double, 3> Dividers = {101.6, 182.8, 263.5};

constexpr layout::OrderColumns OrderColumnNames = {
    QLatin1StringView("ppLblOp"), QLatin1StringView("ppTxtOp"),
    QLatin1StringView("ppLblItem"), QLatin1StringView("ppTxtItem"),
    QLatin1StringView("ppLblDescricao"), QLatin1StringView("ppTxtDescricao"),
};

// The columns; the yield column prints nothing on detail lines and the yield of the group (or
// of everything) in its totals.
QList<Column> columns(const QString &yieldField)
{
    const auto weight = [](const QString &heading, const QString &field, double left,
                           double width) {
        Column column;
        column.heading = heading;
        column.field = field;
        column.format = layout::WeightFormat;
        column.left = left;
        column.width = width;
        column.total = Column::Total::Sum;
        return column;
    };
    Column yield;
    yield.heading = QStringLiteral("Rendimento");
    yield.format = layout::PercentFormat;
    yield.left = 265.4;
    yield.width = 17.2;
    yield.total = Column::Total::Field;
    yield.totalField = yieldField;
    QList<Column> all = layout::leadingColumns(OrderColumnNames, QStringLiteral("CODIGO_PRODUTO"),
                                               QStringLiteral("DESCRICAO_PRODUTO"), 73.0);
    all += {
            weight(QStringLiteral("Programado"), QStringLiteral("PESO_PROGRAMADO_E"), 102.7, 26.7),
            weight(QStringLiteral("Consumido"), QStringLiteral("PESO_CONSUMIDO_E"), 131.2, 26.7),
            weight(QStringLiteral("Desvio"), QStringLiteral("PESO_DESVIO_E"), 161.1, 19.8),
            weight(QStringLiteral("Programado"), QStringLiteral("PESO_PROGRAMADA_S"), 184.2,
                   26.7),
            weight(QStringLiteral("Produzida"), QStringLiteral("PESO_PRODUZIDO_S"), 212.7, 26.7),
            weight(QStringLiteral("Desvio"), QStringLiteral("PESO_DESVIO_S"), 242.6, 19.8),
            yield};
    return all;
}

} // namespace

void buildRelatorioUnico(report::Report &report)
{
    report.setObjectName(QStringLiteral("ppRelatorioUnico"));
    layout::PageFrame frame;
    frame.logoName = QLatin1String(RelatorioUnicoLogo);
    frame.titleName = QStringLiteral("ppLblTitulo");
    frame.userName = QStringLiteral("ppLblUsuario");
    frame.headerHeight = 42.9;
    frame.rows = {
        {20.1, QStringLiteral("ppLblTxtEmpresa"), QStringLiteral("Empresa:"),
         QStringLiteral("ppLblEmpresa")},
        {24.3, QStringLiteral("ppLblTxtLinhaProducao"), QStringLiteral("Linha de Produção:"),
         QStringLiteral("ppLblLinhaProducao")},
        {28.6, QStringLiteral("ppLblTxtTurnoProducao"), QStringLiteral("Turno Produção:"),
         QStringLiteral("ppLblTurnoProducao")},
        {32.8, QStringLiteral("ppLblTxtPeriodo"), QString(), QStringLiteral("ppLblPeriodo")},
        {36.8, QStringLiteral("ppLblTxtProduto"), QStringLiteral("Produto:"),
         QStringLiteral("ppLblProduto")},
    };
    frame.boxTop = 37.3;
    frame.closingLineTop = 42.6;
    layout::buildPageFrame(report, frame);
    const double width = layout::printableWidth();

    report::Group *product = report.addGroup(QStringLiteral("CODIGO_PRODUTO_FILTRO"));
    product->setKeepTogether(true);
    report::Group *table = report.addGroup(QStringLiteral("ID_TABELA_PCP"));
    table->setKeepTogether(true);

    report::Band *heading = product->header();
    heading->setHeight(16.1);
    layout::addLabel(heading, QStringLiteral("ppLblTxtProdutoQuebra"), QStringLiteral("Produto:"),
                     1.3, 1.6, 12.2, Qt::AlignRight, true);
    layout::addField(heading, QStringLiteral("ppTxtProdutoQuebra"),
                     QStringLiteral("P_PRODUTO_QUEBRA"), 14.0, 1.6, 87.0, Qt::AlignLeft, true);
    layout::addHeadingBox(heading, QStringLiteral("ppShapeTitulos"), 101.9, 6.4, 161.7, 4.5);
    layout::addHorizontalLine(heading, QStringLiteral("ppLineGrupoTopo"), 0, 6.1, width);
    layout::addHorizontalLine(heading, QStringLiteral("ppLineGrupoBase"), 0, 16.1, width);
    layout::addVerticalLines(heading, QStringLiteral("ppLineGrupoColuna"), Dividers, 6.1);
    layout::addHorizontalLine(heading, QStringLiteral("ppLineBlocos"), 101.6, 9.5,
                              width - 101.6);
    const QList<report::Label *> blockTitles {
        layout::addLabel(heading, QStringLiteral("ppLblBlocoEntrada"),
                         QStringLiteral("Peso Entrada"), 101.6, 7.1, 182.8 - 101.6,
                         Qt::AlignHCenter),
        layout::addLabel(heading, QStringLiteral("ppLblBlocoSaida"), QStringLiteral("Peso Saída"),
                         182.8, 7.1, 263.5 - 182.8, Qt::AlignHCenter),
        layout::addLabel(heading, QStringLiteral("ppLblBlocoPercentual"), QStringLiteral("%"),
                         263.5, 7.1, width - 263.5, Qt::AlignHCenter)};
    // The rule under the block titles is 2.4 mm below their top: at 8 points it would run
    // through the letters, at 7 they stand on it.
    for (report::Label *title : blockTitles)
        title->setFont(title->font().family(), 7);
    layout::addHeadings(heading, columns(QString()), 11.6);

    report::Band *detail = report.detail();
    detail->setHeight(4.0);
    layout::addDetailFields(detail, columns(QString()), 0.3);
    layout::addVerticalLines(detail, QStringLiteral("ppLineDetalheColuna"), Dividers, 0);

    report::Band *tableTotals = table->footer();
    tableTotals->setHeight(4.8);
    layout::addTotals(tableTotals, QStringLiteral("ppDBCalcOp"),
                      columns(QStringLiteral("PERCENTUAL_RENDIMENTO_OP")), 0.6);
    layout::addVerticalLines(tableTotals, QStringLiteral("ppLineOpColuna"), Dividers, 0);
    layout::addHorizontalLine(tableTotals, QStringLiteral("ppLineOpTopo"), 101.6, 0,
                              width - 101.6);
    layout::addHorizontalLine(tableTotals, QStringLiteral("ppLineOpBase"), 0, 4.8, width);

    report::Band *productTotals = product->footer();
    productTotals->setHeight(4.8);
    layout::addTotals(productTotals, QStringLiteral("ppDBCalcProduto"),
                      columns(QStringLiteral("PERCENTUAL_RENDIMENTO_PRODUTO")), 0.6);
    layout::addVerticalLines(productTotals, QStringLiteral("ppLineProdutoColuna"), Dividers, 0);
    layout::addHorizontalLine(productTotals, QStringLiteral("ppLineProdutoBase"), 0, 4.8, width);

    report::Band *summary = report.summary();
    summary->setHeight(14.3);
    layout::addHorizontalLine(summary, QStringLiteral("ppLineTotalTopo"), 0, 1.3, width);
    layout::addLabel(summary, QStringLiteral("ppLblTotal"), QStringLiteral("TOTAL"), 1.3, 1.9,
                     20.0, Qt::AlignLeft, true);
    layout::addTotals(summary, QStringLiteral("ppDBCalcGeral"),
                      columns(QStringLiteral("PERCENTUAL_RENDIMENTO_GERAL")), 1.9);
    layout::addHorizontalLine(summary, QStringLiteral("ppLineTotalBase"), 0, 6.4, width);
}

void applyRelatorioUnicoHeader(report::Report &report, const YieldReportHeader &header,
                               bool &logoLoaded)
{
    layout::loadLogoOnce(report, QLatin1String(RelatorioUnicoLogo), logoLoaded);
    layout::setLabelText(report, QStringLiteral("ppLblEmpresa"), header.company);
    layout::setLabelText(report, QStringLiteral("ppLblLinhaProducao"), header.line);
    layout::setLabelText(report, QStringLiteral("ppLblTurnoProducao"), header.shift);
    layout::setLabelText(report, QStringLiteral("ppLblTxtPeriodo"), periodCaption(header));
    layout::setLabelText(report, QStringLiteral("ppLblPeriodo"), periodText(header));
    layout::setLabelText(report, QStringLiteral("ppLblTxtProduto"), QStringLiteral("Produto:"));
    layout::setLabelText(report, QStringLiteral("ppLblProduto"), productText(header));
    layout::setLabelText(report, QStringLiteral("ppLblTitulo"), titleText(header));
    layout::setLabelText(report, QStringLiteral("ppLblUsuario"), header.user);
    const bool perOrder = header.printOption == 1;
    report.group(1)->footer()->setVisible(perOrder);
    layout::placeOrderColumns(report, OrderColumnNames, perOrder);
}

} // namespace yield
