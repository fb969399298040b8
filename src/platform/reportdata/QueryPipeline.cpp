/*
 * Serves a report the rows a query has already fetched by asking the held query directly. Field
 * names need only the query to exist; row counts and values also need it open.
 */
#include "platform/reportdata/QueryPipeline.h"

#include "platform/db/Query.h"

QueryPipeline::QueryPipeline(db::Query *query)
    : m_query(query)
{}

QStringList QueryPipeline::fieldNames() const
{
    return m_query ? m_query->fieldNames() : QStringList();
}

int QueryPipeline::rowCount() const
{
    return m_query && m_query->isOpen() ? m_query->recordCount() : 0;
}

QVariant QueryPipeline::value(int row, int field) const
{
    // A row or field outside the query's range gives an invalid QVariant and never reaches
    // valueAt().
    if (!m_query || !m_query->isOpen() || row < 0 || row >= m_query->recordCount() || field < 0
        || field >= m_query->fieldCount()) {
        return QVariant();
    }
    return m_query->valueAt(row, field);
}
