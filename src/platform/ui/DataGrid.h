#pragma once

#include <QTableView>

namespace ui {

// The plain data-aware grid: a table of a query's rows whose Enter key walks its columns (from
// the last one back to the first) instead of leaving it. The grids with custom drawing are plain
// QTableViews; Enter leaves them like any other field.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr)
        : QTableView(parent)
    {}
    Q_DISABLE_COPY(DataGrid)
};

} // namespace ui
