#include "reports/yield/YieldLists.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

namespace yield {

namespace {

QString listFile(const QString &name)
{
    return db::readStatementFile(QStringLiteral(":/sql/reports/yield/lists/") + name).trimmed();
}

} // namespace

QString listSql(const QString &name)
{
    QString text = listFile(name);
    // The process lists choose their lines and processes with one shared expression.
    const QLatin1StringView shared("{{PROCESSO_LINHA}}");
    if (text.contains(shared))
        text.replace(shared, listFile(QStringLiteral("ProcessoLinha.sql")));
    return text;
}

void loadProcessoAgrupado(db::Query &query)
{
    const db::Dialect &dialect = db::Connection::byName(query.connectionName()).dialect();
    QString text = listSql(QStringLiteral("Q_ProcessoAgrupado.sql"));
    text.replace(QStringLiteral("{{DESCRICOES}}"),
                 dialect.stringAggregate(QStringLiteral("I.DESCRICAO"), QStringLiteral("','"),
                                         QStringLiteral("I.SEQUENCIA")));
    query.setSql(text);
}

} // namespace yield
