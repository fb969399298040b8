/*
 * Sets an element's whole box at once, in millimetres relative to its band.
 */
#include "platform/report/model/Element.h"

namespace report {

void Element::setGeometry(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

} // namespace report
