/*
 * Builds the texts of a yield report's header from a filter alone. headerFor asks the list
 * statements Q_Empresa, Q_Linha and Q_ProcessoUnico (or the group list) for company, line and
 * process, and the registries for shift and product. Each lookup opens a fresh query on the
 * database alias and walks it to the row of the filter's code. A code the lists don't offer, or a
 * nonzero code that is not registered, throws UnknownFilterValue instead of printing a wrong
 * header.
 */
#include "reports/yield/YieldHeaderLookup.h"

#include "reports/yield/YieldLists.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "session/U_VELTO.h"

namespace yield {
namespace {

QString code(double value)
{
    // Codes are compared as whole-number text: 12.0 becomes "12", matching the key field read as a
    // string; any fraction is dropped by the cast.
    return QString::number(qint64(value));
}

// Opens a list statement and leaves the cursor on the row whose `keyField` reads as `key`.
bool openOn(db::Query &list, const QString &keyField, const QString &key)
{
    list.open();
    // A linear scan of the whole list; the first matching row wins, and with no match the cursor
    // is left at the end.
    for (list.first(); !list.eof(); list.next()) {
        if (list.fieldByName(keyField).asString() == key)
            return true;
    }
    return false;
}

QString listText(const QString &statement, const QList<std::pair<QString, double>> &params,
                 const QString &keyField, const QString &key, const QString &textField,
                 const QString &what)
{
    db::Query list(db::DataBaseAlias);
    list.setSql(listSql(statement));
    for (const auto &[name, value] : params)
        list.paramByName(name).setAsFloat(value);
    // The key has to be among the rows the parameters let through, e.g. a line of another company
    // is not found under this company and throws.
    if (!openOn(list, keyField, key))
        throw UnknownFilterValue(
            QStringLiteral("%1 %2 is not offered for these filters").arg(what, key));
    return list.fieldByName(textField).asString();
}

// The group list names its processes with the server's string aggregate.
QString processGroupText(const YieldFilter &filter)
{
    db::Query list(db::DataBaseAlias);
    loadProcessoAgrupado(list);
    list.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(filter.line);
    list.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(filter.company);
    if (!openOn(list, QStringLiteral("AGRUPAR"), filter.groupKey))
        throw UnknownFilterValue(QStringLiteral("process group %1 is not offered for these "
                                                "filters")
                                     .arg(filter.groupKey));
    return list.fieldByName(QStringLiteral("DESCRICAO")).asString();
}

QString caption(double value, QVariant (*lookup)(double), const QString &what)
{
    if (value == 0)
        return yield::Todos;
    const QVariant found = lookup(value);
    if (found.isNull())
        throw UnknownFilterValue(QStringLiteral("%1 %2 is not registered").arg(what, code(value)));
    return found.toString();
}

} // namespace

QVariant descricaoProduto(double value)
{
    return BuscaValor(QStringLiteral("VELTO_VEN.PRODUTO P, VELTO_MAT.MATERIAL M"),
                      QStringLiteral("P.DESCRICAO"), QStringLiteral("P.CODIGO_PRODUTO"),
                      QStringLiteral("M.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND M.SITUACAO <> 'B'"),
                      value);
}

QVariant descricaoTurno(double value)
{
    return BuscaValor(QStringLiteral("VELTO_PCP.TURNO_PRODUCAO "), QStringLiteral("DESCRICAO"),
                      QStringLiteral("ID_TURNO_PRODUCAO"), QString(), value);
}

YieldReportHeader headerFor(const YieldFilter &filter, YieldMode mode)
{
    YieldReportHeader header;
    header.company = listText(QStringLiteral("Q_Empresa.sql"), {}, QStringLiteral("CODIGO_EMPRESA"),
                              code(filter.company), QStringLiteral("RAZAO_SOCIAL"),
                              QStringLiteral("company"));
    header.line = listText(QStringLiteral("Q_Linha.sql"),
                           {{QStringLiteral("CODIGO_EMPRESA"), filter.company}},
                           QStringLiteral("ID_LINHA_PRODUCAO"), code(filter.line),
                           QStringLiteral("DESCRICAO"), QStringLiteral("line"));
    header.shift = caption(filter.shift, descricaoTurno, QStringLiteral("shift"));
    // Days read day/month/year, with a two-digit day and month and a four-digit year.
    header.firstDay = filter.firstDay.toString(QStringLiteral("dd/MM/yyyy"));
    header.lastDay = filter.lastDay.toString(QStringLiteral("dd/MM/yyyy"));
    header.periodType = filter.periodType;
    header.printOption = filter.printOption;
    // Product and single process belong to the single mode only; the grouped header leaves them at
    // their defaults and takes the group's text instead.
    if (mode == YieldMode::Single) {
        header.product = filter.product;
        header.productCode = code(filter.product);
        header.productName = caption(filter.product, descricaoProduto, QStringLiteral("product"));
        // The process must be offered for the filter's line and company, the same parameters the
        // process list takes.
        header.process = listText(QStringLiteral("Q_ProcessoUnico.sql"),
                                  {{QStringLiteral("ID_LINHA_PRODUCAO"), filter.line},
                                   {QStringLiteral("CODIGO_EMPRESA"), filter.company}},
                                  QStringLiteral("ID_PROCESSO"), code(filter.process),
                                  QStringLiteral("DESCRICAO"), QStringLiteral("process"));
    } else {
        header.process = processGroupText(filter);
    }
    header.user = UsuarioBanco();
    return header;
}

} // namespace yield
