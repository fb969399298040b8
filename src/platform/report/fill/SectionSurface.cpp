/*
 * Turns a page section's drawing calls into items appended to the fill context's current page.
 * Texts go through the context's fitter to get a fitted style and drop, and page breaks are left
 * to the callback given at construction.
 */
#include "platform/report/fill/SectionSurface.h"

#include "platform/report/fill/FillElement_p.h"

namespace report {

SectionSurface::SectionSurface(FillContext &context, const QRectF &body,
                               std::function<void()> newPage)
    : m_context(context)
    , m_body(body)
    , m_newPage(std::move(newPage))
{}

int SectionSurface::pageNumber() const
{
    return m_context.page().number;
}

void SectionSurface::newPage()
{
    m_newPage();
}

void SectionSurface::addText(const QRectF &box, const QString &text, const QFont &font,
                             const QColor &colour, Qt::Alignment alignment)
{
    if (text.isEmpty())
        return;
    TextFitter &fitter = m_context.fitter();
    // fit() may return a smaller style than the one asked for, with a dropMm that lowers it so its
    // baseline stays level with its neighbours; the item records the fitted style, not the
    // requested one.
    const FittedText fitted = fitter.fit(fitter.styleIndex(font, colour), text, box.width());
    PageItem item;
    // The item is one line of the fitted style tall, whatever the box's height.
    item.rect = QRectF(box.left(), box.top(), box.width(),
                       fitter.measure(fitted.style).lineHeightMm());
    item.text = text;
    item.index = fitted.style;
    item.dropMm = fitted.dropMm;
    item.alignment = quint8(alignment & Qt::AlignHorizontal_Mask);
    m_context.page().items.append(std::move(item));
}

double SectionSurface::lineHeight(const QFont &font)
{
    TextFitter &fitter = m_context.fitter();
    // Asking with black adds the font to the document's styles if it is new, just as setting a
    // text in it would.
    return fitter.measure(fitter.styleIndex(font, Qt::black)).lineHeightMm();
}

void SectionSurface::addLine(const QPointF &from, const QPointF &to, const QColor &colour,
                             double penWidth)
{
    PageItem item;
    item.kind = PageItem::Kind::Line;
    item.rect = QRectF(from, to);
    item.colour = colour.rgba();
    item.penWidth = float(penWidth);
    m_context.page().items.append(std::move(item));
}

void SectionSurface::addRectangle(const QRectF &box, const QColor &fill, const QColor &pen,
                                  double penWidth)
{
    PageItem item;
    item.kind = PageItem::Kind::Rect;
    item.rect = box.normalized();
    item.colour = fill.isValid() ? fill.rgba() : 0;
    item.penColour = pen.isValid() ? pen.rgba() : 0;
    item.penWidth = pen.isValid() ? float(penWidth) : 0;
    m_context.page().items.append(std::move(item));
}

} // namespace report
