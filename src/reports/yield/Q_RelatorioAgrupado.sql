-- Yield of a process group worked as a two-stage chain: per production table and line (or per
-- line, accumulated) the input weighed into the first process, the output of the first and of
-- the second process, and the deviations and yields of each stage and of the chain, also per
-- line and over the whole result.
--
-- The first and the last member of the group on a line are the lowest and the highest
-- sequence among its rows with this key; a line where the key has a single row takes no part.
-- Number parameters are cast so PostgreSQL does not have to guess their type; dates stay bare
-- and take the type of the date column they meet.
--
-- The filters of tables, lines and the group are written once, in expressions that are not
-- materialised (the tables and lines in TabelaLinha.sql, shared with the single-process
-- statement): each reader takes them into its own joins, and both servers plan as if they
-- were written out there, with the date and key indexes.
--
-- On the embedded server the weights are floating point, and the order in which a sum adds
-- them shows in its last digits: it is part of the result, and the joins below are written so
-- that each sum meets its rows in one fixed order (CROSS JOIN keeps the embedded server to the
-- order written; PostgreSQL plans it as any join and adds its exact numbers in any order).
WITH {{TABELA_LINHA}},
-- The line-process rows with the group's key, on every line.
processo_grupo AS NOT MATERIALIZED (
    SELECT lpp.id_linha_producao,
           lpp.id_processo,
           lpp.sequencia
      FROM velto_pcp.linha_producao_processo lpp
     WHERE lpp.agrupar = :agrupar
),
grupo AS (
    SELECT pg.id_linha_producao,
           MIN(pg.sequencia) AS primeira_sequencia,
           MAX(pg.sequencia) AS ultima_sequencia
      FROM processo_grupo pg
     GROUP BY pg.id_linha_producao
    HAVING COUNT(1) > 1
),
-- Line-process rows of the group, with the lines that take part in this report.
membro AS (
    SELECT lp.id_linha_producao,
           lp.descricao AS descricao_linha,
           pg.id_processo,
           pg.sequencia,
           g.primeira_sequencia,
           g.ultima_sequencia
      FROM linha lp
      JOIN processo_grupo pg ON pg.id_linha_producao = lp.id_linha_producao
      JOIN grupo g ON g.id_linha_producao = lp.id_linha_producao
),
-- Items of the period, with their product and process: per table in the order of the date
-- index of the period, per table by process and key. The input of the first process is added
-- in this order, accumulated over all tables of a line: reading the tables in the order of
-- their keys instead would change its last digits.
item AS (
    SELECT CASE WHEN CAST(:opcao_impressao AS NUMERIC) = 0 THEN NULL
                ELSE tp.id_tabela_pcp END AS id_tabela_pcp,
           tp.id_tabela_pcp AS id_tabela_real,
           tp.id_linha_producao AS id_linha_tabela,
           itp.id_item_tabela_pcp,
           itp.id_processo,
           pr.codigo_produto,
           pr.descricao AS descricao_produto,
           pc.descricao AS descricao_processo
      FROM tabela tp
      JOIN velto_pcp.item_tabela_pcp itp ON itp.id_tabela_pcp = tp.id_tabela_pcp
      JOIN velto_ven.produto pr ON pr.sequencial_produto = itp.sequencial_produto
      JOIN velto_pcp.processo pc ON pc.id_processo = itp.id_processo
),
-- Structure: one row per line, table, item product, process and sequence, whether or not
-- anything was weighed. The final product and the two processes are those of the highest and
-- the lowest sequence that has items on the line over the whole period.
estrutura AS (
    SELECT e.id_tabela_pcp,
           e.id_linha_producao,
           e.descricao_linha,
           CASE WHEN e.sequencia = MAX(e.sequencia) OVER (PARTITION BY e.id_linha_producao)
                THEN e.codigo_produto END AS codigo_produto_final,
           CASE WHEN e.sequencia = MAX(e.sequencia) OVER (PARTITION BY e.id_linha_producao)
                THEN e.descricao_produto END AS descricao_produto_final,
           CASE WHEN e.sequencia = MIN(e.sequencia) OVER (PARTITION BY e.id_linha_producao)
                THEN e.descricao_processo END AS descricao_processo_1,
           CASE WHEN e.sequencia = MAX(e.sequencia) OVER (PARTITION BY e.id_linha_producao)
                THEN e.descricao_processo END AS descricao_processo_2
      FROM (SELECT i.id_tabela_pcp, m.id_linha_producao, m.descricao_linha, i.codigo_produto,
                   i.descricao_produto, i.descricao_processo, m.sequencia
              FROM item i
              JOIN membro m ON m.id_processo = i.id_processo
                           AND m.id_linha_producao = i.id_linha_tabela
             GROUP BY m.id_linha_producao, m.descricao_linha, i.id_tabela_real, i.id_tabela_pcp,
                      i.codigo_produto, i.descricao_produto, i.descricao_processo,
                      m.sequencia) e
),
-- The lots of the items of the first and the last members, summed per item and line of the
-- lot before they meet the line-process rows. Read through the items in key order, each item's
-- lots come per line of the lot and, within a line, in product order and then in the order they
-- were recorded: the order of the grouping itself, so it needs no sort, and the order their
-- weights are added in. A lot without line meets no line-process row and is left out here.
lote AS (
    SELECT le.id_item_tabela_pcp,
           le.id_linha_producao,
           SUM(le.peso) AS peso
      FROM velto_pcp.lote_entrada le
     WHERE le.id_item_tabela_pcp
               IN (SELECT i.id_item_tabela_pcp
                     FROM item i
                    WHERE EXISTS (SELECT 1
                                    FROM membro m
                                   WHERE m.id_processo = i.id_processo
                                     AND (m.sequencia = m.primeira_sequencia
                                          OR m.sequencia = m.ultima_sequencia)))
       AND le.id_linha_producao IS NOT NULL
       AND (CAST(:id_turno_producao AS BIGINT) = 0
            OR COALESCE(le.id_turno_producao, 0) = CAST(:id_turno_producao AS BIGINT))
     GROUP BY le.id_item_tabela_pcp, le.id_linha_producao
),
nivel1 AS (
    SELECT es.id_tabela_pcp,
           es.id_linha_producao,
           es.descricao_linha,
           es.codigo_produto_final,
           es.descricao_produto_final,
           es.descricao_processo_1,
           es.descricao_processo_2,
           0 AS peso_entrada_1,
           0 AS peso_saida_1,
           0 AS peso_saida_2
      FROM estrutura es

    UNION ALL

    -- First process, input: the weighings of the orders of the table with that process, once
    -- for every item of the first process in the table. The items meet their member before
    -- their orders, so that only the weighings of the first process are read.
    SELECT i.id_tabela_pcp,
           m.id_linha_producao,
           m.descricao_linha,
           NULL,
           NULL,
           MAX(i.descricao_processo),
           NULL,
           SUM(pd.peso),
           0,
           0
      FROM item i
     CROSS JOIN membro m
     CROSS JOIN velto_pcp.ordem_producao op
     CROSS JOIN velto_pec.pesagem_desossa pd
     WHERE m.id_processo = i.id_processo
       AND m.id_linha_producao = i.id_linha_tabela
       AND m.sequencia = m.primeira_sequencia
       AND op.id_tabela_pcp = i.id_tabela_real
       AND op.id_processo = i.id_processo
       AND pd.id_ordem_producao = op.id_ordem_producao
       AND (CAST(:id_turno_producao AS BIGINT) = 0
            OR COALESCE(pd.id_turno_producao, 0) = CAST(:id_turno_producao AS BIGINT))
     GROUP BY i.id_tabela_pcp, m.id_linha_producao, m.descricao_linha

    UNION ALL

    -- First process, output: the lots of the item, whatever product they hold, on the line of
    -- the lot. The sums per item and line are added in the order of the items' keys.
    SELECT i.id_tabela_pcp,
           m.id_linha_producao,
           m.descricao_linha,
           NULL,
           NULL,
           MAX(i.descricao_processo),
           NULL,
           0,
           SUM(l.peso),
           0
      FROM lote l
     CROSS JOIN item i
     CROSS JOIN membro m
     WHERE i.id_item_tabela_pcp = l.id_item_tabela_pcp
       AND m.id_processo = i.id_processo
       AND m.id_linha_producao = l.id_linha_producao
       AND m.sequencia = m.primeira_sequencia
     GROUP BY i.id_tabela_pcp, m.id_linha_producao, m.descricao_linha

    UNION ALL

    -- Second process, output: the same for the last member. A member that is both first and
    -- last counts its lots in both stages. Here the sums are added member by member (two
    -- processes may share the last sequence on a line), each in the order of the items' keys.
    SELECT i.id_tabela_pcp,
           m.id_linha_producao,
           m.descricao_linha,
           MAX(i.codigo_produto),
           MAX(i.descricao_produto),
           NULL,
           MAX(i.descricao_processo),
           0,
           0,
           SUM(l.peso)
      FROM membro m
     CROSS JOIN lote l
     CROSS JOIN item i
     WHERE m.sequencia = m.ultima_sequencia
       AND l.id_linha_producao = m.id_linha_producao
       AND i.id_item_tabela_pcp = l.id_item_tabela_pcp
       AND i.id_processo = m.id_processo
     GROUP BY i.id_tabela_pcp, m.id_linha_producao, m.descricao_linha
),
nivel2 AS (
    SELECT n1.id_tabela_pcp,
           n1.id_linha_producao,
           n1.descricao_linha,
           MAX(n1.codigo_produto_final) AS codigo_produto_final,
           MAX(n1.descricao_produto_final) AS descricao_produto_final,
           MAX(n1.descricao_processo_1) AS descricao_processo_1,
           MAX(n1.descricao_processo_2) AS descricao_processo_2,
           SUM(n1.peso_entrada_1) AS e1,
           SUM(n1.peso_saida_1) AS s1,
           SUM(n1.peso_saida_2) AS s2
      FROM nivel1 n1
     GROUP BY n1.id_tabela_pcp, n1.id_linha_producao, n1.descricao_linha
),
somas AS (
    SELECT n2.*,
           SUM(n2.e1) OVER (PARTITION BY n2.id_linha_producao) AS e1_linha,
           SUM(n2.s1) OVER (PARTITION BY n2.id_linha_producao) AS s1_linha,
           SUM(n2.s2) OVER (PARTITION BY n2.id_linha_producao) AS s2_linha,
           SUM(n2.e1) OVER () AS e1_geral,
           SUM(n2.s1) OVER () AS s1_geral,
           SUM(n2.s2) OVER () AS s2_geral
      FROM nivel2 n2
)
SELECT s.id_tabela_pcp AS ID_TABELA_PCP,
       s.id_linha_producao AS ID_LINHA_PRODUCAO,
       s.descricao_linha AS DESCRICAO_LINHA_PRODUCAO,
       COALESCE(CAST(s.id_linha_producao AS VARCHAR(40)), '') || ' - '
           || COALESCE(s.descricao_linha, '') AS P_DESCRICAO_LINHA,
       s.codigo_produto_final AS CODIGO_PRODUTO_FINAL,
       s.descricao_produto_final AS DESCRICAO_PRODUTO_FINAL,
       s.descricao_processo_1 AS DESCRICAO_PROCESSO_1,
       s.descricao_processo_2 AS DESCRICAO_PROCESSO_2,
       s.e1 AS PESO_ENTRADA_1,
       s.s1 AS PESO_SAIDA_1,
       s.s2 AS PESO_SAIDA_2,
       s.s1 - s.e1 AS DESVIO_1,
       CASE WHEN s.e1 = 0 THEN 0 ELSE velto.pcp_round(s.s1 * 1.0 / s.e1 * 100, 3) END
           AS RENDIMENTO_1,
       s.s2 - s.s1 AS DESVIO_2,
       CASE WHEN s.s1 = 0 THEN 0 ELSE velto.pcp_round(s.s2 * 1.0 / s.s1 * 100, 3) END
           AS RENDIMENTO_2,
       CASE WHEN s.e1 = 0 THEN 0 ELSE velto.pcp_round(s.s2 * 1.0 / s.e1 * 100, 3) END
           AS RENDIMENTO_TOTAL,
       s.s1_linha - s.e1_linha AS DESVIO_1_LINHA,
       CASE WHEN s.e1_linha = 0 THEN 0
            ELSE velto.pcp_round(s.s1_linha * 1.0 / s.e1_linha * 100, 3) END AS RENDIMENTO_1_LINHA,
       s.s2_linha - s.s1_linha AS DESVIO_2_LINHA,
       CASE WHEN s.s1_linha = 0 THEN 0
            ELSE velto.pcp_round(s.s2_linha * 1.0 / s.s1_linha * 100, 3) END AS RENDIMENTO_2_LINHA,
       CASE WHEN s.e1_linha = 0 THEN 0
            ELSE velto.pcp_round(s.s2_linha * 1.0 / s.e1_linha * 100, 3) END
           AS RENDIMENTO_TOTAL_LINHA,
       s.s1_geral - s.e1_geral AS DESVIO_1_GERAL,
       CASE WHEN s.e1_geral = 0 THEN 0
            ELSE velto.pcp_round(s.s1_geral * 1.0 / s.e1_geral * 100, 3) END AS RENDIMENTO_1_GERAL,
       s.s2_geral - s.s1_geral AS DESVIO_2_GERAL,
       CASE WHEN s.s1_geral = 0 THEN 0
            ELSE velto.pcp_round(s.s2_geral * 1.0 / s.s1_geral * 100, 3) END AS RENDIMENTO_2_GERAL,
       CASE WHEN s.e1_geral = 0 THEN 0
            ELSE velto.pcp_round(s.s2_geral * 1.0 / s.e1_geral * 100, 3) END
           AS RENDIMENTO_TOTAL_GERAL
  FROM somas s
 ORDER BY s.id_tabela_pcp NULLS LAST, s.id_linha_producao NULLS LAST,
          s.descricao_linha NULLS LAST, s.codigo_produto_final NULLS LAST,
          s.descricao_produto_final NULLS LAST, s.descricao_processo_1 NULLS LAST,
          s.descricao_processo_2 NULLS LAST
