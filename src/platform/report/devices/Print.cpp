#include "platform/report/devices/Print.h"

#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/devices/PrinterDevice.h"
#include "platform/report/devices/Viewer.h"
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

bool isDevice(const Report &report, QLatin1StringView name)
{
    return report.deviceType().compare(name, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void throwUnknownDevice(const Report &report)
{
    throw ReportError(tr("Dispositivo de saída desconhecido: \"%1\".").arg(report.deviceType()));
}

} // namespace

PrintResult print(Report &report, const ProgressCallback &progress)
{
    if (isDevice(report, screenDeviceName)) {
        auto *viewer = qobject_cast<Viewer *>(report.screen());
        if (!viewer)
            throw ReportError(tr("O relatório não está ligado a uma visualização."));
        return viewer->generate();
    }
    if (!isDevice(report, printerDeviceName) && !isDevice(report, pdfFileDeviceName))
        throwUnknownDevice(report);
    const std::shared_ptr<const Document> document = generate(report, progress);
    return printDocument(report, *document);
}

PrintResult printDocument(const Report &report, const Document &document, const QPageRanges &pages)
{
    if (isDevice(report, pdfFileDeviceName)) {
        if (report.outputFileName().isEmpty())
            throw ReportError(tr("Não foi informado o arquivo de saída do relatório."));
        PdfFileDevice::write(document, report.outputFileName(), pages);
        PrintResult result;
        result.outcome = PrintResult::Outcome::FileWritten;
        result.pageCount = document.pageCount();
        result.filePath = QFileInfo(report.outputFileName()).absoluteFilePath();
        return result;
    }
    if (isDevice(report, printerDeviceName)) {
        PrinterDevice::Options options;
        options.showPrintDialog = report.showPrintDialog();
        options.allowPrintToFile = report.allowPrintToFile();
        options.currentPage = report.currentPage();
        options.pages = pages;
        return PrinterDevice::print(document, options);
    }
    throwUnknownDevice(report);
}

} // namespace report
