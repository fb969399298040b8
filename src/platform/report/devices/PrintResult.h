#pragma once

#include <QString>

namespace report {

// What a print run did. Failures are thrown as ReportError, never returned here.
struct PrintResult
{
    enum class Outcome {
        Nothing,    // not started: busy, no report, or the print dialog was cancelled
        Shown,      // generated into the screen viewer
        Printed,    // sent to a printer
        Spooled,    // no printer installed: written as a PDF into the spool folder
        FileWritten // written to the PDF file asked for
    };

    Outcome outcome = Outcome::Nothing;
    int pageCount = 0;
    QString filePath; // the PDF written (Spooled, FileWritten)
    QString message;  // for the user when not empty: where a spooled report went
};

} // namespace report
