/*
 * Lays out and fills the grouped-process yield report. buildRelatorioAgrupado builds the page
 * frame, a group per production line whose heading carries the two process names and the column
 * headings, the detail band, the line footer totals and the summary. Every band gets the same
 * column list from columns(), and only the total suffix differs between them.
 * applyRelatorioAgrupadoHeader is the later, print-time step. It hands the shared helpers the same
 * Names and OrderColumnNames that the build used.
 */
#include "reports/yield/RelatorioAgrupadoLayout.h"

#include "platform/report/model/DataText.h"
#include "platform/report/model/Group.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/Report.h"
#include "reports/yield/YieldPageFrame.h"
#include "reports/yield/YieldReportHeader.h"

#include <array>

namespace yield {
namespace {

using layout::Column;

// These are the vertical rules between column blocks. 99.5 sits between the description (ending at
// 71.7 wide) and PESO_ENTRADA_1 at 100.3. 194.2 follows RENDIMENTO_1 (177.0 + 16.7 = 193.7) and
// comes before PESO_SAIDA_2 at 195.8. 263.5 comes before RENDIMENTO_TOTAL at 265.4.
constexpr std::array<double, 3> Dividers = {99.5, 194.2, 263.5};

// Build and print time both receive these names, so both steps work on one set of object names.
// The single report's counterpart has an empty first name.
constexpr layout::LayoutNames Names = {QLatin1StringView("Agrupar"),
                                       QLatin1StringView("ppTxtPeriodoAgrupar")};

// Label and field names of the OP, item and description columns, in pairs. At print time
// placeOrderColumns receives the same list, along with whether the print option is per production
// order.
constexpr layout::OrderColumns OrderColumnNames = {
    QLatin1StringView("ppLblOpAgrupar"),        QLatin1StringView("ppTxtOpAgrupar"),
    QLatin1StringView("ppLblItemAgrupar"),      QLatin1StringView("ppTxtItemAgrupar"),
    QLatin1StringView("ppLblDescricaoAgrupar"), QLatin1StringView("ppTxtDescricaoAgrupar"),
};

// The columns. In totals the weights are summed over the band's lines, while the deviations
// and yields are the query's figures of the line (suffix "_LINHA") or of everything ("_GERAL").
QList<Column> columns(const QString &totalSuffix)
{
    // Every figure column totals in its band. For summed columns, totalField is still filled but
    // Sum decides. Example: DESVIO_1 with suffix "_LINHA" totals from DESVIO_1_LINHA; with the
    // empty suffix, totalField is just DESVIO_1.
    const auto figure = [&totalSuffix](const QString &heading, const QString &field,
                                       const QString &format, double left, double width,
                                       bool summed) {
        Column column;
        column.heading = heading;
        column.field = field;
        column.format = format;
        column.left = left;
        column.width = width;
        column.total = summed ? Column::Total::Sum : Column::Total::Field;
        column.totalField = field + totalSuffix;
        return column;
    };
    const QString &weight = layout::WeightFormat;
    const QString &percent = layout::PercentFormat;
    // The OP, item and description columns come first. The figures are appended after them,
    // starting at 100.3, just right of the 99.5 divider.
    QList<Column> all = layout::leadingColumns(OrderColumnNames,
                                               QStringLiteral("CODIGO_PRODUTO_FINAL"),
                                               QStringLiteral("DESCRICAO_PRODUTO_FINAL"), 71.7);
    all += {figure(QStringLiteral("Peso Entrada"), QStringLiteral("PESO_ENTRADA_1"), weight, 100.3,
                   27.5, true),
            figure(QStringLiteral("Peso Saída"), QStringLiteral("PESO_SAIDA_1"), weight, 128.9,
                   27.5, true),
            figure(QStringLiteral("Desvio"), QStringLiteral("DESVIO_1"), weight, 158.8, 16.7,
                   false),
            figure(QStringLiteral("% Rend."), QStringLiteral("RENDIMENTO_1"), percent, 177.0, 16.7,
                   false),
            figure(QStringLiteral("Peso Saída"), QStringLiteral("PESO_SAIDA_2"), weight, 195.8,
                   27.5, true),
            figure(QStringLiteral("Desvio"), QStringLiteral("DESVIO_2"), weight, 226.2, 16.7,
                   false),
            figure(QStringLiteral("% Rend."), QStringLiteral("RENDIMENTO_2"), percent, 245.8, 16.7,
                   false),
            figure(QStringLiteral("Rendimento"), QStringLiteral("RENDIMENTO_TOTAL"), percent, 265.4,
                   17.2, false)};
    return all;
}

} // namespace

void buildRelatorioAgrupado(report::Report &report)
{
    report.setObjectName(QStringLiteral("ppRelatorioAgrupado"));
    // The heights set after sharedPageFrame are this report's own. buildPageFrame has to run after
    // them, since it is given the frame as it stands then.
    layout::PageFrame frame = layout::sharedPageFrame(Names,
                                                      QLatin1StringView(RelatorioAgrupadoLogo),
                                                      {20.9, 25.1, 28.8, 32.5});
    frame.headerHeight = 38.1;
    frame.boxTop = 32.5;
    frame.closingLineTop = 37.8;
    layout::buildPageFrame(report, frame);
    const double width = layout::printableWidth();

    // One group per ID_LINHA_PRODUCAO, so the data set has to arrive ordered by line for each
    // line's rows to stay in one group.
    report::Group *line = report.addGroup(QStringLiteral("ID_LINHA_PRODUCAO"));
    line->setKeepTogether(true);

    report::Band *heading = layout::addBreakHeading(line, Names,
                                                    {.key = QLatin1StringView("Linha"),
                                                     .caption = QStringLiteral("Linha Produção:"),
                                                     .captionLeft = 0.3,
                                                     .captionWidth = 24.5,
                                                     .field = QStringLiteral("P_DESCRICAO_LINHA"),
                                                     .fieldLeft = 25.1,
                                                     .boxLeft = 99.7,
                                                     .boxWidth = 163.8,
                                                     .boxHeight = 4.8},
                                                    Dividers);
    // This rule under the process names runs from the first divider at 99.5 to 263.5 (99.5 +
    // 164.0), the last divider.
    layout::addHorizontalLine(heading, QStringLiteral("ppLineBlocosAgrupar"), 99.5, 11.1, 164.0);
    // The first process name is centred over its block: 100.3 + 93.4 = 193.7, just left of the
    // 194.2 divider.
    layout::addField(heading, QStringLiteral("ppTxtProcesso1Agrupar"),
                     QStringLiteral("DESCRICAO_PROCESSO_1"), 100.3, 7.1, 93.4, Qt::AlignHCenter);
    // The second process name spans 195.3 to 262.5 (195.3 + 67.2), inside the 194.2 to 263.5
    // block.
    layout::addField(heading, QStringLiteral("ppTxtProcesso2Agrupar"),
                     QStringLiteral("DESCRICAO_PROCESSO_2"), 195.3, 7.1, 67.2, Qt::AlignHCenter);
    // The "%" title spans from the last divider to the printable width, above RENDIMENTO_TOTAL.
    layout::addLabel(heading, QStringLiteral("ppLblBlocoPercentualAgrupar"), QStringLiteral("%"),
                     263.5, 7.4, width - 263.5, Qt::AlignHCenter);
    // The headings need no total suffix, so any suffix would do here; they sit 12.2 down the
    // heading band, below the 11.1 rule.
    layout::addHeadings(heading, columns(QString()), 12.2);

    // The detail band prints each column's field. The suffix only matters to the totals bands.
    layout::addDetailBand(report, Names, columns(QString()), Dividers);

    report::Band *lineTotals = line->footer();
    // The line footer totals: weights summed over the line's rows, with deviations and yields from
    // the _LINHA fields.
    layout::addTotalsBand(lineTotals, QLatin1StringView("Linha"), columns(QStringLiteral("_LINHA")),
                          Dividers);
    layout::addHorizontalLine(lineTotals, QStringLiteral("ppLineLinhaTopo"), 0, 0, width);
    layout::addHorizontalLine(lineTotals, QStringLiteral("ppLineLinhaBase"), 0, 4.8, width);

    // The grand total uses the "_GERAL" fields for the non-summed columns, e.g.
    // RENDIMENTO_TOTAL_GERAL.
    layout::addSummary(report, Names, columns(QStringLiteral("_GERAL")),
                       {.height = 14.0,
                        .upperRule = 2.4,
                        .labelLeft = 0.0,
                        .row = 3.4,
                        .lowerRule = 7.4});
}

void applyRelatorioAgrupadoHeader(report::Report &report, const YieldReportHeader &header,
                                  bool &logoLoaded)
{
    layout::applySharedHeader(report, Names, QLatin1StringView(RelatorioAgrupadoLogo), header,
                              logoLoaded);
    // printOption is the index of the print-option radio group, so 1 means "Por Ordem Produção"
    // and 0 means "Acumulado".
    layout::placeOrderColumns(report, OrderColumnNames, header.printOption == 1);
}

} // namespace yield
