#pragma once

namespace report {
class Report;
}

namespace yield {

struct YieldReportHeader;

// The single-process yield report ppRelatorioUnico: the page frame, a group per filter product
// with the column headings, a group per production table whose footer carries the table's
// subtotals and yield, the detail lines, the product subtotals and the overall total.
void buildRelatorioUnico(report::Report &report);

// The print-time handler: the logo once in the life of the window (`logoLoaded` remembers
// it), the header texts, the title, the user, and the OP column with the table subtotals
// shown per production order or hidden when accumulated.
void applyRelatorioUnicoHeader(report::Report &report, const YieldReportHeader &header,
                               bool &logoLoaded);

inline constexpr const char *RelatorioUnicoLogo = "ppImage2";

} // namespace yield
