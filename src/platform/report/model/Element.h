#pragma once

#include <QRectF>
#include <QString>

namespace report {

class Band;

// Something printed in a band. Lengths are millimetres; left from the left margin, top from
// the top of the band. Layouts find elements by name in the before-print hook and change their
// visibility and position there, so the name stays fixed once the element is made.
class Element
{
public:
    enum class Kind { Label, DataText, SumText, SystemText, Line, Rectangle, Image };

    virtual ~Element() = default;
    virtual Kind kind() const = 0;

    QString name() const { return m_name; }
    Band *band() const { return m_band; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    double left() const { return m_left; }
    void setLeft(double mm) { m_left = mm; }
    double top() const { return m_top; }
    void setTop(double mm) { m_top = mm; }
    double width() const { return m_width; }
    void setWidth(double mm) { m_width = mm; }
    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    QRectF geometry() const { return QRectF(m_left, m_top, m_width, m_height); }
    void setGeometry(double left, double top, double width, double height);

protected:
    explicit Element(const QString &name)
        : m_name(name)
    {}

private:
    friend class Band;
    Q_DISABLE_COPY(Element)

    QString m_name;
    Band *m_band = nullptr;
    bool m_visible = true;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
};

} // namespace report
