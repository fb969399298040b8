-- Yield of one manufacturing process: per filter product (the product a production table was to
-- make) its input rows (E, one per weighed product) and its output row (S), per production table
-- or accumulated over the period, with the yield per table, per filter product and overall.
--
-- Runs unchanged on the embedded server (SQLite) and on PostgreSQL:
-- * every number parameter is cast, so PostgreSQL does not have to guess its type;
-- * date parameters stay bare: they meet a date column, which gives them its type (SQLite keeps
--   dates as YYYY-MM-DD HH:MM:SS text, and so are they bound);
-- * a code filter of 0 compares the column with itself, so a NULL column never matches, not
--   even under "all", as on the plant server;
-- * velto.pcp_round rounds half away from zero on both servers;
-- * the filters of tables, lines and products, which weighings and lots share, are written
--   once, in expressions that are not materialised (the tables and lines in TabelaLinha.sql,
--   shared with the grouped statement);
-- * on the embedded server the weights are floating point, and the order in which a sum adds
--   them shows in its last digits: it is part of the result, and the sums of the weighings and
--   of the lots are written so that they meet their rows in one fixed order (CROSS JOIN keeps
--   the embedded server to the order written; PostgreSQL plans it as any join and adds its
--   exact numbers in any order).
WITH {{TABELA_LINHA}},
-- The products the product filter lets through, as the products tables are to make. Under
-- "all" a product without code still never matches. Written as a choice between no filter and
-- one code, so that PostgreSQL counts every product under "all" (not the one it guesses for a
-- column compared with itself) and plans the input rows from the weighings of the period
-- rather than from the items of every product.
produto_filtro AS NOT MATERIALIZED (
    SELECT pr.sequencial_produto,
           pr.codigo_produto,
           pr.descricao,
           pr.codigo_unidade_medida
      FROM velto_ven.produto pr
     WHERE pr.codigo_produto IS NOT NULL
       AND (CAST(:codigo_produto AS BIGINT) = 0
            OR pr.codigo_produto = CAST(:codigo_produto AS BIGINT))
),
-- The process orders of the period's tables on the lines that pass the filters: on a line
-- without production stages every order, on one with stages the orders of the process.
ordem AS NOT MATERIALIZED (
    SELECT op.id_ordem_producao
      FROM tabela tp
      JOIN linha lp ON lp.id_linha_producao = tp.id_linha_producao
      JOIN velto_pcp.ordem_producao op ON op.id_tabela_pcp = tp.id_tabela_pcp
     WHERE lp.possui_etapas_producao = 0
        OR (lp.possui_etapas_producao = 1 AND op.id_processo = CAST(:id_processo AS BIGINT))
),
pesagem AS (
    -- The weighings of those orders, summed per order and weighed product before they meet the
    -- items: an order feeds every item of its table that has its process, and summing first
    -- keeps that fan-out off the single weighings. The order's own columns follow from its key.
    -- The orders, taken as a list of keys, come in key order, and through the index of
    -- weighings per order and product (it holds only weighings with a product, the only ones
    -- that meet a product below) the weighings of each group in the order they were recorded:
    -- the groups need no sort, and that is the order their weights are added in. An item that
    -- meets an order has the process of the order, so the process filter can be read on the
    -- order.
    SELECT op.id_tabela_pcp,
           op.id_processo,
           op.quantidade,
           op.codigo_unidade_medida,
           pd.sequencial_produto,
           SUM(pd.peso) AS peso
      FROM velto_pcp.ordem_producao op
     CROSS JOIN velto_pec.pesagem_desossa pd
     WHERE op.id_ordem_producao IN (SELECT o.id_ordem_producao FROM ordem o)
       AND pd.id_ordem_producao = op.id_ordem_producao
       AND pd.sequencial_produto IS NOT NULL
       AND (CAST(:id_turno_producao AS BIGINT) = 0
            OR COALESCE(pd.id_turno_producao, 0) = CAST(:id_turno_producao AS BIGINT))
     GROUP BY op.id_ordem_producao, pd.sequencial_produto
),
produzido AS (
    -- The lots of each item of the period: only those of the product of the item, on a line
    -- that passes the filters, summed per item. An item without such lots has no row here and
    -- yields no output. The items of the period's tables, taken as a list of keys, are read in
    -- key order, and each item's lots of its product in the order they were recorded: the
    -- groups need no sort, and that is the order their weights are added in. The line of a lot
    -- is looked up in two lists of lines made once, not per lot.
    -- The index of lots per item and line would hand an item's lots over line by line and
    -- change the sum of an item whose lots lie on several lines. It holds only lots with a
    -- line, and the two lists here are alternatives: no condition keeps out a lot without
    -- line, so the embedded server never takes that index for this grouping.
    SELECT itp.id_item_tabela_pcp,
           SUM(le.peso) AS peso
      FROM velto_pcp.item_tabela_pcp itp
     CROSS JOIN velto_pcp.lote_entrada le
     WHERE itp.id_item_tabela_pcp IN (SELECT ip.id_item_tabela_pcp
                                        FROM tabela tp
                                        JOIN velto_pcp.item_tabela_pcp ip
                                          ON ip.id_tabela_pcp = tp.id_tabela_pcp)
       AND le.id_item_tabela_pcp = itp.id_item_tabela_pcp
       AND le.sequencial_produto = itp.sequencial_produto
       AND (le.id_linha_producao IN (SELECT lp.id_linha_producao
                                       FROM linha lp
                                      WHERE lp.possui_etapas_producao = 0)
            OR (COALESCE(itp.id_processo, CAST(:id_processo AS BIGINT))
                    = CAST(:id_processo AS BIGINT)
                AND le.id_linha_producao IN (SELECT lp.id_linha_producao
                                               FROM linha lp
                                              WHERE lp.possui_etapas_producao = 1)))
       AND (CAST(:id_turno_producao AS BIGINT) = 0
            OR COALESCE(le.id_turno_producao, 0) = CAST(:id_turno_producao AS BIGINT))
     GROUP BY itp.id_item_tabela_pcp
),
nivel1 AS (
    -- Output: one row per table, item product, unit and quantity to produce. The quantity is a
    -- grouping key, so equal items of one table program it once while their lots add up.
    SELECT 'S' AS tipo,
           CASE WHEN CAST(:opcao_impressao AS NUMERIC) = 0 THEN NULL
                ELSE itp.id_tabela_pcp END AS id_tabela_pcp,
           pr.codigo_produto AS codigo_produto_filtro,
           pr.descricao AS descricao_produto_filtro,
           pr.codigo_produto AS codigo_produto,
           pr.descricao AS descricao_produto,
           0 AS peso_programado_e,
           0 AS peso_consumido_e,
           itp.quantidade_produzir AS peso_programada_s,
           SUM(x.peso) AS peso_produzido_s
      FROM produzido x
      JOIN velto_pcp.item_tabela_pcp itp ON itp.id_item_tabela_pcp = x.id_item_tabela_pcp
      JOIN produto_filtro pr ON pr.sequencial_produto = itp.sequencial_produto
     GROUP BY itp.id_tabela_pcp, pr.codigo_produto, pr.descricao, pr.codigo_unidade_medida,
              itp.quantidade_produzir

    UNION ALL

    -- Input: a process order feeds every item of its table that has its process, so equal
    -- items count its weighings once each. The quantity of the order is a grouping key: orders of
    -- one table with the same quantity and unit for the same weighed product program it once, and
    -- an order programs its quantity once for every product weighed on it.
    SELECT 'E' AS tipo,
           CASE WHEN CAST(:opcao_impressao AS NUMERIC) = 0 THEN NULL
                ELSE w.id_tabela_pcp END AS id_tabela_pcp,
           pr.codigo_produto AS codigo_produto_filtro,
           pr.descricao AS descricao_produto_filtro,
           pre.codigo_produto AS codigo_produto,
           pre.descricao AS descricao_produto,
           w.quantidade AS peso_programado_e,
           SUM(w.peso) AS peso_consumido_e,
           0 AS peso_programada_s,
           0 AS peso_produzido_s
      FROM pesagem w
      JOIN velto_pcp.item_tabela_pcp itp ON itp.id_tabela_pcp = w.id_tabela_pcp
                                        AND itp.id_processo = w.id_processo
      JOIN produto_filtro pr ON pr.sequencial_produto = itp.sequencial_produto
      JOIN velto_ven.produto pre ON pre.sequencial_produto = w.sequencial_produto
     GROUP BY w.id_tabela_pcp, pr.codigo_produto, pre.codigo_produto, pre.descricao,
              COALESCE(w.codigo_unidade_medida, pre.codigo_unidade_medida), pr.descricao,
              w.quantidade
),
nivel2 AS (
    SELECT n1.tipo,
           n1.id_tabela_pcp,
           n1.codigo_produto_filtro,
           n1.descricao_produto_filtro,
           n1.codigo_produto,
           n1.descricao_produto,
           SUM(COALESCE(n1.peso_programado_e, 0)) AS peso_programado_e,
           SUM(COALESCE(n1.peso_consumido_e, 0)) AS peso_consumido_e,
           SUM(COALESCE(n1.peso_programada_s, 0)) AS peso_programada_s,
           SUM(COALESCE(n1.peso_produzido_s, 0)) AS peso_produzido_s
      FROM nivel1 n1
     GROUP BY n1.tipo, n1.id_tabela_pcp, n1.codigo_produto_filtro, n1.descricao_produto_filtro,
              n1.codigo_produto, n1.descricao_produto
),
-- The yield per table and the overall yield come from small groupings of the rows, joined back
-- and read once: the embedded server sorts every row once per window partitioning, and these
-- two would cost it two of the three sorts. The table is NULL when accumulated and NULL keys
-- form one group, so the key is matched as its value and whether it is NULL. On PostgreSQL
-- the overall yield stays a single-row subquery: its planner, counting on very few rows,
-- would otherwise evaluate it again for every row. The yield per filter product stays a
-- window: joined, PostgreSQL walks its few rows once for every row.
rendimento_op AS (
    SELECT COALESCE(n2.id_tabela_pcp, 0) AS chave,
           CASE WHEN n2.id_tabela_pcp IS NULL THEN 1 ELSE 0 END AS chave_nula,
           CASE WHEN SUM(n2.peso_consumido_e) = 0 THEN 0
                ELSE velto.pcp_round(
                         SUM(n2.peso_produzido_s) * 1.0 / SUM(n2.peso_consumido_e) * 100, 2)
                END AS percentual
      FROM nivel2 n2
     GROUP BY n2.id_tabela_pcp
),
rendimento_geral AS (
    SELECT CASE WHEN SUM(n2.peso_consumido_e) = 0 THEN 0
                ELSE velto.pcp_round(
                         SUM(n2.peso_produzido_s) * 1.0 / SUM(n2.peso_consumido_e) * 100, 2)
                END AS percentual
      FROM nivel2 n2
)
SELECT s.tipo AS TIPO,
       COALESCE(CAST(s.codigo_produto_filtro AS VARCHAR(40)), '') || ' - '
           || COALESCE(s.descricao_produto_filtro, '') AS P_PRODUTO_QUEBRA,
       s.id_tabela_pcp AS ID_TABELA_PCP,
       s.codigo_produto_filtro AS CODIGO_PRODUTO_FILTRO,
       s.descricao_produto_filtro AS DESCRICAO_PRODUTO_FILTRO,
       s.codigo_produto AS CODIGO_PRODUTO,
       s.descricao_produto AS DESCRICAO_PRODUTO,
       CASE WHEN s.tipo = 'E' THEN s.peso_programado_e END AS PESO_PROGRAMADO_E,
       CASE WHEN s.tipo = 'E' THEN s.peso_consumido_e END AS PESO_CONSUMIDO_E,
       CASE WHEN s.tipo = 'S' THEN s.peso_programada_s END AS PESO_PROGRAMADA_S,
       CASE WHEN s.tipo = 'S' THEN s.peso_produzido_s END AS PESO_PRODUZIDO_S,
       CASE WHEN s.tipo = 'E' THEN s.peso_programado_e - s.peso_consumido_e END
           AS PESO_DESVIO_E,
       CASE WHEN s.tipo = 'S' THEN s.peso_programada_s - s.peso_produzido_s END
           AS PESO_DESVIO_S,
       ro.percentual AS PERCENTUAL_RENDIMENTO_OP,
       CASE WHEN SUM(s.peso_consumido_e) OVER (PARTITION BY s.codigo_produto_filtro) = 0 THEN 0
            ELSE velto.pcp_round(SUM(s.peso_produzido_s) OVER (PARTITION BY s.codigo_produto_filtro)
                           * 1.0
                           / SUM(s.peso_consumido_e) OVER (PARTITION BY s.codigo_produto_filtro)
                           * 100, 2) END AS PERCENTUAL_RENDIMENTO_PRODUTO,
       (SELECT rg.percentual FROM rendimento_geral rg) AS PERCENTUAL_RENDIMENTO_GERAL
  FROM nivel2 s
  JOIN rendimento_op ro ON ro.chave = COALESCE(s.id_tabela_pcp, 0)
                       AND ro.chave_nula = CASE WHEN s.id_tabela_pcp IS NULL THEN 1 ELSE 0 END
 ORDER BY s.codigo_produto_filtro NULLS LAST, s.descricao_produto_filtro NULLS LAST,
          s.id_tabela_pcp NULLS LAST, s.tipo NULLS LAST, s.codigo_produto NULLS LAST,
          s.descricao_produto NULLS LAST
