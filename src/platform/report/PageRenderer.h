#pragma once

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
};

} // namespace report
