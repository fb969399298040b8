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

CREATE INDEX IF NOT EXISTS velto_pec.pesagem_desossa_ordem
    ON pesagem_desossa (id_ordem_producao);

CREATE INDEX IF NOT EXISTS velto_ven.produto_codigo
    ON produto (codigo_produto);
CREATE INDEX IF NOT EXISTS velto_ven.produto_material
    ON produto (codigo_material);
