/*
 * Builds and binds the statements behind the two yield data sets. Each mode has its own statement
 * file, and prepareDataSet closes the query, loads that statement and only then binds, since the
 * parameters belong to the statement. Both binders share bindCommon and add their own mode's keys.
 */
#include "reports/yield/YieldDataSets.h"

#include "platform/db/Query.h"
#include "reports/yield/YieldStatements.h"

namespace yield {

QString relatorioUnicoSql()
{
    return statementFile(QStringLiteral("Q_RelatorioUnico.sql"));
}

QString relatorioAgrupadoSql()
{
    return statementFile(QStringLiteral("Q_RelatorioAgrupado.sql"));
}

namespace {

// The parameters both statements take.
void bindCommon(db::Query &query, const YieldFilter &filter)
{
    // Every number, codes included, binds as floating point; a 0 line or shift is passed as is and
    // stands for all of them.
    query.paramByName(QStringLiteral("OPCAO_IMPRESSAO")).setAsFloat(filter.printOption);
    query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(filter.company);
    query.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(filter.line);
    query.paramByName(QStringLiteral("ID_TURNO_PRODUCAO")).setAsFloat(filter.shift);
    query.paramByName(QStringLiteral("TIPO_PERIODO")).setAsFloat(filter.periodType);
    query.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(filter.firstDay);
    query.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(filter.lastDay);
}

} // namespace

void bindRelatorioUnico(db::Query &query, const YieldFilter &filter)
{
    bindCommon(query, filter);
    query.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(filter.product);
    query.paramByName(QStringLiteral("ID_PROCESSO")).setAsFloat(filter.process);
}

void bindRelatorioAgrupado(db::Query &query, const YieldFilter &filter)
{
    bindCommon(query, filter);
    query.paramByName(QStringLiteral("AGRUPAR")).setAsString(filter.groupKey);
}

void bindDataSet(db::Query &query, YieldMode mode, const YieldFilter &filter)
{
    if (mode == YieldMode::Single)
        bindRelatorioUnico(query, filter);
    else
        bindRelatorioAgrupado(query, filter);
}

void prepareDataSet(db::Query &query, YieldMode mode, const YieldFilter &filter)
{
    // Closed first so the new statement and its parameters replace those of an earlier run.
    query.close();
    query.setSql(mode == YieldMode::Single ? relatorioUnicoSql() : relatorioAgrupadoSql());
    bindDataSet(query, mode, filter);
}

void titleColumnsInCapitals(db::Query &query)
{
    for (int column = 0; column < query.fieldCount(); ++column) {
        // Only the display label changes; the field name itself stays as the server gave it.
        const db::Field field = query.field(column);
        field.setDisplayLabel(field.fieldName().toUpper());
    }
}

} // namespace yield
