/*
 * Walks one page's items in order and draws each as text, line, rectangle or image, turning
 * millimetre geometry into device pixels with a single scale. Font and pen are set only when they
 * change, tracked from item to item, and the painter's state is saved before the pass and restored
 * after it.
 */
#include "platform/report/PageRenderer.h"

#include "platform/report/Document.h"
#include "platform/report/TextMeasure_p.h"

#include <QPainter>

namespace report {

namespace {

constexpr double mmPerPoint = 25.4 / 72.0;

} // namespace

void PageRenderer::render(QPainter &painter, const Document &document, int pageIndex,
                          double dotsPerMm)
{
    // An index outside the document draws nothing.
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return;
    // These are the same face substitutions the measurer installs, so drawing resolves the fonts
    // the layout measured.
    TextMeasure::installFontSubstitutions();
    const Page &page = document.pages.at(pageIndex);
    const auto toDevice = [dotsPerMm](const QRectF &mm) {
        return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
                      mm.height() * dotsPerMm);
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // -1 matches no style index, so the first text item always sets its font.
    int currentStyle = -1;
    QRgb currentTextColour = 0;
    bool textColourSet = false;
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text: {
            const TextStyle &style = document.styles.at(item.index);
            if (item.index != currentStyle) {
                painter.setFont(style.font);
                currentStyle = item.index;
            }
            // Lines and stroked rectangles replace the pen and clear textColourSet, so the next
            // text sets its colour again.
            if (!textColourSet || style.colour.rgba() != currentTextColour) {
                painter.setPen(style.colour);
                currentTextColour = style.colour.rgba();
                textColourSet = true;
            }
            // No clipping: the layout has already cut the text to its box.
            painter.drawText(toDevice(item.rect),
                             int(item.alignment) | Qt::AlignTop | Qt::TextSingleLine
                                 | Qt::TextDontClip,
                             item.text);
            break;
        }
        case PageItem::Kind::Line: {
            QPen pen(QColor::fromRgba(item.colour));
            // Widths are in points: 0.5 pt at 1200 dpi (47.24 dots/mm) is 0.5 × 25.4/72 × 47.24 ≈
            // 8.3 pixels; at 96 dpi it is 0.67 and is raised to one pixel.
            pen.setWidthF(std::max(1.0, item.penWidth * mmPerPoint * dotsPerMm));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            textColourSet = false;
            painter.drawLine(QPointF(item.from()) * dotsPerMm, QPointF(item.to()) * dotsPerMm);
            break;
        }
        case PageItem::Kind::Rect: {
            const QRectF box = toDevice(item.rect);
            // A fully transparent fill colour means no fill, and a zero pen width means no border.
            if (qAlpha(item.colour) != 0)
                painter.fillRect(box, QColor::fromRgba(item.colour));
            if (item.penWidth > 0) {
                QPen pen(QColor::fromRgba(item.penColour));
                pen.setWidthF(std::max(1.0, item.penWidth * mmPerPoint * dotsPerMm));
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
                textColourSet = false;
            }
            break;
        }
        case PageItem::Kind::Image:
            painter.drawImage(toDevice(item.rect), document.images.at(item.index));
            break;
        }
    }
    painter.restore();
}

} // namespace report
