/*
 * Builds the caption texts of a yield report's header from a YieldReportHeader; each function
 * reads only its own fields and keeps no state.
 */
#include "reports/yield/YieldReportHeader.h"

namespace yield {

QString periodCaption(const YieldReportHeader &header)
{
    return header.periodType == 0 ? QStringLiteral("Período Programação:")
                                  : QStringLiteral("Período Encerramento:");
}

QString periodText(const YieldReportHeader &header)
{
    return header.firstDay + QStringLiteral(" à ") + header.lastDay;
}

QString productText(const YieldReportHeader &header)
{
    // Product 0 means every product, so the code and name fields are not read.
    if (header.product == 0)
        return QStringLiteral("<Todos>");
    return header.productCode + QStringLiteral(" - ") + header.productName;
}

QString titleText(const YieldReportHeader &header)
{
    return QStringLiteral("Rendimento ") + header.process
           + (header.printOption == 0 ? QStringLiteral(" (Acumulado)")
                                      : QStringLiteral(" (Ordem Produção)"));
}

} // namespace yield
