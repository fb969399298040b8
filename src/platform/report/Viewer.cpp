/*
 * Keeps the viewer's report, document, zoom setting and percentage as plain fields, while paging,
 * painting, scrolling and status calls do nothing and generate() and print() return a
 * value-initialized PrintResult.
 */
#include "platform/report/Viewer.h"

#include "platform/report/Document.h"
#include "platform/report/Report.h"

namespace report {

Viewer::Viewer(QWidget *parent) : QAbstractScrollArea(parent) {}
Viewer::~Viewer() = default;
void Viewer::setReport(Report *report) { m_report = report; }
PrintResult Viewer::generate() { return {}; }
void Viewer::setDocument(std::shared_ptr<const Document> document) { m_document = document; }
// With no document the count is zero, so callers need no null check.
int Viewer::pageCount() const { return m_document ? m_document->pageCount() : 0; }
void Viewer::firstPage() {}
void Viewer::priorPage() {}
void Viewer::nextPage() {}
void Viewer::lastPage() {}
void Viewer::gotoPage(int) {}
void Viewer::setZoomSetting(ZoomSetting setting) { m_zoomSetting = setting; }
// Returns the percentage exactly as last set, not one derived from the paper or window size.
int Viewer::zoomPercentage() const { return m_percent; }
void Viewer::setZoomPercentage(int percent) { m_percent = percent; }
PrintResult Viewer::print() { return {}; }
void Viewer::paintEvent(QPaintEvent *) {}
void Viewer::resizeEvent(QResizeEvent *) {}
void Viewer::scrollContentsBy(int, int) {}
void Viewer::setStatus(const QString &) {}
void Viewer::showPage(int) {}
void Viewer::updateScale() {}
void Viewer::updateScrollBars() {}
QSize Viewer::pagePixelSize() const { return {}; }
// A fixed 96 dots per inch, about 3.78 dots per millimetre, whatever the real screen is.
double Viewer::screenDotsPerMm() const { return 96 / 25.4; }
const QImage &Viewer::pageImage() { return m_cache; }

} // namespace report
