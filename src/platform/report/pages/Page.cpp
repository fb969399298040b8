/*
 * Collects a page's text strings in drawing order, skipping lines, rectangles and images.
 */
#include "platform/report/pages/Page.h"

#include <QStringList>

namespace report {

QStringList Page::texts() const
{
    QStringList list;
    for (const PageItem &item : items) {
        if (item.kind == PageItem::Kind::Text)
            list.append(item.text);
    }
    return list;
}

} // namespace report
