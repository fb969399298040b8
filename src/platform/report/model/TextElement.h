#pragma once

#include "platform/report/model/Element.h"

#include <QColor>
#include <QFont>

namespace report {

// The part shared by everything that prints a line of text: font, colour and horizontal
// alignment. The text hangs from the top of the element's box. One too wide for the box is
// printed smaller, on the same baseline, and one too wide even at the engine's smallest size
// runs past the box away from its alignment edge: characters are never dropped.
// A new text element uses Arial 8, black, left-aligned.
class TextElement : public Element
{
public:
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    // Shorthand for the plants' layouts, which are all Arial: size in points.
    void setFont(const QString &family, double pointSize, bool bold = false, bool italic = false);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour) { m_colour = colour; }

    Qt::Alignment alignment() const { return m_alignment; } // AlignLeft, AlignRight, AlignHCenter
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

protected:
    explicit TextElement(const QString &name);

private:
    QFont m_font;
    QColor m_colour = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace report
