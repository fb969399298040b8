#pragma once

#include <QPageRanges>
#include <QString>

namespace report {

struct Document;

// Writes pages into a PDF file (the "PDFFile" device, also the printer's spool route). Fonts
// are embedded as subsets and a picture used on many pages is stored once.
class PdfFileDevice
{
public:
    // Writes `document` (the pages in `pages`, or all when empty) to `path`, replacing it.
    // Throws ReportError when the file cannot be written.
    static void write(const Document &document, const QString &path, const QPageRanges &pages = {});
};

} // namespace report
