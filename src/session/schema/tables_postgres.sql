-- The plant on PostgreSQL: the suite's six schemas. Dates are timestamps, weights and
-- quantities numeric, so sums and rounding are exact decimals as on the suite's server.

CREATE SCHEMA IF NOT EXISTS velto;
CREATE SCHEMA IF NOT EXISTS velto_fis;
CREATE SCHEMA IF NOT EXISTS velto_pcp;
CREATE SCHEMA IF NOT EXISTS velto_pec;
CREATE SCHEMA IF NOT EXISTS velto_ven;
CREATE SCHEMA IF NOT EXISTS velto_mat;

CREATE TABLE IF NOT EXISTS velto.velto_session (
    name     text,
    c_value  text,
    n_value  numeric
);

CREATE TABLE IF NOT EXISTS velto.empresas_permitidas (
    codigo_empresa  integer
);

CREATE TABLE IF NOT EXISTS velto_fis.empresa (
    codigo_empresa  integer PRIMARY KEY,
    razao_social    text,
    logotipo        bytea
);

CREATE TABLE IF NOT EXISTS velto_fis.inconsistencia_contabilizacao (
    codigo_empresa  integer,
    data            timestamp,
    chave           integer,
    especie         text,
    documento       text,
    descricao_erro  text
);

CREATE TABLE IF NOT EXISTS velto_pcp.linha_producao (
    id_linha_producao       integer PRIMARY KEY,
    descricao               text,
    codigo_empresa          integer,
    tipo_processo           text,
    possui_etapas_producao  integer
);

CREATE TABLE IF NOT EXISTS velto_pcp.processo (
    id_processo  integer PRIMARY KEY,
    descricao    text
);

CREATE TABLE IF NOT EXISTS velto_pcp.linha_producao_processo (
    id_linha_producao_processo  integer PRIMARY KEY,
    id_linha_producao           integer,
    id_processo                 integer,
    sequencia                   integer,
    agrupar                     integer
);

CREATE TABLE IF NOT EXISTS velto_pcp.turno_producao (
    id_turno_producao  integer PRIMARY KEY,
    descricao          text
);

CREATE TABLE IF NOT EXISTS velto_pcp.tabela_pcp (
    id_tabela_pcp      integer PRIMARY KEY,
    codigo_empresa     integer,
    id_linha_producao  integer,
    data_programacao   timestamp,
    data_encerramento  timestamp
);

CREATE TABLE IF NOT EXISTS velto_pcp.item_tabela_pcp (
    id_item_tabela_pcp   integer PRIMARY KEY,
    id_tabela_pcp        integer,
    sequencial_produto   integer,
    id_processo          integer,
    quantidade_produzir  numeric
);

CREATE TABLE IF NOT EXISTS velto_pcp.ordem_producao (
    id_ordem_producao      integer PRIMARY KEY,
    id_tabela_pcp          integer,
    id_processo            integer,
    quantidade             numeric,
    codigo_unidade_medida  text
);

CREATE TABLE IF NOT EXISTS velto_pcp.lote_entrada (
    id_item_tabela_pcp  integer,
    sequencial_produto  integer,
    peso                numeric,
    id_linha_producao   integer,
    id_turno_producao   integer
);

CREATE TABLE IF NOT EXISTS velto_pec.pesagem_desossa (
    id_ordem_producao   integer,
    sequencial_produto  integer,
    peso                numeric,
    id_turno_producao   integer
);

CREATE TABLE IF NOT EXISTS velto_ven.produto (
    sequencial_produto     integer PRIMARY KEY,
    codigo_produto         integer,
    descricao              text,
    codigo_unidade_medida  text,
    codigo_material        integer
);

CREATE TABLE IF NOT EXISTS velto_mat.material (
    codigo_material  integer PRIMARY KEY,
    situacao         text
);

-- Server-side pieces that only PostgreSQL keeps in tables: the hash of the role password and the
-- user texts for raw error messages (first match by `ordem`).
CREATE TABLE IF NOT EXISTS velto.role_senha (
    sal   text NOT NULL,
    hash  text NOT NULL
);

CREATE TABLE IF NOT EXISTS velto.erro_mensagem (
    ordem     integer PRIMARY KEY,
    padrao    text NOT NULL,
    mensagem  text NOT NULL
);
