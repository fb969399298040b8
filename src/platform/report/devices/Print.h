#pragma once

#include "platform/report/devices/OutputSettings.h"
#include "platform/report/devices/PrintResult.h"
#include "platform/report/model/ProgressCallback.h"

#include <QPageRanges>

namespace report {

class Report;
struct Document;

// The device choice: generates a report (running its before-print hook) and sends the pages
// to the printer or to a PDF file, as `settings` say. The printer without a printer installed
// writes a PDF into the spool folder and says where. The screen is no device of this choice:
// the viewer generates the report it shows (Viewer::generate()). Throws ReportError on failure;
// never reports a failed write as done. `progress` follows the layout.
PrintResult print(Report &report, const OutputSettings &settings,
                  const ProgressCallback &progress = {});
// The same with the settings the report's own properties name (OutputSettings::of()).
PrintResult print(Report &report, const ProgressCallback &progress = {});

// Sends already generated pages to the printer or PDF file device of `settings`.
PrintResult printDocument(const Document &document, const OutputSettings &settings);
// The same with the report's own settings, limited to `pages` when not empty.
PrintResult printDocument(const Report &report, const Document &document,
                          const QPageRanges &pages = {});

} // namespace report
