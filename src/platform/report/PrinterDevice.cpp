/*
 * Printing always throws a ReportError, no printer or spool folder is reported, and the setters
 * keep nothing.
 */
#include "platform/report/PrinterDevice.h"

#include "platform/report/Document.h"
#include "platform/report/ReportError.h"

namespace report {

PrintResult PrinterDevice::print(const Document &, const Options &)
{
    throw ReportError(QStringLiteral("not yet"));
}

QString PrinterDevice::spoolDirectory() { return {}; }
void PrinterDevice::setSpoolDirectory(const QString &) {}
bool PrinterDevice::hasPrinter() { return false; }
void PrinterDevice::setForceSpool(bool) {}

} // namespace report
