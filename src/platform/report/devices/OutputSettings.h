#pragma once

#include <QPageRanges>
#include <QString>

class QWidget;

namespace report {

class Report;

// Where a run's pages go and how, handed to the device as a value: the report it came from
// never learns which device took its pages, and nothing has to be switched back afterwards.
struct OutputSettings
{
    enum class Device { Screen, Printer, PdfFile };

    Device device = Device::Screen;
    QString fileName;            // PdfFile: the file to write
    bool showPrintDialog = true; // Printer: ask with the print dialog first
    bool allowPrintToFile = false;
    int currentPage = 1; // offered by the print dialog as "current page"
    QPageRanges pages;   // empty: all pages
    QWidget *dialogParent = nullptr;

    // The settings the report's own properties name: its device type, output file name, print
    // dialog switch, printing to a file and current page. Throws ReportError for a device name
    // it does not know.
    static OutputSettings of(const Report &report);
    // The same on another device than the one the report names.
    static OutputSettings of(const Report &report, Device device);
};

} // namespace report
