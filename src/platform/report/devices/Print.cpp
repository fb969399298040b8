/*
 * Picks where a report run goes. The report's device name, or a device given outright, becomes
 * OutputSettings. A PDF file with a name is written page by page while the report is laid out.
 * Every other run generates the whole document first and hands it to printDocument(), which sends
 * it to the PDF or printer device. The screen is refused on both routes.
 */
#include "platform/report/devices/Print.h"

#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/devices/PrinterDevice.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/Report.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/pages/Document.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace report {

namespace {

// The device texts keep the context they had as the report's own, so translations still apply.
QString tr(const char *text)
{
    return QCoreApplication::translate("report::Report", text);
}

} // namespace

OutputSettings OutputSettings::of(const Report &report)
{
    // Names compare case-insensitively. Any other name, empty included, throws with the name
    // quoted.
    const QString name = report.deviceType();
    if (name.compare(screenDeviceName, Qt::CaseInsensitive) == 0)
        return of(report, Device::Screen);
    if (name.compare(printerDeviceName, Qt::CaseInsensitive) == 0)
        return of(report, Device::Printer);
    if (name.compare(pdfFileDeviceName, Qt::CaseInsensitive) == 0)
        return of(report, Device::PdfFile);
    throw ReportError(tr("Dispositivo de saída desconhecido: \"%1\".").arg(name));
}

OutputSettings OutputSettings::of(const Report &report, Device device)
{
    // Pages and dialogParent keep their defaults (all pages, no parent), so callers set them
    // afterwards, as the report overload of printDocument() does with pages.
    OutputSettings settings;
    settings.device = device;
    settings.fileName = report.outputFileName();
    settings.showPrintDialog = report.showPrintDialog();
    settings.allowPrintToFile = report.allowPrintToFile();
    settings.currentPage = report.currentPage();
    return settings;
}

PrintResult print(Report &report, const OutputSettings &settings, const ProgressCallback &progress)
{
    // Refused before the hook runs: a run that cannot reach its device changes nothing.
    if (settings.device == OutputSettings::Device::Screen)
        throw ReportError(tr("O relatório não está ligado a uma visualização."));
    // A PdfFile with an empty name skips this branch. The whole report is then generated, running
    // its hook, before printDocument() throws for the missing file.
    if (settings.device == OutputSettings::Device::PdfFile && !settings.fileName.isEmpty()) {
        // Written as laid out: a file of any length holds no page in memory.
        PrintResult result;
        result.pageCount = PdfFileDevice::writeWhileLaidOut(report, settings.fileName,
                                                            settings.pages, progress);
        result.outcome = PrintResult::Outcome::FileWritten;
        // A relative name such as out.pdf comes back resolved against the current directory.
        result.filePath = QFileInfo(settings.fileName).absoluteFilePath();
        return result;
    }
    const std::shared_ptr<const Document> document = generate(report, progress);
    return printDocument(*document, settings);
}

PrintResult print(Report &report, const ProgressCallback &progress)
{
    return print(report, OutputSettings::of(report), progress);
}

PrintResult printDocument(const Document &document, const OutputSettings &settings)
{
    switch (settings.device) {
    case OutputSettings::Device::PdfFile: {
        if (settings.fileName.isEmpty())
            throw ReportError(tr("Não foi informado o arquivo de saída do relatório."));
        PdfFileDevice::write(document, settings.fileName, settings.pages);
        PrintResult result;
        result.outcome = PrintResult::Outcome::FileWritten;
        // The whole document's count, even when settings.pages selects fewer pages.
        result.pageCount = document.pageCount();
        result.filePath = QFileInfo(settings.fileName).absoluteFilePath();
        return result;
    }
    case OutputSettings::Device::Printer:
        return PrinterDevice::print(document, settings);
    case OutputSettings::Device::Screen:
        break;
    }
    // Only Screen ends here, and it gets the same message print() gives.
    throw ReportError(tr("O relatório não está ligado a uma visualização."));
}

PrintResult printDocument(const Report &report, const Document &document, const QPageRanges &pages)
{
    OutputSettings settings = OutputSettings::of(report);
    // Replaces the pages outright; an empty range means all pages.
    settings.pages = pages;
    return printDocument(document, settings);
}

} // namespace report
