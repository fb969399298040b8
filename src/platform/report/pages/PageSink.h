#pragma once

namespace report {

struct Document;
struct Page;

// Takes each page as the fill step finishes it, in place of the document's own store: a device
// that writes pages out as they come then holds none of them.
class PageSink
{
public:
    virtual ~PageSink() = default;
    // `document` holds every style and picture the page refers to (it may gain more for the
    // pages after). May throw ReportError, which ends the run.
    virtual void takePage(const Document &document, const Page &page) = 0;
};

} // namespace report
