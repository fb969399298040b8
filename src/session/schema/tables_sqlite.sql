-- The embedded plant: one SQLite file per schema, attached under the schema's name.
-- Dates are TEXT 'YYYY-MM-DD HH:MM:SS'; weights and quantities are REAL.

CREATE TABLE IF NOT EXISTS velto.velto_session (
    name     TEXT,
    c_value  TEXT,
    n_value  REAL
);

CREATE TABLE IF NOT EXISTS velto.empresas_permitidas (
    codigo_empresa  INTEGER
);

CREATE TABLE IF NOT EXISTS velto_fis.empresa (
    codigo_empresa  INTEGER PRIMARY KEY,
    razao_social    TEXT,
    logotipo        BLOB
);

CREATE TABLE IF NOT EXISTS velto_fis.inconsistencia_contabilizacao (
    codigo_empresa  INTEGER,
    data            TEXT,
    chave           INTEGER,
    especie         TEXT,
    documento       TEXT,
    descricao_erro  TEXT
);

CREATE TABLE IF NOT EXISTS velto_pcp.linha_producao (
    id_linha_producao       INTEGER PRIMARY KEY,
    descricao               TEXT,
    codigo_empresa          INTEGER,
    tipo_processo           TEXT,
    possui_etapas_producao  INTEGER
);

CREATE TABLE IF NOT EXISTS velto_pcp.processo (
    id_processo  INTEGER PRIMARY KEY,
    descricao    TEXT
);

CREATE TABLE IF NOT EXISTS velto_pcp.linha_producao_processo (
    id_linha_producao_processo  INTEGER PRIMARY KEY,
    id_linha_producao           INTEGER,
    id_processo                 INTEGER,
    sequencia                   INTEGER,
    agrupar                     INTEGER
);

CREATE TABLE IF NOT EXISTS velto_pcp.turno_producao (
    id_turno_producao  INTEGER PRIMARY KEY,
    descricao          TEXT
);

CREATE TABLE IF NOT EXISTS velto_pcp.tabela_pcp (
    id_tabela_pcp      INTEGER PRIMARY KEY,
    codigo_empresa     INTEGER,
    id_linha_producao  INTEGER,
    data_programacao   TEXT,
    data_encerramento  TEXT
);

CREATE TABLE IF NOT EXISTS velto_pcp.item_tabela_pcp (
    id_item_tabela_pcp   INTEGER PRIMARY KEY,
    id_tabela_pcp        INTEGER,
    sequencial_produto   INTEGER,
    id_processo          INTEGER,
    quantidade_produzir  REAL
);

CREATE TABLE IF NOT EXISTS velto_pcp.ordem_producao (
    id_ordem_producao      INTEGER PRIMARY KEY,
    id_tabela_pcp          INTEGER,
    id_processo            INTEGER,
    quantidade             REAL,
    codigo_unidade_medida  TEXT
);

CREATE TABLE IF NOT EXISTS velto_pcp.lote_entrada (
    id_item_tabela_pcp  INTEGER,
    sequencial_produto  INTEGER,
    peso                REAL,
    id_linha_producao   INTEGER,
    id_turno_producao   INTEGER
);

CREATE TABLE IF NOT EXISTS velto_pec.pesagem_desossa (
    id_ordem_producao   INTEGER,
    sequencial_produto  INTEGER,
    peso                REAL,
    id_turno_producao   INTEGER
);

CREATE TABLE IF NOT EXISTS velto_ven.produto (
    sequencial_produto     INTEGER PRIMARY KEY,
    codigo_produto         INTEGER,
    descricao              TEXT,
    codigo_unidade_medida  TEXT,
    codigo_material        INTEGER
);

CREATE TABLE IF NOT EXISTS velto_mat.material (
    codigo_material  INTEGER PRIMARY KEY,
    situacao         TEXT
);

-- The bcrypt hash of the password that switches the role velto_user on.
CREATE TABLE IF NOT EXISTS velto.role_senha (
    hash  TEXT NOT NULL
);
