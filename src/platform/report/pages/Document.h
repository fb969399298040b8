#pragma once

#include "platform/report/pages/Page.h"
#include "platform/report/pages/PageStore.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace report {

// The look of a run of text, shared by all the runs that use it.
struct TextStyle
{
    QFont font;
    QColor colour;
    bool operator==(const TextStyle &other) const = default;
};

// The laid-out report: device-independent pages in millimetres, with the text styles and
// pictures they refer to by index. Devices render documents; they never see rows.
struct Document
{
    QString title;      // the document name, for print queues and PDF metadata
    QSizeF paperSizeMm; // the sheet as it lies
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<TextStyle> styles;
    QList<QImage> images;

    int pageCount() const { return m_pages.pageCount(); }
    // Unpacked afresh on each call: keep it while it is used, ask again for another.
    Page page(int index) const { return m_pages.page(index); }
    void appendPage(const Page &page) { m_pages.appendPage(page); }
    PageStore &pageStore() { return m_pages; }

private:
    PageStore m_pages;
};

} // namespace report
