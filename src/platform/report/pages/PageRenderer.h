#pragma once

#include <QPageRanges>

class QPagedPaintDevice;
class QPainter;

namespace report {

struct Document;

// Draws one page of a document on a painter whose device has the sheet's proportions, at the
// device's resolution: millimetres become device pixels and fonts keep their point sizes.
// Every device draws through this.
class PageRenderer
{
public:
    // `dotsPerMm`: device pixels per millimetre (device dpi / 25.4), scale included.
    static void render(QPainter &painter, const Document &document, int pageIndex,
                       double dotsPerMm);

    // Draws the pages in `pages` (all when empty) on a paged device, one sheet each: how the
    // printer and Qt's PDF writer are driven. The number of pages drawn, or -1 when the device
    // refused to start, to take a new page or to finish.
    static int renderPages(QPagedPaintDevice &device, const Document &document,
                           const QPageRanges &pages, double dotsPerMm);

    // Empties the application thread's cache of shaped texts and takes its clean-up off the
    // application's post routines (see releaseSharedResources()).
    static void releaseShapeCache();
};

} // namespace report
