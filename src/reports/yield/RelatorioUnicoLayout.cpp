/*
 * Lays out and fills the single-process yield report. buildRelatorioUnico builds the page frame
 * with an extra product row, then two nested groups: filter product outside, production table
 * inside. It also adds block titles, column headings, the detail band, table and product footers
 * and the summary, all from one column list. columns() gives that list, varying only the field the
 * yield column totals from. applyRelatorioUnicoHeader fills the header at print time and shows or
 * hides the OP column and the table footer by print option.
 */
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

// 101.6 sits between the description and PESO_PROGRAMADO_E at 102.7. 182.8 follows PESO_DESVIO_E
// (161.1 + 19.8 = 180.9) and comes before PESO_PROGRAMADA_S at 184.2. 263.5 comes before the yield
// column at 265.4.
constexpr std::array<double, 3> Dividers = {101.6, 182.8, 263.5};

// The first name is empty where the grouped report has "Agrupar"; compare ppLblOp here with
// ppLblOpAgrupar there.
constexpr layout::LayoutNames Names = {QLatin1StringView(), QLatin1StringView("ppLblTxtPeriodo")};

// At print time placeOrderColumns receives this same list, so renaming an entry here renames it
// for both steps.
constexpr layout::OrderColumns OrderColumnNames = {
    QLatin1StringView("ppLblOp"),        QLatin1StringView("ppTxtOp"),
    QLatin1StringView("ppLblItem"),      QLatin1StringView("ppTxtItem"),
    QLatin1StringView("ppLblDescricao"), QLatin1StringView("ppTxtDescricao"),
};

// The columns; the yield column prints nothing on detail lines and the yield of the group (or
// of everything) in its totals.
QList<Column> columns(const QString &yieldField)
{
    // Weight columns always total by Sum, so they need no totalField; subtotals add the band's
    // rows.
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
    // The yield column has no field, so detail lines print nothing in it. Each totals band names
    // its own field through yieldField, e.g. PERCENTUAL_RENDIMENTO_OP.
    Column yield;
    yield.heading = QStringLiteral("Rendimento");
    yield.format = layout::PercentFormat;
    yield.left = 265.4;
    yield.width = 17.2;
    yield.total = Column::Total::Field;
    yield.totalField = yieldField;
    // The description here is 73.0 wide, against 71.7 in the grouped report, to fit before the
    // 101.6 divider.
    QList<Column> all = layout::leadingColumns(OrderColumnNames, QStringLiteral("CODIGO_PRODUTO"),
                                               QStringLiteral("DESCRICAO_PRODUTO"), 73.0);
    all += {weight(QStringLiteral("Programado"), QStringLiteral("PESO_PROGRAMADO_E"), 102.7, 26.7),
            weight(QStringLiteral("Consumido"), QStringLiteral("PESO_CONSUMIDO_E"), 131.2, 26.7),
            weight(QStringLiteral("Desvio"), QStringLiteral("PESO_DESVIO_E"), 161.1, 19.8),
            weight(QStringLiteral("Programado"), QStringLiteral("PESO_PROGRAMADA_S"), 184.2, 26.7),
            weight(QStringLiteral("Produzida"), QStringLiteral("PESO_PRODUZIDO_S"), 212.7, 26.7),
            weight(QStringLiteral("Desvio"), QStringLiteral("PESO_DESVIO_S"), 242.6, 19.8),
            yield};
    return all;
}

} // namespace

void buildRelatorioUnico(report::Report &report)
{
    report.setObjectName(QStringLiteral("ppRelatorioUnico"));
    // This frame has an extra "Produto:" row at 36.8, so its header (42.9) and box top (37.3) sit
    // lower than the grouped report's 38.1 and 32.5.
    layout::PageFrame frame = layout::sharedPageFrame(Names, QLatin1StringView(RelatorioUnicoLogo),
                                                      {20.1, 24.3, 28.6, 32.8});
    frame.headerHeight = 42.9;
    frame.rows.append({36.8, QStringLiteral("ppLblTxtProduto"), QStringLiteral("Produto:"),
                       QStringLiteral("ppLblProduto")});
    frame.boxTop = 37.3;
    frame.closingLineTop = 42.6;
    layout::buildPageFrame(report, frame);
    const double width = layout::printableWidth();

    // The product group is added before the table group, so it is the outer one. Each table footer
    // prints before its product footer.
    report::Group *product = report.addGroup(QStringLiteral("CODIGO_PRODUTO_FILTRO"));
    product->setKeepTogether(true);
    // The print-time handler hides this group's footer through report.group(1), so the order of
    // the addGroup calls has to stay as it is.
    report::Group *table = report.addGroup(QStringLiteral("ID_TABELA_PCP"));
    table->setKeepTogether(true);

    report::Band *heading = layout::addBreakHeading(product, Names,
                                                    {.key = QLatin1StringView("ProdutoQuebra"),
                                                     .caption = QStringLiteral("Produto:"),
                                                     .captionLeft = 1.3,
                                                     .captionWidth = 12.2,
                                                     .field = QStringLiteral("P_PRODUTO_QUEBRA"),
                                                     .fieldLeft = 14.0,
                                                     .boxLeft = 101.9,
                                                     .boxWidth = 161.7,
                                                     .boxHeight = 4.5},
                                                    Dividers);
    // This rule under the block titles runs from the first divider to the printable width, 9.5
    // down the band.
    layout::addHorizontalLine(heading, QStringLiteral("ppLineBlocos"), 101.6, 9.5, width - 101.6);
    // Each title spans its block between dividers. "Peso Entrada" is 182.8 - 101.6 = 81.2 wide and
    // "Peso Saída" is 263.5 - 182.8 = 80.7 wide.
    const QList<report::Label *> blockTitles{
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
    // The headings sit 11.6 down the band, under the rule at 9.5.
    layout::addHeadings(heading, columns(QString()), 11.6);

    layout::addDetailBand(report, Names, columns(QString()), Dividers);

    report::Band *tableTotals = table->footer();
    // The table subtotals take their yield from PERCENTUAL_RENDIMENTO_OP. Their top rule starts at
    // the first divider, leaving the description columns open.
    layout::addTotalsBand(tableTotals, QLatin1StringView("Op"),
                          columns(QStringLiteral("PERCENTUAL_RENDIMENTO_OP")), Dividers);
    layout::addHorizontalLine(tableTotals, QStringLiteral("ppLineOpTopo"), 101.6, 0, width - 101.6);
    layout::addHorizontalLine(tableTotals, QStringLiteral("ppLineOpBase"), 0, 4.8, width);

    report::Band *productTotals = product->footer();
    // The product subtotals use PERCENTUAL_RENDIMENTO_PRODUTO; this band has only a bottom rule.
    layout::addTotalsBand(productTotals, QLatin1StringView("Produto"),
                          columns(QStringLiteral("PERCENTUAL_RENDIMENTO_PRODUTO")), Dividers);
    layout::addHorizontalLine(productTotals, QStringLiteral("ppLineProdutoBase"), 0, 4.8, width);

    // The overall total, with its yield from PERCENTUAL_RENDIMENTO_GERAL.
    layout::addSummary(report, Names, columns(QStringLiteral("PERCENTUAL_RENDIMENTO_GERAL")),
                       {.height = 14.3,
                        .upperRule = 1.3,
                        .labelLeft = 1.3,
                        .row = 1.9,
                        .lowerRule = 6.4});
}

void applyRelatorioUnicoHeader(report::Report &report, const YieldReportHeader &header,
                               bool &logoLoaded)
{
    layout::applySharedHeader(report, Names, QLatin1StringView(RelatorioUnicoLogo), header,
                              logoLoaded);
    // The product row is filled at each print, so a changed product filter shows on the next run.
    layout::setLabelText(report, QStringLiteral("ppLblTxtProduto"), QStringLiteral("Produto:"));
    layout::setLabelText(report, QStringLiteral("ppLblProduto"), productText(header));
    const bool perOrder = header.printOption == 1;
    // group(1) is the ID_TABELA_PCP group added second in buildRelatorioUnico. Its subtotals show
    // only for "Por Ordem Produção" (index 1).
    report.group(1)->footer()->setVisible(perOrder);
    layout::placeOrderColumns(report, OrderColumnNames, perOrder);
}

} // namespace yield
