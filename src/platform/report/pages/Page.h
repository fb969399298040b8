#pragma once

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QRgb>
#include <QString>

namespace report {

// One drawing instruction of a page, in millimetres from the sheet's top-left corner.
struct PageItem
{
    enum class Kind : quint8 { Text, Line, Rect, Image };

    Kind kind = Kind::Text;
    quint8 alignment = 0; // Text: Qt::AlignLeft, AlignRight or AlignHCenter (as int)
    int index = 0;        // Text: index into Document::styles; Image: Document::images
    QRectF rect;          // Text and Image: the box. Line: from topLeft to bottomRight. Rect
    QRgb colour = 0;      // Line: pen colour; Rect: fill colour (alpha 0: no fill)
    QRgb penColour = 0;   // Rect: border colour
    float penWidth = 0;   // Line and Rect: points; 0: no border on a Rect
    // Text: how far below the box's top the text hangs. A text set smaller than its element's
    // font to fit the box is lowered by the difference in ascent, so that it keeps its baseline.
    float dropMm = 0;
    QString text; // Text: formatted and whole, never cut (it may run past the box)

    // The line of a Line item.
    QPointF from() const { return rect.topLeft(); }
    QPointF to() const { return rect.bottomRight(); }
};

struct Page
{
    int number = 0;        // counted from 1
    QList<PageItem> items; // in drawing order

    // The texts of the page in drawing order: convenient for tests.
    QStringList texts() const;
};

} // namespace report
