-- Indexes of the plant on PostgreSQL, on the join and period columns of the yield queries.

CREATE INDEX IF NOT EXISTS empresas_permitidas_empresa
    ON velto.empresas_permitidas (codigo_empresa);
-- Each session reads only its own hand-shake and inconsistency rows.
CREATE INDEX IF NOT EXISTS velto_session_sessao
    ON velto.velto_session_base (sessao, name);
CREATE INDEX IF NOT EXISTS inconsistencia_contabilizacao_sessao
    ON velto_fis.inconsistencia_contabilizacao_base (sessao, codigo_empresa);

CREATE INDEX IF NOT EXISTS linha_producao_empresa
    ON velto_pcp.linha_producao (codigo_empresa, tipo_processo);
CREATE INDEX IF NOT EXISTS linha_producao_processo_linha
    ON velto_pcp.linha_producao_processo (id_linha_producao, agrupar, sequencia);
CREATE INDEX IF NOT EXISTS linha_producao_processo_processo
    ON velto_pcp.linha_producao_processo (id_processo);
CREATE INDEX IF NOT EXISTS tabela_pcp_programacao
    ON velto_pcp.tabela_pcp (codigo_empresa, data_programacao);
CREATE INDEX IF NOT EXISTS tabela_pcp_encerramento
    ON velto_pcp.tabela_pcp (codigo_empresa, data_encerramento);
CREATE INDEX IF NOT EXISTS tabela_pcp_linha
    ON velto_pcp.tabela_pcp (id_linha_producao);
CREATE INDEX IF NOT EXISTS item_tabela_pcp_tabela
    ON velto_pcp.item_tabela_pcp (id_tabela_pcp, id_processo);
CREATE INDEX IF NOT EXISTS item_tabela_pcp_produto
    ON velto_pcp.item_tabela_pcp (sequencial_produto);
CREATE INDEX IF NOT EXISTS ordem_producao_tabela
    ON velto_pcp.ordem_producao (id_tabela_pcp, id_processo);
CREATE INDEX IF NOT EXISTS lote_entrada_item
    ON velto_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto);
-- The yield's lots per item and line and weighings per order and product, partial as on the
-- embedded plant.
CREATE INDEX IF NOT EXISTS lote_entrada_item_linha
    ON velto_pcp.lote_entrada (id_item_tabela_pcp, id_linha_producao, sequencial_produto)
    WHERE id_linha_producao IS NOT NULL;

CREATE INDEX IF NOT EXISTS pesagem_desossa_ordem
    ON velto_pec.pesagem_desossa (id_ordem_producao);
CREATE INDEX IF NOT EXISTS pesagem_desossa_ordem_produto
    ON velto_pec.pesagem_desossa (id_ordem_producao, sequencial_produto)
    WHERE sequencial_produto IS NOT NULL;

CREATE INDEX IF NOT EXISTS produto_codigo
    ON velto_ven.produto (codigo_produto);
CREATE INDEX IF NOT EXISTS produto_material
    ON velto_ven.produto (codigo_material);
