#pragma once

#include <QString>

namespace yield {

// A statement file of the yield screen (":/sql/reports/yield/<path>"), with the expressions
// several statements share put in place of their markers: {{PROCESSO_LINHA}}
// (lists/ProcessoLinha.sql, the lines and processes of the process lists) and {{TABELA_LINHA}}
// (TabelaLinha.sql, the production tables and lines of both data sets).
QString statementFile(const QString &path);

} // namespace yield
