#include "platform/report/devices/PdfFileDevice.h"

#include "platform/io/WriteFailure.h"
#include "platform/report/devices/pdf/PdfDocumentWriter.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/pages/Document.h"
#include "platform/report/pages/PageRenderer.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include <memory>

namespace report {

namespace {

// Draws the pages through Qt's PDF painter: for what the direct writer does not know, such as
// a face Qt has to embolden itself or a character its font lacks.
bool paintPages(const Document &document, const QPageRanges &pages, QIODevice &device)
{
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("PCP050"));
    writer.setPageLayout(QPageLayout(QPageSize(document.paper), document.orientation, QMarginsF(),
                                     QPageLayout::Millimeter));
    return PageRenderer::renderPages(writer, document, pages, writer.resolution() / 25.4) > 0;
}

} // namespace

void PdfFileDevice::write(const Document &document, const QString &path, const QPageRanges &pages)
{
    // Written beside the target and renamed at the end, so that a failed run never leaves a
    // half-written file in place of an earlier good one. The rename would also put the report
    // in the place of a device or a pipe, and report success.
    if (const QString notPlainFile = io::notPlainFileMessage(path); !notPlainFile.isEmpty())
        throw ReportError(notPlainFile);
    auto file = std::make_unique<QSaveFile>(path);
    // Why it failed is read while the half-written copy still takes its space on the disk.
    const auto fail = [&file, &path]() -> ReportError {
        const QString message = io::writeFailureMessage(path, file.get());
        file->cancelWriting();
        return ReportError(message);
    };
    if (!file->open(QIODevice::WriteOnly))
        throw fail();

    bool written = false;
    switch (pdf::PdfDocumentWriter::write(document, pages, *file)) {
    case pdf::PdfDocumentWriter::Outcome::Written:
        written = true;
        break;
    case pdf::PdfDocumentWriter::Outcome::Failed:
        break;
    case pdf::PdfDocumentWriter::Outcome::Unsupported:
        file->cancelWriting();
        file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly))
            throw fail();
        written = paintPages(document, pages, *file);
        break;
    }
    if (!written || file->error() != QFileDevice::NoError || file->size() == 0)
        throw fail();
    if (!file->commit())
        throw ReportError(io::writeFailureMessage(path, file.get()));
    if (QFileInfo(path).size() == 0)
        throw ReportError(io::writeFailureMessage(path));
}

} // namespace report
