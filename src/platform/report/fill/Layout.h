#pragma once

#include "platform/report/model/ProgressCallback.h"

#include <QtGlobal>

#include <memory>

namespace report {

class PageSink;
class Report;
struct Document;

// The fill step: reads the report's rows and lays its bands out into device-independent pages.
// Text is measured once, at a fixed resolution, so that the screen, the printer and a PDF break
// pages at the same rows and set every text at the same size. Runs no hook: generate() below
// calls the before-print hook first.
class Layout
{
public:
    // With a sink, each page goes to it as it is finished and the document keeps none.
    static std::shared_ptr<Document> run(const Report &report,
                                         const ProgressCallback &progress = {},
                                         PageSink *sink = nullptr);
    // The resolution texts are measured at.
    static constexpr int measureDpi = 1200;
    // A text too wide for its box is set smaller, in steps of this many points, so that a
    // document keeps a few sizes rather than one for each such text.
    static constexpr double pointSizeStep = 0.25;
    // The smallest size a text is set smaller to; one still too wide runs past its box there
    // rather than lose characters.
    static constexpr double minimumPointSize = 6.0;
};

// A layout that goes a few pages at a time, for a reader that shows the first pages while the
// rest are laid out: everything the pages depend on is resolved when it is made (which throws
// what Layout::run() would), and each layOut() goes on from where the last one stopped. The report
// and its rows must stay as they are until the run is finished or freed.
class LayoutRun
{
public:
    // With a sink, each page goes to it as it is finished, as with Layout::run().
    explicit LayoutRun(const Report &report, const ProgressCallback &progress = {},
                       PageSink *sink = nullptr);
    ~LayoutRun();
    Q_DISABLE_COPY(LayoutRun)

    // Lays rows out until `pages` more pages are finished or the report ends; false once the
    // last page is finished.
    bool layOut(int pages);
    // The pages finished so far: the document grows as the run goes on.
    std::shared_ptr<Document> document() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

// Produces a report's pages: runs its before-print hook, then lays the rows out. Throws
// ReportError when the report has no pipeline.
std::shared_ptr<const Document> generate(Report &report, const ProgressCallback &progress = {},
                                         PageSink *sink = nullptr);

} // namespace report
