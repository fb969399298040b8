#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

namespace report {

// Paper, orientation and margins of a report, lengths in millimetres.
struct PageSetup
{
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};
    QString documentName = QStringLiteral("Report");

    // The sheet as it lies, orientation applied.
    QSizeF paperSizeMm() const;
    double printableWidthMm() const
    {
        return paperSizeMm().width() - margins.left() - margins.right();
    }
    double printableHeightMm() const
    {
        return paperSizeMm().height() - margins.top() - margins.bottom();
    }
    QPageLayout pageLayout() const; // for QPrinter/QPdfWriter; margins are drawn by us
};

} // namespace report
