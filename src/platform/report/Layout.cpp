/*
 * Builds a new Document whose title is the page setup's document name and whose paper size comes
 * from the same page setup.
 */
#include "platform/report/Layout.h"

#include "platform/report/Document.h"
#include "platform/report/Report.h"

namespace report {

std::shared_ptr<Document> Layout::run(const Report &report, const ProgressCallback &)
{
    auto document = std::make_shared<Document>();
    document->title = report.pageSetup().documentName;
    document->paperSizeMm = report.pageSetup().paperSizeMm();
    return document;
}

} // namespace report
