#include "platform/report/model/PageSetup.h"

namespace report {

QSizeF PageSetup::paperSizeMm() const
{
    const QSizeF size = QPageSize(paper).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QPageLayout PageSetup::pageLayout() const
{
    // The engine places everything from the sheet's corner itself, so the device gets no margins.
    return QPageLayout(QPageSize(paper), orientation, QMarginsF(), QPageLayout::Millimeter);
}

} // namespace report
