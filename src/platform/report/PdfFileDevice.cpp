#include "platform/report/PdfFileDevice.h"

#include "platform/report/Document.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportError.h"
#include "platform/report/pdf/PdfDocumentWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include <memory>

namespace report {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("report::PdfFileDevice", text);
}

// Draws the pages through Qt's PDF painter: for what the direct writer does not know, such as
// a face Qt has to embolden itself or a character its font lacks.
bool paintPages(const Document &document, const QPageRanges &pages, QIODevice &device)
{
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("PCP050"));
    writer.setPageLayout(QPageLayout(QPageSize(document.paper), document.orientation,
                                     QMarginsF(), QPageLayout::Millimeter));
    return PageRenderer::renderPages(writer, document, pages, writer.resolution() / 25.4) > 0;
}

} // namespace

void PdfFileDevice::write(const Document &document, const QString &path,
                          const QPageRanges &pages)
{
    const QString shownPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString failure = tr("Não foi possível gravar o arquivo \"%1\".").arg(shownPath);
    // Written beside the target and renamed at the end, so that a failed run never leaves a
    // half-written file in place of an earlier good one.
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw ReportError(failure + QLatin1Char('\n') + file->errorString());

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
            throw ReportError(failure + QLatin1Char('\n') + file->errorString());
        written = paintPages(document, pages, *file);
        break;
    }
    if (!written || file->error() != QFileDevice::NoError || file->size() == 0) {
        file->cancelWriting();
        throw ReportError(failure);
    }
    if (!file->commit())
        throw ReportError(failure + QLatin1Char('\n') + file->errorString());
    if (QFileInfo(path).size() == 0)
        throw ReportError(failure);
}

} // namespace report
