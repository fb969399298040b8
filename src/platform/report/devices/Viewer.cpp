#include "platform/report/devices/Viewer.h"

#include "platform/report/devices/Print.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/Report.h"
#include "platform/report/pages/Document.h"
#include "platform/report/pages/PageRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>

#include <limits>

namespace report {

namespace {

// Pages are drawn in a coordinate system of points (72 per inch) scaled by the zoom, so that
// fonts follow the zoom exactly rather than a rounded screen resolution.
constexpr double pointDotsPerMm = 72.0 / 25.4;
constexpr int scrollIncrement = 20;
// Events are let through now and then during a long generation so the status text repaints;
// user input stays queued, so nothing can start another run meanwhile.
constexpr int pagesBetweenRepaints = 20;
// A run that goes on while the user pages lays out pages for this long between two turns of the
// event loop: long enough that its own cost stays small, short enough that paging and scrolling
// stay smooth.
constexpr int sliceMilliseconds = 30;

} // namespace

Viewer::Viewer(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(scrollIncrement);
    verticalScrollBar()->setSingleStep(scrollIncrement);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, &Viewer::layOutSlice);
}

Viewer::~Viewer() = default;

void Viewer::setReport(Report *report)
{
    if (m_report == report)
        return;
    setDocument(nullptr);
    m_report = report;
}

bool Viewer::beginRun(const ProgressCallback &progress)
{
    m_report->runBeforePrint();
    m_run = std::make_unique<LayoutRun>(*m_report, progress);
    return m_run->layOut(pagesLaidOutAtOnce);
}

PrintResult Viewer::generate()
{
    if (m_busy || !m_report)
        return {};
    setBusy(true);
    setStatus(tr("Gerando o relatório..."));
    const auto progress = [this](int pagesDone) {
        setStatus(tr("Gerando página %1...").arg(pagesDone));
        if (pagesDone % pagesBetweenRepaints == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    std::shared_ptr<const Document> document;
    {
        // A failed run leaves no progress text behind.
        auto clearStatus = qScopeGuard([this] { setStatus(QString()); });
        const auto idle = qScopeGuard([this] { endRun(); });
        if (beginRun(progress))
            m_run->layOut(std::numeric_limits<int>::max());
        document = m_run->document();
        clearStatus.dismiss();
    }
    showDocument(document);
    PrintResult result;
    result.outcome = PrintResult::Outcome::Shown;
    result.pageCount = pageCount();
    return result;
}

void Viewer::startGenerating()
{
    if (m_busy || !m_report)
        return;
    setBusy(true);
    setStatus(tr("Gerando o relatório..."));
    auto failed = qScopeGuard([this] {
        endRun();
        setStatus(QString());
    });
    const bool more = beginRun({});
    failed.dismiss();
    showDocument(m_run->document());
    if (more)
        m_layoutTimer.start();
    else
        finishRun();
}

void Viewer::layOutSlice()
{
    if (!m_run) {
        m_layoutTimer.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    try {
        do {
            more = m_run->layOut(1);
        } while (more && clock.elapsed() < sliceMilliseconds);
    } catch (...) {
        // Nothing may leave a timer's slot; a half-laid-out report is not worth showing.
        const std::exception_ptr error = std::current_exception();
        stopGenerating();
        Q_EMIT failed(error);
        return;
    }
    if (more)
        showPageStatus();
    else
        finishRun();
}

void Viewer::endRun()
{
    m_layoutTimer.stop();
    m_run.reset();
    setBusy(false);
}

void Viewer::finishRun()
{
    endRun();
    showPageStatus();
}

void Viewer::stopGenerating()
{
    if (!m_run)
        return;
    endRun();
    showDocument(nullptr);
}

void Viewer::setDocument(std::shared_ptr<const Document> document)
{
    stopGenerating();
    showDocument(std::move(document));
}

void Viewer::showDocument(std::shared_ptr<const Document> document)
{
    m_document = std::move(document);
    m_cache = QImage();
    m_cachePage = 0;
    m_page = 0;
    updateScale();
    if (pageCount() > 0) {
        showPage(1);
    } else {
        setStatus(QString());
        viewport()->update();
        Q_EMIT pageChanged();
    }
}

int Viewer::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

void Viewer::firstPage()
{
    showPage(1);
}

void Viewer::priorPage()
{
    showPage(m_page - 1);
}

void Viewer::nextPage()
{
    showPage(m_page + 1);
}

void Viewer::lastPage()
{
    showPage(pageCount());
}

void Viewer::gotoPage(int pageNo)
{
    showPage(pageNo);
}

void Viewer::showPage(int pageNo)
{
    const int count = pageCount();
    if (count == 0)
        return;
    m_page = std::clamp(pageNo, 1, count);
    showPageStatus();
    viewport()->update();
    // Every request answers with the page shown, also when it stays the same, so a page box
    // holding a number out of range is put right.
    Q_EMIT pageChanged();
}

void Viewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateScale();
}

int Viewer::zoomPercentage() const
{
    return qRound(m_scale * 100);
}

void Viewer::setZoomPercentage(int percent)
{
    m_percent = std::max(1, percent);
    m_zoomSetting = ZoomSetting::Percentage;
    updateScale();
}

PrintResult Viewer::print()
{
    if (m_busy || !m_report)
        return {};
    setBusy(true);
    PrintResult result;
    {
        const auto idle = qScopeGuard([this] { setBusy(false); });
        // The page shown is the print dialog's "current page": set before the settings are
        // read. The report's own print settings, on the printer whatever device it names.
        m_report->setCurrentPage(std::max(1, m_page));
        const OutputSettings settings = OutputSettings::of(*m_report,
                                                           OutputSettings::Device::Printer);
        result = report::print(*m_report, settings);
    }
    if (!result.message.isEmpty())
        Q_EMIT printMessage(result.message);
    return result;
}

void Viewer::showPageStatus()
{
    if (m_page < 1)
        return;
    // While the rest is laid out the count is of the pages there so far.
    const QString text = m_run ? tr("Página %1 de %2 (gerando o relatório...)")
                               : tr("Página %1 de %2");
    setStatus(text.arg(m_page).arg(pageCount()));
}

void Viewer::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void Viewer::setStatus(const QString &text)
{
    if (text == m_status)
        return;
    m_status = text;
    Q_EMIT statusChanged();
}

double Viewer::screenDotsPerMm() const
{
    return logicalDpiX() / 25.4;
}

QSize Viewer::pagePixelSize() const
{
    if (!m_document)
        return QSize();
    const QSizeF mm = m_document->paperSizeMm;
    const double dotsPerMm = screenDotsPerMm() * m_scale;
    return QSize(qMax(1, qRound(mm.width() * dotsPerMm)), qMax(1, qRound(mm.height() * dotsPerMm)));
}

void Viewer::updateScale()
{
    const QSizeF mm = m_document ? m_document->paperSizeMm : QSizeF(210, 297);
    const double width = mm.width() * screenDotsPerMm();
    const double height = mm.height() * screenDotsPerMm();
    const double room = std::max(1, viewport()->width() - 2 * pageMargin);
    const double roomHeight = std::max(1, viewport()->height() - 2 * pageMargin);
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth:
        m_scale = room / width;
        break;
    case ZoomSetting::WholePage:
        m_scale = std::min(room / width, roomHeight / height);
        break;
    case ZoomSetting::Percentage:
        m_scale = m_percent / 100.0;
        break;
    }
    m_scale = std::max(m_scale, 0.01);
    updateScrollBars();
    viewport()->update();
}

void Viewer::updateScrollBars()
{
    const QSize page = pagePixelSize();
    const QSize content = page.isValid() ? page + QSize(2 * pageMargin, 2 * pageMargin)
                                         : QSize(0, 0);
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
}

const QImage &Viewer::pageImage()
{
    if (m_cachePage == m_page && qFuzzyCompare(m_cacheScale, m_scale) && !m_cache.isNull())
        return m_cache;
    // Drawn at the screen's device pixel ratio, so pages stay sharp on high-density screens.
    const double ratio = devicePixelRatioF();
    const QSize size = pagePixelSize() * ratio;
    m_cache = QImage(size, QImage::Format_RGB32);
    m_cache.fill(palette().color(QPalette::Base));
    const int pointDotsPerMeter = qRound(72 / 0.0254);
    m_cache.setDotsPerMeterX(pointDotsPerMeter);
    m_cache.setDotsPerMeterY(pointDotsPerMeter);
    QPainter painter(&m_cache);
    const double factor = screenDotsPerMm() * m_scale * ratio / pointDotsPerMm;
    painter.scale(factor, factor);
    PageRenderer::render(painter, *m_document, m_page - 1, pointDotsPerMm);
    painter.end();
    m_cache.setDevicePixelRatio(ratio);
    m_cachePage = m_page;
    m_cacheScale = m_scale;
    return m_cache;
}

void Viewer::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (!m_document || m_page < 1 || m_failing)
        return;
    const QSize page = pagePixelSize();
    const QSize room = viewport()->size();
    int x = pageMargin - horizontalScrollBar()->value();
    if (page.width() + 2 * pageMargin < room.width())
        x = (room.width() - page.width()) / 2;
    const int y = pageMargin - verticalScrollBar()->value();
    const QImage *image = nullptr;
    try {
        image = &pageImage();
    } catch (...) {
        // A page that cannot be read back (its temporary file damaged) will not come back: let
        // go of the document once this paint is over, and say why. Nothing may leave a paint.
        if (!m_failing) {
            m_failing = true;
            QMetaObject::invokeMethod(
                this,
                [this, error = std::current_exception()] {
                    setDocument(nullptr);
                    m_failing = false;
                    Q_EMIT failed(error);
                },
                Qt::QueuedConnection);
        }
        return;
    }
    painter.drawImage(QPoint(x, y), *image);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(QRect(QPoint(x - 1, y - 1), page + QSize(1, 1)));
}

void Viewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScale();
}

void Viewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

} // namespace report
