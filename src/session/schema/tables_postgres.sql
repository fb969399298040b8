-- The plant on PostgreSQL: the suite's six schemas. Dates are timestamps, weights and
-- quantities numeric, so sums and rounding are exact decimals as on the suite's server. Texts
-- compare and sort by the "C" collation, code point by code point as on the embedded server,
-- whatever locale the database was created with: every ORDER BY, MIN, MAX and comparison on
-- them then gives the same rows in the same order on every plant.

CREATE SCHEMA IF NOT EXISTS velto;
CREATE SCHEMA IF NOT EXISTS velto_fis;
CREATE SCHEMA IF NOT EXISTS velto_pcp;
CREATE SCHEMA IF NOT EXISTS velto_pec;
CREATE SCHEMA IF NOT EXISTS velto_ven;
CREATE SCHEMA IF NOT EXISTS velto_mat;

CREATE TABLE IF NOT EXISTS velto.velto_session (
    name     text COLLATE "C",
    c_value  text COLLATE "C",
    n_value  numeric
);

CREATE TABLE IF NOT EXISTS velto.empresas_permitidas (
    codigo_empresa  integer
);

CREATE TABLE IF NOT EXISTS velto_fis.empresa (
    codigo_empresa  integer PRIMARY KEY,
    razao_social    text COLLATE "C",
    logotipo        bytea
);

CREATE TABLE IF NOT EXISTS velto_fis.inconsistencia_contabilizacao (
    codigo_empresa  integer,
    data            timestamp,
    chave           integer,
    especie         text COLLATE "C",
    documento       text COLLATE "C",
    descricao_erro  text COLLATE "C"
);

CREATE TABLE IF NOT EXISTS velto_pcp.linha_producao (
    id_linha_producao       integer PRIMARY KEY,
    descricao               text COLLATE "C",
    codigo_empresa          integer,
    tipo_processo           text COLLATE "C",
    possui_etapas_producao  integer
);

CREATE TABLE IF NOT EXISTS velto_pcp.processo (
    id_processo  integer PRIMARY KEY,
    descricao    text COLLATE "C"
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
    descricao          text COLLATE "C"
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
    codigo_unidade_medida  text COLLATE "C"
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
    descricao              text COLLATE "C",
    codigo_unidade_medida  text COLLATE "C",
    codigo_material        integer
);

CREATE TABLE IF NOT EXISTS velto_mat.material (
    codigo_material  integer PRIMARY KEY,
    situacao         text COLLATE "C"
);

-- Server-side pieces: the bcrypt hash of the role password and the user texts for raw error
-- messages (first match by `ordem`), which only PostgreSQL keeps in a table.
CREATE TABLE IF NOT EXISTS velto.role_senha (
    hash  text COLLATE "C" NOT NULL
);

-- Earlier plants kept a salted SHA-256 of the role password, quick to guess against. It cannot
-- become a bcrypt hash without the password, so it goes: the password must be stored again.
DO $$
BEGIN
    IF EXISTS (SELECT 1
                 FROM information_schema.columns
                WHERE table_schema = 'velto' AND table_name = 'role_senha'
                  AND column_name = 'sal') THEN
        DELETE FROM velto.role_senha;
        ALTER TABLE velto.role_senha DROP COLUMN sal;
        RAISE WARNING 'the password of the role velto_user must be stored again';
    END IF;
END;
$$;

CREATE TABLE IF NOT EXISTS velto.erro_mensagem (
    ordem     integer PRIMARY KEY,
    padrao    text COLLATE "C" NOT NULL,
    mensagem  text COLLATE "C" NOT NULL
);

-- Plants created before the text columns named their collation sort by the database's locale;
-- their columns take the "C" collation here. The table is not rewritten, only the indexes on
-- those columns. A column that a view or rule of the plant reads cannot change: it keeps its
-- collation, with a warning.
DO $$
DECLARE
    coluna record;
BEGIN
    FOR coluna IN
        SELECT n.nspname AS esquema, t.relname AS tabela, a.attname AS nome
          FROM pg_catalog.pg_attribute a
          JOIN pg_catalog.pg_class t ON t.oid = a.attrelid
          JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace
         WHERE t.oid = ANY (ARRAY['velto.velto_session', 'velto.empresas_permitidas',
                                  'velto.role_senha', 'velto.erro_mensagem',
                                  'velto_fis.empresa', 'velto_fis.inconsistencia_contabilizacao',
                                  'velto_pcp.linha_producao', 'velto_pcp.processo',
                                  'velto_pcp.linha_producao_processo', 'velto_pcp.turno_producao',
                                  'velto_pcp.tabela_pcp', 'velto_pcp.item_tabela_pcp',
                                  'velto_pcp.ordem_producao', 'velto_pcp.lote_entrada',
                                  'velto_pec.pesagem_desossa', 'velto_ven.produto',
                                  'velto_mat.material']::regclass[])
           AND a.attnum > 0
           AND NOT a.attisdropped
           AND a.atttypid = 'text'::regtype
           AND a.attcollation <> 'pg_catalog."C"'::regcollation
    LOOP
        BEGIN
            EXECUTE format('ALTER TABLE %I.%I ALTER COLUMN %I TYPE text COLLATE "C"',
                           coluna.esquema, coluna.tabela, coluna.nome);
        EXCEPTION
            WHEN feature_not_supported OR dependent_objects_still_exist THEN
                RAISE WARNING '%.%.% keeps the database''s text order: %',
                    coluna.esquema, coluna.tabela, coluna.nome, SQLERRM;
        END;
    END LOOP;
END;
$$;
