-- Indexes of the embedded plant, on the join and period columns of the yield queries.
-- SQLite puts the schema on the index name; the table is then named without it.

CREATE INDEX IF NOT EXISTS velto.empresas_permitidas_empresa
    ON empresas_permitidas (codigo_empresa);
CREATE INDEX IF NOT EXISTS velto.velto_session_name
    ON velto_session (name);
CREATE INDEX IF NOT EXISTS velto_fis.inconsistencia_contabilizacao_empresa
    ON inconsistencia_contabilizacao (codigo_empresa);

CREATE INDEX IF NOT EXISTS velto_pcp.linha_producao_empresa
    ON linha_producao (codigo_empresa, tipo_processo);
CREATE INDEX IF NOT EXISTS velto_pcp.linha_producao_processo_linha
    ON linha_producao_processo (id_linha_producao, agrupar, sequencia);
CREATE INDEX IF NOT EXISTS velto_pcp.linha_producao_processo_processo
    ON linha_producao_processo (id_processo);
CREATE INDEX IF NOT EXISTS velto_pcp.tabela_pcp_programacao
    ON tabela_pcp (codigo_empresa, data_programacao);
CREATE INDEX IF NOT EXISTS velto_pcp.tabela_pcp_encerramento
    ON tabela_pcp (codigo_empresa, data_encerramento);
CREATE INDEX IF NOT EXISTS velto_pcp.tabela_pcp_linha
    ON tabela_pcp (id_linha_producao);
CREATE INDEX IF NOT EXISTS velto_pcp.item_tabela_pcp_tabela
    ON item_tabela_pcp (id_tabela_pcp, id_processo);
CREATE INDEX IF NOT EXISTS velto_pcp.item_tabela_pcp_produto
    ON item_tabela_pcp (sequencial_produto);
CREATE INDEX IF NOT EXISTS velto_pcp.ordem_producao_tabela
    ON ordem_producao (id_tabela_pcp, id_processo);
CREATE INDEX IF NOT EXISTS velto_pcp.lote_entrada_item
    ON lote_entrada (id_item_tabela_pcp, sequencial_produto);
-- The lots of an item per line, for the grouped yield's sums per item and line of the lot:
-- read in this order they need no sort. Partial, so the embedded server takes it only for a
-- statement whose conditions keep out lots without line. The single-process yield must not
-- take it: it would hand an item's lots over line by line instead of in the order they were
-- recorded, which changes the last digits of their sum.
CREATE INDEX IF NOT EXISTS velto_pcp.lote_entrada_item_linha
    ON lote_entrada (id_item_tabela_pcp, id_linha_producao, sequencial_produto)
    WHERE id_linha_producao IS NOT NULL;

CREATE INDEX IF NOT EXISTS velto_pec.pesagem_desossa_ordem
    ON pesagem_desossa (id_ordem_producao);
-- The weighings of an order per weighed product, for the single-process yield's sums per
-- order and product: read in this order they need no sort. Partial, so the embedded server
-- takes it only for a statement whose conditions keep out weighings without product: the
-- grouped yield adds all weighings of an order in the order they were recorded, and would
-- otherwise take it and add them product by product.
CREATE INDEX IF NOT EXISTS velto_pec.pesagem_desossa_ordem_produto
    ON pesagem_desossa (id_ordem_producao, sequencial_produto)
    WHERE sequencial_produto IS NOT NULL;

CREATE INDEX IF NOT EXISTS velto_ven.produto_codigo
    ON produto (codigo_produto);
CREATE INDEX IF NOT EXISTS velto_ven.produto_material
    ON produto (codigo_material);
