#pragma once

#include "platform/report/model/ProgressCallback.h"

#include <QPageRanges>
#include <QString>

namespace report {

class Report;
struct Document;

// Writes pages into a PDF file (the "PDFFile" device, also the printer's spool route). Fonts
// are embedded as subsets and a picture used on many pages is stored once.
class PdfFileDevice
{
public:
    // Writes `document` (the pages in `pages`, or all when empty) to `path`, replacing it.
    // Throws ReportError when the file cannot be written.
    static void write(const Document &document, const QString &path, const QPageRanges &pages = {});
    // Generates `report` (running its before-print hook) and writes each page as it is laid
    // out, keeping none of them: fonts and object offsets are all that grows. Where a page
    // needs Qt's painter the report is laid out again, without the hook, and drawn as write()
    // draws it. The number of pages laid out. Throws ReportError as write() does.
    static int writeWhileLaidOut(Report &report, const QString &path, const QPageRanges &pages,
                                 const ProgressCallback &progress = {});
};

} // namespace report
