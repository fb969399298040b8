/*
 * Presents an open query to Qt views. rebuild() collects the indexes of the query's visible fields
 * into m_visibleFields, which maps each model column to a field, and rowCount, data and headerData
 * read records and labels from the query through that map. The query's afterOpen and afterClose
 * signals reset the model so views re-read everything, and refresh() does the same on request. A
 * closed query, or one destroyed so that the QPointer turns null, yields no rows and no columns.
 */
#include "platform/db/QueryTableModel.h"

namespace db {

QueryTableModel::QueryTableModel(Query *query, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(query)
{
    // Both signals reset the model, since opening can change the field list and closing must empty
    // the views.
    connect(query, &Query::afterOpen, this, &QueryTableModel::rebuild);
    connect(query, &Query::afterClose, this, &QueryTableModel::rebuild);
    rebuild();
}

void QueryTableModel::rebuild()
{
    // A full reset rather than column inserts, because the field list and the record count can
    // change together.
    beginResetModel();
    m_visibleFields.clear();
    if (m_query) {
        for (int i = 0; i < m_query->fieldCount(); ++i) {
            if (m_query->field(i).isVisible())
                m_visibleFields.append(i);
        }
    }
    endResetModel();
}

void QueryTableModel::refresh()
{
    rebuild();
}

int QueryTableModel::fieldIndex(int column) const
{
    // With visible fields {0, 2, 5}, column 1 maps to field 2 and column 3 to -1; callers treat a
    // negative result as no field.
    return column >= 0 && column < m_visibleFields.size() ? m_visibleFields.at(column) : -1;
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query || !m_query->isOpen())
        return 0;
    return m_query->recordCount();
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query || !m_query->isOpen())
        return 0;
    return int(m_visibleFields.size());
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query || !m_query->isOpen())
        return {};
    const int field = fieldIndex(index.column());
    // Rows at or past recordCount() get an empty value rather than a read from the query.
    if (field < 0 || index.row() >= m_query->recordCount())
        return {};
    if (role == Qt::DisplayRole) {
        // Display text comes from the field so grids and reports format values alike.
        return m_query->fieldAt(index.row(), field).displayText();
    }
    if (role == Qt::TextAlignmentRole) {
        const FieldType type = m_query->field(field).dataType();
        // Numeric fields align right so their digits line up; all other types align left.
        if (type == FieldType::Integer || type == FieldType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const int field = fieldIndex(section);
    return field < 0 || !m_query ? QVariant() : QVariant(m_query->field(field).displayLabel());
}

void QueryTableModel::setCurrentRow(int row)
{
    // A closed query is not moved; the row is passed to moveTo() without a range check.
    if (m_query && m_query->isOpen())
        m_query->moveTo(row);
}

} // namespace db
