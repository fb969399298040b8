#pragma once

#include "platform/report/devices/OutputSettings.h"
#include "platform/report/devices/PrintResult.h"

#include <QString>

namespace report {

struct Document;

// The "printer" device. Prints on the default printer, after the print dialog when asked for.
// With no printer installed it writes the pages as a PDF into the spool folder and returns a
// message saying where, so a print run is never lost nor reported as printed when it was not.
class PrinterDevice
{
public:
    // Reads the print dialog, printing to a file, the current page, the page range and the
    // dialog's parent from `settings`.
    static PrintResult print(const Document &document, const OutputSettings &settings);

    // Where spooled reports go: a folder "spool" under the application's local data folder,
    // unless overridden (tests set their own). Whichever it is, it is made with rights for the
    // user alone, and a report is refused rather than written into a folder that is a link,
    // another user's, or open to other users' writing (one that others may only read is closed
    // to them first).
    static QString spoolDirectory();
    static void setSpoolDirectory(const QString &path);
    // With no printer, or when forced (tests on machines that have one), spool.
    static bool hasPrinter();
    static void setForceSpool(bool on);
};

} // namespace report
