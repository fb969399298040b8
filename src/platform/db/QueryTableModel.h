#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "platform/db/Query.h"

namespace db {

// A read-only table model over a query, for grids: one row per record, one column per visible
// field, the field's display text and label. It follows the query's opening and closing, and
// makes a selected grid row the query's current row through setCurrentRow().
class QueryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit QueryTableModel(Query *query, QObject *parent = nullptr);

    Query *query() const { return m_query; }
    // Field index behind a model column (hidden fields are skipped).
    int fieldIndex(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void setCurrentRow(int row);
    // Re-reads the field list (after visibility or label changes).
    void refresh();

private:
    void rebuild();

    QPointer<Query> m_query;
    QVector<int> m_visibleFields;
};

} // namespace db
