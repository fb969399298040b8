#pragma once

namespace xlsx {
class WorkbookFile;
}

namespace yield {

class YieldLossTable;

// The loss table as the "Resumo" sheet beside an exported data set: a title row, then one row
// per product or order in the table's order: code, description, kg in, kg out, loss kg,
// yield %, planned yield %, deviation in points. Figures are written as numbers; where nothing
// was planned the last two cells stay empty (a planned yield of 0 would be a standard nobody
// set). Throws xlsx::XlsxError.
void writeLossSheet(const YieldLossTable &table, xlsx::WorkbookFile &file, int sheet);

} // namespace yield
