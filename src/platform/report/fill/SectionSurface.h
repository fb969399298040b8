#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

namespace report {

class FillContext;

// What a page section draws with: the body of the current page (between the page header and
// the page footer, the printable width across) and the engine's own items on it, in millimetres
// from the sheet's top-left corner. Texts meet their boxes by the rule every text of a report
// follows: never a character dropped, set smaller down to the engine's minimum size first.
class SectionSurface
{
public:
    // `newPage` finishes the current page and starts the next one.
    SectionSurface(FillContext &context, const QRectF &body, std::function<void()> newPage);
    Q_DISABLE_COPY_MOVE(SectionSurface)

    // The body of the page being drawn on.
    QRectF body() const { return m_body; }
    // The number of the page being drawn on, counted from 1 in the whole report.
    int pageNumber() const;
    void newPage();

    // A line of text in `box` (its height only places the text: a line is as tall as its font),
    // aligned left, right or centred.
    void addText(const QRectF &box, const QString &text, const QFont &font,
                 const QColor &colour = Qt::black, Qt::Alignment alignment = Qt::AlignLeft);
    // The height of a line of `font`, to stack texts without measuring them.
    double lineHeight(const QFont &font);
    // `penWidth` in points, as the bands' lines.
    void addLine(const QPointF &from, const QPointF &to, const QColor &colour, double penWidth);
    // An invalid or transparent `fill` draws the border only; a zero `penWidth` no border.
    void addRectangle(const QRectF &box, const QColor &fill, const QColor &pen = QColor(),
                      double penWidth = 0);

private:
    FillContext &m_context;
    const QRectF m_body;
    const std::function<void()> m_newPage;
};

} // namespace report
