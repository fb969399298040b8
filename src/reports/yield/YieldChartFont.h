#pragma once

#include <QFont>
#include <QString>

namespace yield {

// The face the yield report's charts write in, at `size` points.
inline QFont chartFont(double size, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

} // namespace yield
