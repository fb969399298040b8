#pragma once

#include "platform/report/ProgressCallback.h"

#include <memory>

namespace report {

class Report;
struct Document;

// The fill step: reads the report's rows and lays its bands out into device-independent pages.
// Text is measured once, at a fixed resolution, so that the screen, the printer and a PDF break
// pages at the same rows and cut texts at the same characters. Runs no hook: Report::generate()
// calls the before-print hook first.
class Layout
{
public:
    static std::shared_ptr<Document> run(const Report &report,
                                         const ProgressCallback &progress = {});
    // The resolution texts are measured at.
    static constexpr int measureDpi = 1200;
};

} // namespace report
