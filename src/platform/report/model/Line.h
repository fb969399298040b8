#pragma once

#include "platform/report/model/Element.h"

#include <QColor>

namespace report {

// A straight line from (left, top) to (left + width, top + height): give a horizontal line a
// height of 0 and a vertical one a width of 0. The pen width is in points.
class Line : public Element
{
public:
    explicit Line(const QString &name)
        : Element(name)
    {}
    Kind kind() const override { return Kind::Line; }

    double penWidth() const { return m_penWidth; }
    void setPenWidth(double points) { m_penWidth = points; }
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour) { m_colour = colour; }

private:
    double m_penWidth = 0.75;
    QColor m_colour = Qt::black;
};

} // namespace report
