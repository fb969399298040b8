/*
 * Writes the loss table to a worksheet. A title row comes first, its first heading depending on
 * whether the table is per order, followed by column widths and one row per table row in the
 * table's order.
 */
#include "reports/yield/YieldLossSheet.h"

#include <QStringList>

#include "platform/xlsx/WorkbookFile.h"
#include "reports/yield/YieldLossTable.h"

namespace yield {

void writeLossSheet(const YieldLossTable &table, xlsx::WorkbookFile &file, int sheet)
{
    const QStringList titles = {
        table.perOrder() ? QStringLiteral("OP") : QStringLiteral("Código"),
        QStringLiteral("Descrição"),
        QStringLiteral("Kg Entrada"),
        QStringLiteral("Kg Saída"),
        QStringLiteral("Perda Kg"),
        QStringLiteral("Rendimento %"),
        QStringLiteral("Rendimento Previsto %"),
        QStringLiteral("Desvio (pontos)"),
    };
    for (int column = 0; column < titles.size(); ++column)
        file.writeText(sheet, 0, column, titles.at(column));
    // The description column is fixed at 40. Figure columns get at least 12, or the title's length
    // plus 2: "Rendimento Previsto %" has 21 characters and gets 23.
    file.setColumnWidth(sheet, 1, 40);
    for (int column = 2; column < titles.size(); ++column)
        file.setColumnWidth(sheet, column, qMax(12.0, double(titles.at(column).size()) + 2));

    // Data starts at row 1, below the titles; rows and columns count from 0.
    int row = 1;
    for (const YieldLossRow &loss : table.rows()) {
        // A code the data set gave as a number stays one; a missing code leaves the cell empty.
        if (loss.code.typeId() == QMetaType::Double)
            file.writeNumber(sheet, row, 0, loss.code.toDouble());
        else if (!loss.code.isNull())
            file.writeText(sheet, row, 0, loss.code.toString());
        file.writeText(sheet, row, 1, loss.description);
        file.writeNumber(sheet, row, 2, loss.kgIn);
        file.writeNumber(sheet, row, 3, loss.kgOut);
        file.writeNumber(sheet, row, 4, loss.lossKg);
        file.writeNumber(sheet, row, 5, loss.yieldPercent);
        // Unplanned rows leave the planned and deviation cells empty rather than writing 0.
        if (loss.plannedYieldPercent)
            file.writeNumber(sheet, row, 6, *loss.plannedYieldPercent);
        if (loss.deviationPoints)
            file.writeNumber(sheet, row, 7, *loss.deviationPoints);
        ++row;
    }
}

} // namespace yield
