#pragma once

#include "platform/report/devices/PrintResult.h"
#include "platform/report/model/ProgressCallback.h"

#include <QPageRanges>

namespace report {

class Report;
struct Document;

// The device choice: sends a report to the device its deviceType() names, with its print
// settings. "Screen" asks the viewer showing the report to generate, "printer" prints (with no
// printer installed it writes a PDF into the spool folder and says where), "PDFFile" writes
// outputFileName(). Throws ReportError on failure; never reports a failed write as done.
// `progress` follows the layout of the printer and file devices (the viewer reports its own).
PrintResult print(Report &report, const ProgressCallback &progress = {});

// Sends already generated pages to the report's printer or PDF file device (not "Screen"),
// limited to `pages` when not empty.
PrintResult printDocument(const Report &report, const Document &document,
                          const QPageRanges &pages = {});

} // namespace report
