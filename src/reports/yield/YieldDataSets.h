#pragma once

#include <QDate>
#include <QString>

namespace db {
class Query;
}

namespace yield {

// The filter of one yield run, as the screen collects it. Codes are whole numbers; 0 stands
// for all lines, shifts or products. The screen's run and `pcp050 dataset` both bind through
// the functions below, so the two can never disagree.
struct YieldFilter
{
    double company = 0;
    double line = 0;    // 0 = all lines
    double shift = 0;   // 0 = all shifts
    double product = 0; // 0 = all products (single process only)
    double process = 0; // the single process (single process only)
    QString groupKey;   // AGRUPAR of the process group (grouped process only)
    QDate firstDay;
    QDate lastDay;
    int periodType = 0;  // 0 programming date, 1 closing date
    int printOption = 0; // 0 accumulated, 1 per production order
};

enum class YieldMode { Single, Grouped };

// The statement of each data set (resources ":/sql/reports/yield/..."), with the tables and
// lines both choose alike ({{TABELA_LINHA}}, TabelaLinha.sql) put in.
QString relatorioUnicoSql();
QString relatorioAgrupadoSql();

// Bind the parameters of Q_RelatorioUnico / Q_RelatorioAgrupado: numbers as floating point,
// the two days as dates (the time of day cut off). The query must hold the statement already.
void bindRelatorioUnico(db::Query &query, const YieldFilter &filter);
void bindRelatorioAgrupado(db::Query &query, const YieldFilter &filter);
// The one of the two that the mode's statement takes.
void bindDataSet(db::Query &query, YieldMode mode, const YieldFilter &filter);

// Loads the statement of the mode into the query (closing it) and binds the filter.
void prepareDataSet(db::Query &query, YieldMode mode, const YieldFilter &filter);

// Titles the open data set's columns with their names in upper case, as the CSV heads them,
// whichever server named them: the workbooks made of it read alike on both.
void titleColumnsInCapitals(db::Query &query);

} // namespace yield
