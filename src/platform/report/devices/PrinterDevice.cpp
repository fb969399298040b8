#include "platform/report/devices/PrinterDevice.h"

#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/pages/Document.h"
#include "platform/report/pages/PageRenderer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

// Why `folder` cannot hold spooled reports, empty when it can. It is made when missing, with
// rights for the user alone; one that is there already must be a real folder (not a link that
// could lead anywhere), the user's own, and closed to other users: in a folder that others may
// write to, another local user could put a link in place of a report before it is written, or
// take the report away.
QString privateFolderProblem(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return tr("a pasta não pôde ser criada.");
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return tr("a pasta não pôde ser criada (%1).").arg(qt_error_string(errno));
    struct stat status
    {};
    if (::lstat(path.constData(), &status) != 0)
        return tr("a pasta não pôde ser lida (%1).").arg(qt_error_string(errno));
    if (S_ISLNK(status.st_mode))
        return tr("ela é um link simbólico, não uma pasta.");
    if (!S_ISDIR(status.st_mode))
        return tr("ela não é uma pasta.");
    if (status.st_uid != ::geteuid())
        return tr("ela pertence a outro usuário.");
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return tr("outros usuários podem gravar nela.");
    if ((status.st_mode & 0777) == 0700)
        return {};
    // Readable by others but written by the user alone, as folders made before were: nobody
    // else can have put anything in it, so closing it is enough. Through a descriptor of that
    // very folder, so that nothing put in its place meanwhile is changed instead.
    const int descriptor = ::open(path.constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened
    {};
    const bool closed = descriptor >= 0 && ::fstat(descriptor, &opened) == 0
                        && opened.st_dev == status.st_dev && opened.st_ino == status.st_ino
                        && ::fchmod(descriptor, 0700) == 0;
    const int error = errno;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!closed)
        return tr("outros usuários podem lê-la e ela não pôde ser fechada a eles (%1).")
            .arg(qt_error_string(error));
    return {};
}

PrintResult spool(const Document &document, const OutputSettings &settings)
{
    const QString folder = PrinterDevice::spoolDirectory();
    const QString problem = privateFolderProblem(folder);
    if (!problem.isEmpty()) {
        throw ReportError(tr("Não há impressora instalada e o relatório não pode ser gravado na "
                             "pasta \"%1\": %2")
                              .arg(QDir::toNativeSeparators(folder), problem));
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
    PdfFileDevice::write(document, path, settings.pages);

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
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!data.isEmpty())
        return QDir(data).filePath(QStringLiteral("spool"));
    // Never a name in the shared temporary folder that anyone could take first: the user's
    // runtime folder is the user's alone; failing that, the name carries the user's number and
    // the folder is checked to be the user's own before anything is written into it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("pcp050-spool"));
    return QDir::temp().filePath(QStringLiteral("pcp050-spool-%1").arg(::geteuid()));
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

PrintResult PrinterDevice::print(const Document &document, const OutputSettings &settings)
{
    if (document.pageCount() == 0)
        throw ReportError(tr("O relatório não tem páginas para imprimir."));
    if (!hasPrinter())
        return spool(document, settings);

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.title);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(document.paper), document.orientation, QMarginsF(),
                                      QPageLayout::Millimeter));
    printer.setFromTo(1, document.pageCount());
    printer.setPrintRange(QPrinter::AllPages);

    if (settings.showPrintDialog) {
        QPrintDialog dialog(&printer, settings.dialogParent);
        QAbstractPrintDialog::PrintDialogOptions dialogOptions
            = QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
              | QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
        if (settings.allowPrintToFile)
            dialogOptions |= QAbstractPrintDialog::PrintToFile;
        dialog.setOptions(dialogOptions);
        dialog.setMinMax(1, document.pageCount());
        if (dialog.exec() != QDialog::Accepted)
            return {};
    }

    QPageRanges pages = settings.pages;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        pages = printer.pageRanges();
        break;
    case QPrinter::CurrentPage:
        pages = QPageRanges();
        pages.addPage(std::clamp(settings.currentPage, 1, document.pageCount()));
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
