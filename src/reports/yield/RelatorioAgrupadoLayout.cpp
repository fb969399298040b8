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

constexpr std::array<double, 3> Dividers = {99.5, 194.2, 263.5};

constexpr layout::OrderColumns OrderColumnNames = {
    QLatin1StringView("ppLblOpAgrupar"), QLatin1StringView("ppTxtOpAgrupar"),
    QLatin1StringView("ppLblItemAgrupar"), QLatin1StringView("ppTxtItemAgrupar"),
    QLatin1StringView("ppLblDescricaoAgrupar"), QLatin1StringView("ppTxtDescricaoAgrupar"),
};

// The columns. In totals the weights are summed over the band's lines, while the deviations
// and yields are the query's figures of the line (suffix "_LINHA") or of everything ("_GERAL").
QList<Column> columns(const QString &totalSuffix)
{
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
    QList<Column> all = layout::leadingColumns(OrderColumnNames,
                                               QStringLiteral("CODIGO_PRODUTO_FINAL"),
                                               QStringLiteral("DESCRICAO_PRODUTO_FINAL"), 71.7);
    all += {
            figure(QStringLiteral("Peso Entrada"), QStringLiteral("PESO_ENTRADA_1"), weight,
                   100.3, 27.5, true),
            figure(QStringLiteral("Peso Saída"), QStringLiteral("PESO_SAIDA_1"), weight, 128.9,
                   27.5, true),
            figure(QStringLiteral("Desvio"), QStringLiteral("DESVIO_1"), weight, 158.8, 16.7,
                   false),
            figure(QStringLiteral("% Rend."), QStringLiteral("RENDIMENTO_1"), percent, 177.0,
                   16.7, false),
            figure(QStringLiteral("Peso Saída"), QStringLiteral("PESO_SAIDA_2"), weight, 195.8,
                   27.5, true),
            figure(QStringLiteral("Desvio"), QStringLiteral("DESVIO_2"), weight, 226.2, 16.7,
                   false),
            figure(QStringLiteral("% Rend."), QStringLiteral("RENDIMENTO_2"), percent, 245.8,
                   16.7, false),
            figure(QStringLiteral("Rendimento"), QStringLiteral("RENDIMENTO_TOTAL"), percent,
                   265.4, 17.2, false)};
    return all;
}

} // namespace

void buildRelatorioAgrupado(report::Report &report)
{
    report.setObjectName(QStringLiteral("ppRelatorioAgrupado"));
    layout::PageFrame frame;
    frame.logoName = QLatin1String(RelatorioAgrupadoLogo);
    frame.titleName = QStringLiteral("ppLblTituloAgrupar");
    frame.userName = QStringLiteral("ppLblUsuarioAgrupar");
    frame.headerHeight = 38.1;
    frame.rows = {
        {20.9, QStringLiteral("ppLblTxtEmpresaAgrupar"), QStringLiteral("Empresa:"),
         QStringLiteral("ppLblEmpresaAgrupar")},
        {25.1, QStringLiteral("ppLblTxtLinhaProducaoAgrupar"),
         QStringLiteral("Linha de Produção:"), QStringLiteral("ppLblLinhaProducaoAgrupar")},
        {28.8, QStringLiteral("ppLblTxtTurnoProducaoAgrupar"), QStringLiteral("Turno Produção:"),
         QStringLiteral("ppLblTurnoProducaoAgrupar")},
        {32.5, QStringLiteral("ppTxtPeriodoAgrupar"), QString(),
         QStringLiteral("ppLblPeriodoAgrupar")},
    };
    frame.boxTop = 32.5;
    frame.closingLineTop = 37.8;
    layout::buildPageFrame(report, frame);
    const double width = layout::printableWidth();

    report::Group *line = report.addGroup(QStringLiteral("ID_LINHA_PRODUCAO"));
    line->setKeepTogether(true);

    report::Band *heading = line->header();
    heading->setHeight(16.1);
    layout::addLabel(heading, QStringLiteral("ppLblTxtLinhaAgrupar"),
                     QStringLiteral("Linha Produção:"), 0.3, 1.6, 24.5, Qt::AlignRight, true);
    layout::addField(heading, QStringLiteral("ppTxtLinhaAgrupar"),
                     QStringLiteral("P_DESCRICAO_LINHA"), 25.1, 1.6, 87.0, Qt::AlignLeft, true);
    layout::addHeadingBox(heading, QStringLiteral("ppShapeTitulosAgrupar"), 99.7, 6.4, 163.8,
                          4.8);
    layout::addHorizontalLine(heading, QStringLiteral("ppLineGrupoTopoAgrupar"), 0, 6.1, width);
    layout::addHorizontalLine(heading, QStringLiteral("ppLineGrupoBaseAgrupar"), 0, 16.1, width);
    layout::addVerticalLines(heading, QStringLiteral("ppLineGrupoColunaAgrupar"), Dividers, 6.1);
    layout::addHorizontalLine(heading, QStringLiteral("ppLineBlocosAgrupar"), 99.5, 11.1, 164.0);
    layout::addField(heading, QStringLiteral("ppTxtProcesso1Agrupar"),
                     QStringLiteral("DESCRICAO_PROCESSO_1"), 100.3, 7.1, 93.4, Qt::AlignHCenter);
    layout::addField(heading, QStringLiteral("ppTxtProcesso2Agrupar"),
                     QStringLiteral("DESCRICAO_PROCESSO_2"), 195.3, 7.1, 67.2, Qt::AlignHCenter);
    layout::addLabel(heading, QStringLiteral("ppLblBlocoPercentualAgrupar"), QStringLiteral("%"),
                     263.5, 7.4, width - 263.5, Qt::AlignHCenter);
    layout::addHeadings(heading, columns(QString()), 12.2);

    report::Band *detail = report.detail();
    detail->setHeight(4.0);
    layout::addDetailFields(detail, columns(QString()), 0.3);
    layout::addVerticalLines(detail, QStringLiteral("ppLineDetalheColunaAgrupar"), Dividers, 0);

    report::Band *lineTotals = line->footer();
    lineTotals->setHeight(4.8);
    layout::addTotals(lineTotals, QStringLiteral("ppDBCalcLinha"),
                      columns(QStringLiteral("_LINHA")), 0.6);
    layout::addVerticalLines(lineTotals, QStringLiteral("ppLineLinhaColuna"), Dividers, 0);
    layout::addHorizontalLine(lineTotals, QStringLiteral("ppLineLinhaTopo"), 0, 0, width);
    layout::addHorizontalLine(lineTotals, QStringLiteral("ppLineLinhaBase"), 0, 4.8, width);

    report::Band *summary = report.summary();
    summary->setHeight(14.0);
    layout::addHorizontalLine(summary, QStringLiteral("ppLineTotalTopoAgrupar"), 0, 2.4, width);
    layout::addLabel(summary, QStringLiteral("ppLblTotalAgrupar"), QStringLiteral("TOTAL"), 0.0,
                     3.4, 20.0, Qt::AlignLeft, true);
    layout::addTotals(summary, QStringLiteral("ppDBCalcGeral"), columns(QStringLiteral("_GERAL")),
                      3.4);
    layout::addHorizontalLine(summary, QStringLiteral("ppLineTotalBaseAgrupar"), 0, 7.4, width);
}

void applyRelatorioAgrupadoHeader(report::Report &report, const YieldReportHeader &header,
                                  bool &logoLoaded)
{
    layout::loadLogoOnce(report, QLatin1String(RelatorioAgrupadoLogo), logoLoaded);
    layout::setLabelText(report, QStringLiteral("ppLblEmpresaAgrupar"), header.company);
    layout::setLabelText(report, QStringLiteral("ppLblLinhaProducaoAgrupar"), header.line);
    layout::setLabelText(report, QStringLiteral("ppLblTurnoProducaoAgrupar"), header.shift);
    layout::setLabelText(report, QStringLiteral("ppTxtPeriodoAgrupar"), periodCaption(header));
    layout::setLabelText(report, QStringLiteral("ppLblPeriodoAgrupar"), periodText(header));
    layout::setLabelText(report, QStringLiteral("ppLblTituloAgrupar"), titleText(header));
    layout::setLabelText(report, QStringLiteral("ppLblUsuarioAgrupar"), header.user);
    layout::placeOrderColumns(report, OrderColumnNames, header.printOption == 1);
}

} // namespace yield
