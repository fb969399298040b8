#include "platform/report/PdfFileDevice.h"

#include "platform/report/Document.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace report {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("report::PdfFileDevice", text);
}

// The PDF writer builds each page's content in a buffer that grows past the C library's
// thresholds and is freed at the next page. Left to its defaults, glibc hands such buffers back
// to the system at once and maps fresh zeroed memory for the next page, which cost about a
// quarter of writing a long report. While writing, the heap keeps what it has; afterwards the
// defaults come back and the spare memory is returned.
class HeapRetention
{
public:
    HeapRetention()
    {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
    }
    ~HeapRetention()
    {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
#endif
    }
    Q_DISABLE_COPY(HeapRetention)
};

} // namespace

void PdfFileDevice::write(const Document &document, const QString &path,
                          const QPageRanges &pages)
{
    const QString shownPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString failure = tr("Não foi possível gravar o arquivo \"%1\".").arg(shownPath);
    // Written beside the target and renamed at the end, so that a failed run never leaves a
    // half-written file in place of an earlier good one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(failure + QLatin1Char('\n') + file.errorString());

    const HeapRetention heapRetention;
    QPdfWriter writer(&file);
    writer.setResolution(1200);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("PCP050"));
    writer.setPageLayout(QPageLayout(QPageSize(document.paper), document.orientation,
                                     QMarginsF(), QPageLayout::Millimeter));

    QPainter painter;
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        throw ReportError(failure);
    }
    const double dotsPerMm = writer.resolution() / 25.4;
    bool first = true;
    for (int index = 0; index < document.pageCount(); ++index) {
        if (!pages.isEmpty() && !pages.contains(index + 1))
            continue;
        if (!first && !writer.newPage()) {
            painter.end();
            file.cancelWriting();
            throw ReportError(failure);
        }
        first = false;
        PageRenderer::render(painter, document, index, dotsPerMm);
    }
    if (!painter.end()) {
        file.cancelWriting();
        throw ReportError(failure);
    }
    if (first || file.error() != QFileDevice::NoError || file.size() == 0) {
        file.cancelWriting();
        throw ReportError(failure);
    }
    if (!file.commit())
        throw ReportError(failure + QLatin1Char('\n') + file.errorString());
    if (QFileInfo(path).size() == 0)
        throw ReportError(failure);
}

} // namespace report
