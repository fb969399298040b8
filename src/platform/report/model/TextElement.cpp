/*
 * Gives text elements their default font and builds fonts from a family, a size and flags.
 */
#include "platform/report/model/TextElement.h"

namespace report {

TextElement::TextElement(const QString &name)
    : Element(name)
{
    setFont(QStringLiteral("Arial"), 8);
}

void TextElement::setFont(const QString &family, double pointSize, bool bold, bool italic)
{
    // Starts from a fresh font, so no earlier setting carries over.
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    m_font = font;
}

} // namespace report
