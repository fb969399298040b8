/*
 * Runs the poppler and qpdf command-line tools on a PDF and turns what they report into values a
 * test can compare: the text of each page, a yes or no on the file's structure, and one page as a
 * grey image. Each reader goes through runTool, which folds a timeout, a crash and a failing exit
 * into a nonzero exit code, and each treats a nonzero code as no result.
 */
#include "PdfTools.h"

#include <QProcess>
#include <QTemporaryDir>

namespace pdftools {

ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that hangs past 60 s or cannot be started yields the default ToolRun: exit code -1
    // and no output.
    if (!process.waitForFinished(60000))
        return {};
    // A crash reports -1, so a caller testing for 0 sees it as a failure; only standard output is
    // kept.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

QStringList pageTexts(const QString &path)
{
    const ToolRun run = runTool(QStringLiteral("pdftotext"),
                                {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (run.exitCode != 0)
        return {};
    // The form feeds end each page, so "A\fB\f" splits into "A", "B" and a last empty piece that
    // is not a page and is dropped below.
    QStringList result = run.output.split(QLatin1Char('\f'));
    if (!result.isEmpty() && result.last().trimmed().isEmpty())
        result.removeLast();
    return result;
}

bool qpdfAccepts(const QString &path)
{
    return runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode == 0;
}

QImage rasterPage(const QString &path, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    // -f and -l set to the same number limit the run to one page, and -singlefile writes
    // "page.pgm" with no page suffix, which is the name read back below.
    const ToolRun run = runTool(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-gray"), QStringLiteral("-r"),
                                 QString::number(dpi), QStringLiteral("-f"), number,
                                 QStringLiteral("-l"), number, QStringLiteral("-singlefile"), path,
                                 prefix});
    if (run.exitCode != 0)
        return {};
    // The QImage is read before dir goes out of scope and removes the folder with the file in it.
    return QImage(prefix + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

} // namespace pdftools
