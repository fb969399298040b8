#include "platform/report/devices/PdfFileDevice.h"

#include "platform/io/WriteFailure.h"
#include "platform/report/devices/pdf/PdfDocumentWriter.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/pages/Document.h"
#include "platform/report/pages/PageRenderer.h"
#include "platform/report/pages/PageSink.h"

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

// The PDF written beside its target and renamed over it at the end, so that a failed run never
// leaves a half-written file in place of an earlier good one. The rename would also put the
// report in the place of a device or a pipe, and report success: such a target is refused first.
class TargetFile
{
public:
    explicit TargetFile(const QString &path)
        : m_path(path)
    {
        if (const QString notPlainFile = io::notPlainFileMessage(path); !notPlainFile.isEmpty())
            throw ReportError(notPlainFile);
        open();
    }

    QSaveFile &file() { return *m_file; }
    // Starts again on an empty file.
    void restart()
    {
        m_file->cancelWriting();
        open();
    }
    // Why it failed is read while the half-written copy still takes its space on the disk.
    ReportError failure()
    {
        const QString message = io::writeFailureMessage(m_path, m_file.get());
        m_file->cancelWriting();
        return ReportError(message);
    }
    // Puts the file in place of the target when it was written whole.
    void commit(bool written)
    {
        if (!written || m_file->error() != QFileDevice::NoError || m_file->size() == 0)
            throw failure();
        if (!m_file->commit())
            throw ReportError(io::writeFailureMessage(m_path, m_file.get()));
        if (QFileInfo(m_path).size() == 0)
            throw ReportError(io::writeFailureMessage(m_path));
    }

private:
    void open()
    {
        m_file = std::make_unique<QSaveFile>(m_path);
        if (!m_file->open(QIODevice::WriteOnly))
            throw failure();
    }

    const QString m_path;
    std::unique_ptr<QSaveFile> m_file;
};

// The pages of a run straight into the direct writer, as the fill step finishes them.
class StreamingSink : public PageSink
{
public:
    // The run stops here: a page needs the painter.
    struct NeedsPainter
    {};

    StreamingSink(QIODevice &device, const QPageRanges &pages)
        : m_device(device)
        , m_pages(pages)
    {}

    void takePage(const Document &document, const Page &page) override
    {
        if (!m_pages.isEmpty() && !m_pages.contains(page.number))
            return;
        if (!m_writer)
            m_writer = std::make_unique<pdf::PdfDocumentWriter>(document, m_device);
        switch (m_writer->writePage(page)) {
        case pdf::PdfDocumentWriter::Outcome::Written:
            break;
        case pdf::PdfDocumentWriter::Outcome::Unsupported:
            throw NeedsPainter();
        case pdf::PdfDocumentWriter::Outcome::Failed:
            throw Refused();
        }
    }

    // The file after the last page; false when nothing was written or the device refused.
    bool finish()
    {
        return m_writer && m_writer->finish() == pdf::PdfDocumentWriter::Outcome::Written;
    }

    // The device refused the bytes.
    struct Refused
    {};

private:
    QIODevice &m_device;
    const QPageRanges &m_pages;
    std::unique_ptr<pdf::PdfDocumentWriter> m_writer;
};

} // namespace

void PdfFileDevice::write(const Document &document, const QString &path, const QPageRanges &pages)
{
    TargetFile target(path);
    bool written = false;
    switch (pdf::PdfDocumentWriter::write(document, pages, target.file())) {
    case pdf::PdfDocumentWriter::Outcome::Written:
        written = true;
        break;
    case pdf::PdfDocumentWriter::Outcome::Failed:
        break;
    case pdf::PdfDocumentWriter::Outcome::Unsupported:
        target.restart();
        written = paintPages(document, pages, target.file());
        break;
    }
    target.commit(written);
}

int PdfFileDevice::writeWhileLaidOut(Report &report, const QString &path, const QPageRanges &pages,
                                     const ProgressCallback &progress)
{
    // Refused before the hook runs, as write() would refuse it.
    TargetFile target(path);
    int laidOut = 0;
    const ProgressCallback counting = [&laidOut, &progress](int done) {
        laidOut = done;
        if (progress)
            progress(done);
    };
    bool written = false;
    {
        StreamingSink sink(target.file(), pages);
        try {
            // The writer reads the document's styles to the end.
            const std::shared_ptr<const Document> document = generate(report, counting, &sink);
            written = sink.finish();
        } catch (const StreamingSink::Refused &) {
            throw target.failure();
        } catch (const StreamingSink::NeedsPainter &) {
            // Laid out again whole and painted: the direct writer would stop at the same page.
            target.restart();
            const std::shared_ptr<const Document> document = Layout::run(report, counting);
            target.commit(paintPages(*document, pages, target.file()));
            return document->pageCount();
        }
    }
    target.commit(written);
    return laidOut;
}

} // namespace report
