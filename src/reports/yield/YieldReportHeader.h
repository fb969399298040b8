#pragma once

#include <QString>

namespace yield {

// What the header of a yield report shows, as the screen holds it when the report prints: the
// screen's print-time handlers fill it from their fields and lists, and `pcp050 report` fills it
// from the same lists for its filters, so both print the same header for the same filter.
struct YieldReportHeader
{
    QString company;  // RAZAO_SOCIAL of the company list's row
    QString line;     // DESCRICAO of the line list's row ("<Todas>" for all lines)
    QString shift;    // the shift caption: its description, or "<Todos>"
    QString firstDay; // the two days as the date fields display them
    QString lastDay;
    int periodType = 0;  // 0 programming date, 1 closing date
    double product = 0;  // the product code; 0 for all products
    QString productCode; // the product field's text
    QString productName; // the product caption
    QString process;     // DESCRICAO of the process (or process group) list's row
    int printOption = 0; // 0 accumulated, 1 per production order
    QString user;        // the database user
};

// "Período Programação:" or "Período Encerramento:".
QString periodCaption(const YieldReportHeader &header);
// The two days joined by " à ".
QString periodText(const YieldReportHeader &header);
// "<Todos>" for product 0, else the code, " - " and the name.
QString productText(const YieldReportHeader &header);
// "Rendimento <process> (Acumulado)" or "... (Ordem Produção)".
QString titleText(const YieldReportHeader &header);

} // namespace yield
