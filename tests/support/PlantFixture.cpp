/*
 * Turns the pipe-separated rows a test writes into INSERT statements on a plant database.
 * fixtureTables maps each short alias to its schema-qualified table and to its columns in the
 * order the values come; loadFixture looks up each line's alias, checks the value count against
 * that list, and binds the values to a prepared statement, one statement per row. A failed check
 * ends the load at that row, because the QVERIFY macros return from loadFixture; the rows inserted
 * before it stay in the database.
 */
#include "support/PlantFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <map>

namespace testsupport {
namespace {

// Built on first use and kept for the whole run. The column list fixes the order in which a row's
// values must be written.
const std::map<QString, std::pair<QString, QStringList>> &fixtureTables()
{
    static const std::map<QString, std::pair<QString, QStringList>> tables = {
        {QStringLiteral("emp"),
         {QStringLiteral("velto.empresas_permitidas"), {QStringLiteral("codigo_empresa")}}},
        {QStringLiteral("lp"),
         {QStringLiteral("velto_pcp.linha_producao"),
          {QStringLiteral("id_linha_producao"), QStringLiteral("descricao"),
           QStringLiteral("codigo_empresa"), QStringLiteral("tipo_processo"),
           QStringLiteral("possui_etapas_producao")}}},
        {QStringLiteral("pc"),
         {QStringLiteral("velto_pcp.processo"),
          {QStringLiteral("id_processo"), QStringLiteral("descricao")}}},
        {QStringLiteral("lpp"),
         {QStringLiteral("velto_pcp.linha_producao_processo"),
          {QStringLiteral("id_linha_producao_processo"), QStringLiteral("id_linha_producao"),
           QStringLiteral("id_processo"), QStringLiteral("sequencia"), QStringLiteral("agrupar")}}},
        {QStringLiteral("tp"),
         {QStringLiteral("velto_pcp.tabela_pcp"),
          {QStringLiteral("id_tabela_pcp"), QStringLiteral("codigo_empresa"),
           QStringLiteral("id_linha_producao"), QStringLiteral("data_programacao"),
           QStringLiteral("data_encerramento")}}},
        {QStringLiteral("itp"),
         {QStringLiteral("velto_pcp.item_tabela_pcp"),
          {QStringLiteral("id_item_tabela_pcp"), QStringLiteral("id_tabela_pcp"),
           QStringLiteral("sequencial_produto"), QStringLiteral("id_processo"),
           QStringLiteral("quantidade_produzir")}}},
        {QStringLiteral("op"),
         {QStringLiteral("velto_pcp.ordem_producao"),
          {QStringLiteral("id_ordem_producao"), QStringLiteral("id_tabela_pcp"),
           QStringLiteral("id_processo"), QStringLiteral("quantidade"),
           QStringLiteral("codigo_unidade_medida")}}},
        {QStringLiteral("le"),
         {QStringLiteral("velto_pcp.lote_entrada"),
          {QStringLiteral("id_item_tabela_pcp"), QStringLiteral("sequencial_produto"),
           QStringLiteral("peso"), QStringLiteral("id_linha_producao"),
           QStringLiteral("id_turno_producao")}}},
        {QStringLiteral("pd"),
         {QStringLiteral("velto_pec.pesagem_desossa"),
          {QStringLiteral("id_ordem_producao"), QStringLiteral("sequencial_produto"),
           QStringLiteral("peso"), QStringLiteral("id_turno_producao")}}},
        {QStringLiteral("pr"),
         {QStringLiteral("velto_ven.produto"),
          {QStringLiteral("sequencial_produto"), QStringLiteral("codigo_produto"),
           QStringLiteral("descricao"), QStringLiteral("codigo_unidade_medida"),
           QStringLiteral("codigo_material")}}},
        {QStringLiteral("em"),
         {QStringLiteral("velto_fis.empresa"),
          {QStringLiteral("codigo_empresa"), QStringLiteral("razao_social")}}},
        {QStringLiteral("tu"),
         {QStringLiteral("velto_pcp.turno_producao"),
          {QStringLiteral("id_turno_producao"), QStringLiteral("descricao")}}},
        {QStringLiteral("mt"),
         {QStringLiteral("velto_mat.material"),
          {QStringLiteral("codigo_material"), QStringLiteral("situacao")}}},
    };
    return tables;
}

} // namespace

void loadFixture(QSqlDatabase &database, const QString &rows)
{
    const auto &tables = fixtureTables();
    // SkipEmptyParts drops empty lines, but a line of spaces survives the split and is skipped
    // below, so a fixture can be an indented multi-line string.
    const QStringList lines = rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // There is no escaping, so a value cannot contain '|'. Only the alias is trimmed: "pc|7|
        // Corte" binds " Corte" with its leading space.
        QStringList values = line.split(QLatin1Char('|'));
        const QString alias = values.takeFirst().trimmed();
        const auto table = tables.find(alias);
        QVERIFY2(table != tables.end(), qPrintable(QStringLiteral("unknown table ") + alias));
        const QStringList &columns = table->second.second;
        // "pc|7|Corte" has two values for the two columns of pc and passes; "pc|7" fails here.
        QVERIFY2(values.size() == columns.size(), qPrintable(QStringLiteral("bad row ") + line));
        // One marker per column, so "pc" prepares "INSERT INTO velto_pcp.processo
        // (id_processo,descricao) VALUES (?,?)".
        QStringList markers;
        for (int i = 0; i < columns.size(); ++i)
            markers << QStringLiteral("?");
        QSqlQuery insert(database);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table->second.first, columns.join(QLatin1Char(',')),
                                        markers.join(QLatin1Char(',')))));
        for (const QString &value : std::as_const(values)) {
            // "~" binds a null string value, which goes in as NULL; every other value is bound as
            // a QString whatever the column's type.
            if (value == QLatin1StringView("~"))
                insert.addBindValue(QVariant(QMetaType(QMetaType::QString)));
            else
                insert.addBindValue(value);
        }
        // The message carries both the driver's error and the row itself, so the failing line can
        // be found in the fixture.
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text() + QLatin1Char(' ') + line));
    }
}

} // namespace testsupport
