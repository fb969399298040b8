#include "platform/report/devices/PrinterDevice.h"

#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/pages/Document.h"
#include "platform/report/pages/PageRenderer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace report {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("report::PrinterDevice", text);
}

QString &spoolOverride()
{
    static QString path;
    return path;
}

bool &forceSpool()
{
    static bool on = false;
    return on;
}

PrintResult spool(const Document &document, const PrinterDevice::Options &options)
{
    const QString folder = PrinterDevice::spoolDirectory();
    if (!QDir().mkpath(folder)) {
        throw ReportError(tr("Não há impressora instalada e a pasta \"%1\" não pôde ser "
                             "criada.")
                              .arg(QDir::toNativeSeparators(folder)));
    }
    QString name = document.title.isEmpty() ? QStringLiteral("Report") : document.title;
    name.replace(QRegularExpression(QStringLiteral("[^\\w.-]+")), QStringLiteral("_"));
    const QString stamp = QDateTime::currentDateTime().toString(
        QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    QString path = QDir(folder).filePath(name + QLatin1Char('-') + stamp + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = QDir(folder).filePath(name + QLatin1Char('-') + stamp + QLatin1Char('-')
                                     + QString::number(n) + QStringLiteral(".pdf"));
    }
    PdfFileDevice::write(document, path, options.pages);

    PrintResult result;
    result.outcome = PrintResult::Outcome::Spooled;
    result.pageCount = document.pageCount();
    result.filePath = path;
    result.message = tr("Não há impressora instalada. O relatório foi gravado em \"%1\".")
                         .arg(QDir::toNativeSeparators(path));
    return result;
}

} // namespace

QString PrinterDevice::spoolDirectory()
{
    if (!spoolOverride().isEmpty())
        return spoolOverride();
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = QDir::temp().filePath(QStringLiteral("pcp050"));
    return QDir(base).filePath(QStringLiteral("spool"));
}

void PrinterDevice::setSpoolDirectory(const QString &path)
{
    spoolOverride() = path;
}

bool PrinterDevice::hasPrinter()
{
    return !forceSpool() && !QPrinterInfo::availablePrinters().isEmpty();
}

void PrinterDevice::setForceSpool(bool on)
{
    forceSpool() = on;
}

PrintResult PrinterDevice::print(const Document &document, const Options &options)
{
    if (document.pageCount() == 0)
        throw ReportError(tr("O relatório não tem páginas para imprimir."));
    if (!hasPrinter())
        return spool(document, options);

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.title);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(document.paper), document.orientation, QMarginsF(),
                                      QPageLayout::Millimeter));
    printer.setFromTo(1, document.pageCount());
    printer.setPrintRange(QPrinter::AllPages);

    if (options.showPrintDialog) {
        QPrintDialog dialog(&printer, options.dialogParent);
        QAbstractPrintDialog::PrintDialogOptions dialogOptions
            = QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
              | QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
        if (options.allowPrintToFile)
            dialogOptions |= QAbstractPrintDialog::PrintToFile;
        dialog.setOptions(dialogOptions);
        dialog.setMinMax(1, document.pageCount());
        if (dialog.exec() != QDialog::Accepted)
            return {};
    }

    QPageRanges pages = options.pages;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        pages = printer.pageRanges();
        break;
    case QPrinter::CurrentPage:
        pages = QPageRanges();
        pages.addPage(std::clamp(options.currentPage, 1, document.pageCount()));
        break;
    default:
        break;
    }

    // Printing to a file from the dialog goes through the same PDF device as everything else.
    if (!printer.outputFileName().isEmpty()) {
        PdfFileDevice::write(document, printer.outputFileName(), pages);
        PrintResult result;
        result.outcome = PrintResult::Outcome::FileWritten;
        result.pageCount = document.pageCount();
        result.filePath = printer.outputFileName();
        return result;
    }

    const QString failure = tr("A impressora \"%1\" não aceitou o relatório.")
                                .arg(printer.printerName());
    const double dotsPerMm = printer.resolution() / 25.4;
    if (PageRenderer::renderPages(printer, document, pages, dotsPerMm) < 0
        || printer.printerState() == QPrinter::Error)
        throw ReportError(failure);

    PrintResult result;
    result.outcome = PrintResult::Outcome::Printed;
    result.pageCount = document.pageCount();
    return result;
}

} // namespace report
