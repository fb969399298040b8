#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

#include "platform/db/Query.h"

// The multi-select pick list's grid over its query: a check-box column, nine data columns and
// the hidden active-flag column. The ticks live here, in a cache of their own that starts from
// the query's selection flag at every opening: ticking changes what the dialog returns and
// never what the database holds.
//
// With multiple selection grid column i shows field i, so the selection flag lands in the
// check-box column; without it grid column i + 1 shows field i.
class MultiSelectModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int CheckColumn = 0;
    static constexpr int DataColumns = 9;
    static constexpr int ActiveColumn = DataColumns + 1;
    static constexpr int ColumnCount = DataColumns + 2;

    enum class Ticks { All, None, Invert };

    explicit MultiSelectModel(db::Query *query, QObject *parent = nullptr);

    // How the query's fields land in the grid; `selectionField` and `activeField` are field
    // indexes, -1 for none. `paintsInactive` colours the rows whose active flag is not 1.
    void bind(bool multipleSelection, int selectionField, int activeField, bool paintsInactive);
    bool multipleSelection() const { return m_multiple; }
    // The field shown in a grid column; -1 for none.
    int fieldOfColumn(int column) const;

    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    void setTicks(Ticks ticks);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void reload();
    bool isInactive(int row) const;

    QPointer<db::Query> m_query;
    QVector<char> m_ticks;
    bool m_multiple = false;
    int m_selectionField = -1;
    int m_activeField = -1;
    bool m_paintsInactive = false;
};
