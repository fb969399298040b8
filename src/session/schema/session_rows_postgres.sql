-- Rows a session writes for itself: the hand-shake rows a host leaves for the module on its
-- connection, and the accounting inconsistencies the error window lists and then clears. Two
-- hosts on one server must neither read nor delete each other's rows. Each such table keeps its
-- rows under its name with "_base" added, in a column `sessao` naming the session that wrote
-- them; a view under the old name shows, changes and deletes only the current session's rows,
-- and a row inserted through it takes the current session by default. Everyone, the host's plain
-- INSERT included, keeps using the names they know.

-- The current session: its server process number and a random token drawn the first time the
-- session asks, kept in a setting of the session. A later session that gets the same process
-- number starts without the setting and draws a token of its own, so it never matches an ended
-- session's rows. (The process's start time in pg_stat_activity would tell sessions apart too,
-- but the role velto_user, which the module's own connection acts as, may not read it.) A token
-- the session did not draw itself, set beforehand for a user or a database, names another
-- process and is drawn again. RESET ALL or DISCARD ALL forget the token: rows written before
-- belong to no session from then on.
CREATE OR REPLACE FUNCTION velto.sessao_atual()
RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    sessao text := current_setting('velto.sessao', true);
    processo text := pg_backend_pid()::text || ':';
BEGIN
    IF sessao IS NULL OR left(sessao, length(processo)) <> processo THEN
        sessao := processo || gen_random_uuid()::text;
        PERFORM set_config('velto.sessao', sessao, false);
    END IF;
    RETURN sessao;
END;
$$;

-- A plant from before keeps its rows: they move with the table, and since no session that
-- could still ask wrote them under this rule they belong to none. Running this again changes
-- nothing. The views are barriers, so a condition of the caller's own (a function that reports
-- what it sees) never looks at another session's rows.
DO $$
DECLARE
    tabela record;
    colunas text;
BEGIN
    FOR tabela IN
        SELECT *
          FROM (VALUES ('velto', 'velto_session'),
                       ('velto_fis', 'inconsistencia_contabilizacao')) AS t (esquema, nome)
    LOOP
        IF EXISTS (SELECT 1
                     FROM pg_catalog.pg_class c
                     JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
                    WHERE n.nspname = tabela.esquema AND c.relname = tabela.nome
                      AND c.relkind IN ('r', 'p')) THEN
            EXECUTE format('ALTER TABLE %I.%I RENAME TO %I',
                           tabela.esquema, tabela.nome, tabela.nome || '_base');
        END IF;
        EXECUTE format('ALTER TABLE %I.%I ADD COLUMN IF NOT EXISTS sessao text COLLATE "C"',
                       tabela.esquema, tabela.nome || '_base');
        EXECUTE format('ALTER TABLE %I.%I ALTER COLUMN sessao SET DEFAULT velto.sessao_atual()',
                       tabela.esquema, tabela.nome || '_base');
        SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum)
          INTO colunas
          FROM pg_catalog.pg_attribute a
         WHERE a.attrelid = format('%I.%I', tabela.esquema, tabela.nome || '_base')::regclass
           AND a.attnum > 0
           AND NOT a.attisdropped
           AND a.attname <> 'sessao';
        EXECUTE format('CREATE OR REPLACE VIEW %I.%I WITH (security_barrier) AS '
                       'SELECT %s FROM %I.%I WHERE sessao = velto.sessao_atual()',
                       tabela.esquema, tabela.nome, colunas, tabela.esquema,
                       tabela.nome || '_base');
    END LOOP;
END;
$$;
