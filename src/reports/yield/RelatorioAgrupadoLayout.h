#pragma once

namespace report {
class Report;
}

namespace yield {

struct YieldReportHeader;

// The grouped-process yield report ppRelatorioAgrupado: the page frame, a group per production
// line headed by the two process names and the column headings, the detail lines, the line
// totals and the grand total.
void buildRelatorioAgrupado(report::Report &report);

// The print-time handler: the logo once in the life of the window (`logoLoaded` remembers
// it), the header texts, the title, the user, and the OP column shown per production order
// or hidden when accumulated.
void applyRelatorioAgrupadoHeader(report::Report &report, const YieldReportHeader &header,
                                  bool &logoLoaded);

inline constexpr const char *RelatorioAgrupadoLogo = "ppImage1";

} // namespace yield
