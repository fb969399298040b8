#include "reports/yield/YieldLists.h"

#include <QFile>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

namespace yield {

QString listSql(const QString &name)
{
    QFile file(QStringLiteral(":/sql/reports/yield/lists/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw db::DatabaseError(QStringLiteral("Statement file \"%1\" not found").arg(name));
    return QString::fromUtf8(file.readAll()).trimmed();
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
