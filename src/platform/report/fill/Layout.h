#pragma once

#include "platform/report/model/ProgressCallback.h"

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

// Produces a report's pages: runs its before-print hook, then lays the rows out. Throws
// ReportError when the report has no pipeline.
std::shared_ptr<const Document> generate(Report &report, const ProgressCallback &progress = {},
                                         PageSink *sink = nullptr);

} // namespace report
