/*
 * Shows a query as an eleven-column table whose rows are the tick cache's entries, so rows follow
 * the query only after reload, which runs on bind and whenever the query opens or closes. Text,
 * colour, alignment and headers reach a field through fieldOfColumn; with multiple selection the
 * check column answers only the check state. Ticking changes the cache alone and reports the
 * changed check cells.
 */
#include "lookup/MultiSelectModel.h"

#include <QColor>

namespace {

// So 1, 1.0 and the text "1" tick a row; anything else, 2 included, does not.
bool isOne(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && number == 1.0;
}

} // namespace

MultiSelectModel::MultiSelectModel(db::Query *query, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(query)
{
    connect(query, &db::Query::afterOpen, this, &MultiSelectModel::reload);
    connect(query, &db::Query::afterClose, this, &MultiSelectModel::reload);
}

void MultiSelectModel::bind(bool multipleSelection, int selectionField, int activeField,
                            bool paintsInactive)
{
    m_multiple = multipleSelection;
    // Without multiple selection no field feeds the ticks, whatever selectionField says.
    m_selectionField = multipleSelection ? selectionField : -1;
    m_activeField = activeField;
    m_paintsInactive = paintsInactive;
    reload();
}

void MultiSelectModel::reload()
{
    beginResetModel();
    // Sized to the query's records, zero while closed; rowCount reads this size and every tick
    // starts cleared.
    m_ticks.fill(0, m_query && m_query->isOpen() ? m_query->recordCount() : 0);
    // A selection field outside the query's fields leaves every tick cleared.
    if (m_selectionField >= 0 && m_query && m_selectionField < m_query->fieldCount()) {
        for (int row = 0; row < m_ticks.size(); ++row)
            m_ticks[row] = isOne(m_query->valueAt(row, m_selectionField)) ? 1 : 0;
    }
    endResetModel();
}

int MultiSelectModel::fieldOfColumn(int column) const
{
    // Passed through unchecked, -1 included.
    if (column == ActiveColumn)
        return m_activeField;
    if (column < 0 || column > DataColumns)
        return -1;
    // Example: column 3 is field 3 with multiple selection and field 2 without; column 0 without
    // it gives -1.
    const int field = m_multiple ? column : column - 1;
    return m_query && field >= 0 && field < m_query->fieldCount() ? field : -1;
}

bool MultiSelectModel::isTicked(int row) const
{
    return row >= 0 && row < m_ticks.size() && m_ticks.at(row);
}

void MultiSelectModel::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_ticks.size())
        return;
    m_ticks[row] = ticked ? 1 : 0;
    const QModelIndex cell = index(row, CheckColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void MultiSelectModel::setTicks(Ticks ticks)
{
    for (char &tick : m_ticks) {
        switch (ticks) {
        case Ticks::All:
            tick = 1;
            break;
        case Ticks::None:
            tick = 0;
            break;
        case Ticks::Invert:
            tick = tick ? 0 : 1;
            break;
        }
    }
    // One signal spans the whole check column; an empty cache emits none.
    if (!m_ticks.isEmpty())
        emit dataChanged(index(0, CheckColumn), index(int(m_ticks.size()) - 1, CheckColumn),
                         {Qt::CheckStateRole});
}

int MultiSelectModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ticks.size());
}

int MultiSelectModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool MultiSelectModel::isInactive(int row) const
{
    // No active field makes every row inactive, so with paintsInactive every row turns red.
    if (m_activeField < 0)
        return true;
    // Only a display text of exactly "1" counts as active.
    return m_query->fieldAt(row, m_activeField).displayText() != QLatin1StringView("1");
}

QVariant MultiSelectModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ticks.size() || !m_query || !m_query->isOpen())
        return {};
    // The selection field is never shown as text here; the tick stands in its place.
    if (index.column() == CheckColumn && m_multiple) {
        if (role == Qt::CheckStateRole)
            return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_query->fieldAt(index.row(), field).displayText();
    case Qt::ForegroundRole:
        if (m_paintsInactive && isInactive(index.row()))
            return QColor(255, 0, 0);
        return QColor(Qt::black);
    case Qt::TextAlignmentRole: {
        const db::FieldType type = m_query->field(field).dataType();
        if (type == db::FieldType::Integer || type == db::FieldType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

bool MultiSelectModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != CheckColumn || !m_multiple
        || role != Qt::CheckStateRole)
        return false;
    // Anything but Checked, a partial state included, unticks the row; the query is never written.
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags MultiSelectModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == CheckColumn && m_multiple)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant MultiSelectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows are numbered from 1.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // The check column has no title; data columns take the field's display label.
    if (role != Qt::DisplayRole || section == CheckColumn)
        return {};
    const int field = fieldOfColumn(section);
    return field < 0 ? QVariant() : QVariant(m_query->field(field).displayLabel());
}
