#include "platform/report/PdfFileDevice.h"

#include "platform/report/Document.h"
#include "platform/report/ReportError.h"

namespace report {

void PdfFileDevice::write(const Document &, const QString &, const QPageRanges &)
{
    throw ReportError(QStringLiteral("not yet"));
}

} // namespace report
