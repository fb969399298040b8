#pragma once

#include <QSqlDatabase>
#include <QString>

namespace testsupport {

// Puts the rows of a small plant into an initialised plant database. Rows are written one per
// line as "<table>|value|value|...", "~" for NULL, so that a case reads like the rows it puts
// into the plant. The table aliases and their columns:
//   emp  velto.empresas_permitidas      codigo_empresa
//   lp   velto_pcp.linha_producao       id_linha_producao|descricao|codigo_empresa|
//                                       tipo_processo|possui_etapas_producao
//   pc   velto_pcp.processo             id_processo|descricao
//   lpp  velto_pcp.linha_producao_processo  id_linha_producao_processo|id_linha_producao|
//                                       id_processo|sequencia|agrupar
//   tp   velto_pcp.tabela_pcp           id_tabela_pcp|codigo_empresa|id_linha_producao|
//                                       data_programacao|data_encerramento
//   itp  velto_pcp.item_tabela_pcp      id_item_tabela_pcp|id_tabela_pcp|sequencial_produto|
//                                       id_processo|quantidade_produzir
//   op   velto_pcp.ordem_producao       id_ordem_producao|id_tabela_pcp|id_processo|quantidade|
//                                       codigo_unidade_medida
//   le   velto_pcp.lote_entrada         id_item_tabela_pcp|sequencial_produto|peso|
//                                       id_linha_producao|id_turno_producao
//   pd   velto_pec.pesagem_desossa      id_ordem_producao|sequencial_produto|peso|
//                                       id_turno_producao
//   pr   velto_ven.produto              sequencial_produto|codigo_produto|descricao|
//                                       codigo_unidade_medida|codigo_material
//   em   velto_fis.empresa              codigo_empresa|razao_social
//   tu   velto_pcp.turno_producao       id_turno_producao|descricao
//   mt   velto_mat.material             codigo_material|situacao
// A bad row or a failing insert fails the current test (check QTest::currentTestFailed()).
void loadFixture(QSqlDatabase &database, const QString &rows);

} // namespace testsupport
