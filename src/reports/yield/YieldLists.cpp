/*
 * Reads the screen's list statements as trimmed text and fills the process-group list's query. A
 * placeholder in that statement is swapped for the string aggregate of the query's connection's
 * dialect.
 */
#include "reports/yield/YieldLists.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "reports/yield/YieldStatements.h"

namespace yield {

QString listSql(const QString &name)
{
    return statementFile(QStringLiteral("lists/") + name).trimmed();
}

void loadProcessoAgrupado(db::Query &query)
{
    const db::Dialect &dialect = db::Connection::byName(query.connectionName()).dialect();
    QString text = listSql(QStringLiteral("Q_ProcessoAgrupado.sql"));
    // The placeholder becomes the dialect's aggregate of I.DESCRICAO, separated by a quoted comma
    // and ordered by I.SEQUENCIA.
    text.replace(QStringLiteral("{{DESCRICOES}}"),
                 dialect.stringAggregate(QStringLiteral("I.DESCRICAO"), QStringLiteral("','"),
                                         QStringLiteral("I.SEQUENCIA")));
    query.setSql(text);
}

} // namespace yield
