#pragma once

#include "platform/report/devices/PrintResult.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

#include <memory>

namespace report {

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
    // first page. Progress shows in the status text.
    PrintResult generate();
    // Shows an already laid-out document (without a report, printing does nothing).
    void setDocument(std::shared_ptr<const Document> document);
    std::shared_ptr<const Document> document() const { return m_document; }
    bool isBusy() const { return m_busy; }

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

Q_SIGNALS:
    void pageChanged();
    void statusChanged();
    // A print run that wants to tell the user something (where a spooled report went).
    void printMessage(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void setStatus(const QString &text);
    void showPage(int pageNo);
    void updateScale();
    void updateScrollBars();
    QSize pagePixelSize() const;
    double screenDotsPerMm() const;
    const QImage &pageImage();

    QPointer<Report> m_report;
    std::shared_ptr<const Document> m_document;
    bool m_busy = false;
    int m_page = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_percent = 100;
    double m_scale = 1.0; // of the page's real size
    QString m_status;
    QImage m_cache;
    int m_cachePage = 0;
    double m_cacheScale = 0;
};

} // namespace report
