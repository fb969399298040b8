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

namespace report {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("report::PdfFileDevice", text);
}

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
