#pragma once

#include "platform/report/devices/PrintResult.h"
#include "platform/report/model/ProgressCallback.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <memory>

namespace report {

class LayoutRun;
class Report;
struct Document;

// The page viewer: shows one page of a report at a time inside a scroll box with both scroll
// bars, with zoom by page width, whole page or percentage, page navigation, a one-line status
// text and printing. It is the screen: it generates the report it shows.
//
// The scroll box: horizontalScrollBar() and verticalScrollBar() carry position (value()),
// range (maximum(), the bottom position of the vertical bar) and increment (singleStep());
// viewport()->height() is the client height.
class Viewer : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };
    Q_ENUM(ZoomSetting)

    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    Report *report() const { return m_report; }
    // Shows that report's pages once generated. The report does not learn of its viewer.
    void setReport(Report *report);

    // Generates the report's pages into the viewer (runs its before-print hook) and shows the
    // first page once every page is laid out. Progress shows in the status text.
    PrintResult generate();
    // The same, but the first pages show at once and the rest are laid out while the event loop
    // runs, a few at a time, so the user can page through what is there; the page count grows
    // until the last page. The hook and the first pages run here and throw here; a failure
    // later stops the run, leaves nothing shown and comes as failed(). Busy until the
    // last page is laid out: print() waits for it.
    void startGenerating();
    // Stops a run started above and frees its pages; nothing is shown afterwards.
    void stopGenerating();
    // Shows an already laid-out document (without a report, printing does nothing).
    void setDocument(std::shared_ptr<const Document> document);
    std::shared_ptr<const Document> document() const { return m_document; }
    bool isBusy() const { return m_busy; }
    bool isGenerating() const { return m_run != nullptr; }

    int pageCount() const;
    int absolutePageNo() const { return m_page; } // counted from 1; 0 when nothing is shown
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Out-of-range numbers go to the nearest page.
    void gotoPage(int pageNo);

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    // The scale the page is shown at, in percent of its real size (also for the fitted
    // settings); setting it switches to ZoomSetting::Percentage.
    int zoomPercentage() const;
    void setZoomPercentage(int percent);

    QString statusText() const { return m_status; }

    // Prints the report with its own print settings on the printer, the displayed page
    // becoming the report's current page; the report keeps the device it names. Does nothing
    // while busy or without a report.
    PrintResult print();

    // Page margin (dead space around the page), in pixels.
    static constexpr int pageMargin = 30;
    // startGenerating() lays out this many pages before it returns; small reports are then
    // whole at once, as with generate().
    static constexpr int pagesLaidOutAtOnce = 20;

Q_SIGNALS:
    void pageChanged();
    void statusChanged();
    // A print run that wants to tell the user something (where a spooled report went).
    void printMessage(const QString &message);
    void busyChanged(bool busy);
    // A run of startGenerating() failed after it returned, or a laid-out page could not be
    // read back to be drawn: nothing is shown any more.
    void failed(std::exception_ptr error);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void setBusy(bool busy);
    void setStatus(const QString &text);
    void showPageStatus();
    // Starts a run: the hook, then the first pages; returns false when the report has no more.
    bool beginRun(const ProgressCallback &progress);
    void showDocument(std::shared_ptr<const Document> document);
    void layOutSlice();
    // Lets go of the run, laid out or not, and says the viewer is idle again.
    void endRun();
    void finishRun();
    void showPage(int pageNo);
    void updateScale();
    void updateScrollBars();
    QSize pagePixelSize() const;
    double screenDotsPerMm() const;
    const QImage &pageImage();

    QPointer<Report> m_report;
    std::shared_ptr<const Document> m_document;
    std::unique_ptr<LayoutRun> m_run; // while pages are still being laid out
    QTimer m_layoutTimer;
    bool m_busy = false;
    int m_page = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_percent = 100;
    double m_scale = 1.0; // of the page's real size
    QString m_status;
    QImage m_cache;
    bool m_failing = false; // a page could not be drawn; the document goes once the paint is over
    int m_cachePage = 0;
    double m_cacheScale = 0;
};

} // namespace report
