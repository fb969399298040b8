#pragma once

#include "platform/db/Query.h"
#include "platform/report/model/DataPipeline.h"

#include <QPointer>

// The rows of a query as a report reads them. The report reads the rows the query fetched,
// without moving its cursor; a closed (or deleted) query reads as no rows.
class QueryPipeline : public report::DataPipeline
{
public:
    explicit QueryPipeline(db::Query *query = nullptr);

    db::Query *query() const { return m_query; }
    void setQuery(db::Query *query) { m_query = query; }

    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;

private:
    QPointer<db::Query> m_query;
};
