/*
 * Ties a named sheet writer to a query as its child object, and finds it again among that query's
 * direct children.
 */
#include "reports/framework/SummarySheet.h"

#include "platform/db/Query.h"

SummarySheet::SummarySheet(db::Query &rows, const QString &name, Writer writer)
    : QObject(&rows)
    , m_name(name)
    , m_writer(std::move(writer))
{}

const SummarySheet *SummarySheet::of(const db::Query &rows)
{
    return rows.findChild<SummarySheet *>(QString(), Qt::FindDirectChildrenOnly);
}
