#pragma once

#include "platform/report/model/Element.h"

#include <QColor>

namespace report {

// A filled box, such as the grey boxes behind column titles. No border unless a pen width
// (points) is set.
class Rectangle : public Element
{
public:
    explicit Rectangle(const QString &name)
        : Element(name)
    {}
    Kind kind() const override { return Kind::Rectangle; }

    QColor fillColour() const { return m_fill; }
    void setFillColour(const QColor &colour) { m_fill = colour; } // invalid: not filled
    double penWidth() const { return m_penWidth; }
    void setPenWidth(double points) { m_penWidth = points; } // 0: no border
    QColor penColour() const { return m_pen; }
    void setPenColour(const QColor &colour) { m_pen = colour; }

private:
    QColor m_fill = Qt::white;
    double m_penWidth = 0;
    QColor m_pen = Qt::black;
};

} // namespace report
