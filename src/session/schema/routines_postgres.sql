-- The suite's server routines on PostgreSQL. A routine "A.B.C" of the suite is the function
-- "a.b_c" here: the first part names the schema, the rest joined with "_" the function.
-- Procedures are functions returning void, called as SELECT f(...).

-- The session's current company lives in a setting of the session, so every connection keeps
-- its own and a new connection starts without one.
CREATE OR REPLACE FUNCTION velto.pkg_velto_get_empresa()
RETURNS integer
LANGUAGE sql VOLATILE
AS $$
    SELECT NULLIF(current_setting('velto.empresa', true), '')::integer
$$;

CREATE OR REPLACE FUNCTION velto.pkg_velto_set_empresa(empresa double precision)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    PERFORM set_config('velto.empresa',
                       COALESCE(round(empresa)::bigint::text, ''), false);
END;
$$;

CREATE OR REPLACE FUNCTION velto.set_nls_parameters()
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    PERFORM set_config('DateStyle', 'ISO, DMY', false);
    PERFORM set_config('IntervalStyle', 'iso_8601', false);
    PERFORM set_config('extra_float_digits', '1', false);
END;
$$;

CREATE OR REPLACE FUNCTION velto.sysdate()
RETURNS timestamp
LANGUAGE sql STABLE
AS $$
    SELECT LOCALTIMESTAMP(0)
$$;

-- The user the session logged in as, also after the role has been switched on.
CREATE OR REPLACE FUNCTION velto."user"()
RETURNS text
LANGUAGE sql STABLE
AS $$
    SELECT session_user::text
$$;

-- bcrypt through pgcrypto, wherever the database keeps that extension (its own schema when the
-- plant installed it). With `sal` a stored hash: the hash of `senha` under that hash's salt and
-- cost, to compare with it. Without: a new hash under a fresh salt.
CREATE SCHEMA IF NOT EXISTS pcp_cripto;
CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA pcp_cripto;

CREATE OR REPLACE FUNCTION velto.role_senha_hash(senha text, sal text DEFAULT NULL)
RETURNS text
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    esquema name;
    hash text;
BEGIN
    SELECT n.nspname INTO STRICT esquema
      FROM pg_extension e
      JOIN pg_namespace n ON n.oid = e.extnamespace
     WHERE e.extname = 'pgcrypto';
    IF sal IS NULL THEN
        EXECUTE format('SELECT %1$I.crypt($1, %1$I.gen_salt(''bf'', 10))', esquema)
           INTO hash USING senha;
    ELSE
        EXECUTE format('SELECT %I.crypt($1, $2)', esquema) INTO hash USING senha, sal;
    END IF;
    RETURN hash;
END;
$$;

-- The role velto_user is switched on only through velto.enable_role: no login user is a member
-- of it. When the password holds, velto.role_concede makes the session's user a member, the
-- caller switches the role on and velto.role_devolve takes the membership back, all inside the
-- one statement that calls velto.enable_role and so inside one transaction: the membership is
-- never committed and no other session ever sees it. A membership the user already had is left
-- as it was.

-- Checks the password against the stored hash; without a stored hash every password is refused.
-- Runs with its owner's rights: the owner may grant the role, and the hash table stays out of
-- every other user's reach. True when it granted the membership.
CREATE OR REPLACE FUNCTION velto.role_concede(senha text)
RETURNS boolean
LANGUAGE plpgsql VOLATILE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF senha IS NULL OR NOT EXISTS (
        SELECT 1
          FROM velto.role_senha r
         WHERE r.hash LIKE '$2_$%'
           AND velto.role_senha_hash(senha, r.hash) = r.hash
    ) THEN
        RAISE EXCEPTION 'ORA-01979: senha ausente ou inválida para a função VELTO_USER'
            USING ERRCODE = 'invalid_password';
    END IF;
    IF pg_has_role(session_user, 'velto_user', 'MEMBER') THEN
        RETURN false;
    END IF;
    EXECUTE format('GRANT velto_user TO %I', session_user);
    -- Marks the grant as this transaction's, for role_devolve.
    PERFORM set_config('velto.role_concedida', txid_current()::text, true);
    RETURN true;
END;
$$;

-- Takes back the membership role_concede granted in the running transaction, and nothing else.
CREATE OR REPLACE FUNCTION velto.role_devolve()
RETURNS void
LANGUAGE plpgsql VOLATILE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF current_setting('velto.role_concedida', true) = txid_current()::text THEN
        EXECUTE format('REVOKE velto_user FROM %I', session_user);
        PERFORM set_config('velto.role_concedida', '', true);
    END IF;
END;
$$;

-- Switches the role velto_user on for the session when the password holds: from then on the
-- session acts with the role's rights (current_user), while session_user still names the user
-- who logged in. PostgreSQL refuses SET ROLE inside a function with its owner's rights, so this
-- one runs with the caller's.
CREATE OR REPLACE FUNCTION velto.enable_role(senha text)
RETURNS void
LANGUAGE plpgsql VOLATILE
SECURITY INVOKER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    concedida boolean := velto.role_concede(senha);
BEGIN
    PERFORM set_config('role', 'velto_user', false);
    IF concedida THEN
        PERFORM velto.role_devolve();
    END IF;
END;
$$;

-- The text to show for a raw error message: the first table entry whose pattern occurs in it,
-- else the raw text itself.
CREATE OR REPLACE FUNCTION velto.pkg_erro_mensagem_erro(texto text)
RETURNS text
LANGUAGE sql STABLE
AS $$
    SELECT COALESCE((SELECT e.mensagem
                       FROM velto.erro_mensagem e
                      WHERE strpos(texto, e.padrao) > 0
                      ORDER BY e.ordem
                      LIMIT 1),
                    texto)
$$;

-- The accounting side of the suite leaves its inconsistency rows in the table; recording them
-- again for the listing changes nothing here.
CREATE OR REPLACE FUNCTION velto_fis.pkg_inconsistencia_contabil_grava_inconsistencia()
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    NULL;
END;
$$;

CREATE OR REPLACE FUNCTION velto_fis.pkg_inconsistencia_contabil_zera_inconsistencia()
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    empresa integer := velto.pkg_velto_get_empresa();
BEGIN
    DELETE FROM velto_fis.inconsistencia_contabilizacao i
     WHERE empresa IS NULL OR i.codigo_empresa = empresa;
END;
$$;

-- The plant's own functions live in schema velto, where only the plant's owner creates objects,
-- and statements call them by that schema: in schema public, open to every user before
-- PostgreSQL 15, another user could put a function of the same name with a closer signature
-- in front of them, to run with the rights of whoever searches. Their bodies name pg_catalog
-- for the same reason. Plants from before kept them in public; they go.
DROP FUNCTION IF EXISTS public.pcp_round(numeric, integer);
DROP FUNCTION IF EXISTS public.pcp_round(double precision, integer);
DROP FUNCTION IF EXISTS public.pcp_upper(text);
DROP FUNCTION IF EXISTS public.pcp_lower(text);
DROP COLLATION IF EXISTS public.pcp_letras;

-- The suite server's ROUND: exact decimal halves go away from zero. Portable statements call
-- velto.pcp_round on both servers; a double is read at 15 significant digits, as the embedded
-- server reads it.
CREATE OR REPLACE FUNCTION velto.pcp_round(valor numeric, casas integer DEFAULT 0)
RETURNS numeric
LANGUAGE sql IMMUTABLE
AS $$
    SELECT pg_catalog.round(valor, casas)
$$;

CREATE OR REPLACE FUNCTION velto.pcp_round(valor double precision, casas integer DEFAULT 0)
RETURNS numeric
LANGUAGE sql IMMUTABLE
AS $$
    SELECT pg_catalog.round(CAST(valor AS pg_catalog.numeric), casas)
$$;

-- Letter folding for searches under the same names as on the embedded server, whose own UPPER
-- and LOWER fold only A to Z. Every letter is folded one to one (the Unicode data's simple
-- mapping: "ß" stays "ß", as on the embedded server and in the typed text), by the case rules
-- of C.UTF-8 named here rather than by the database's LC_CTYPE, under which a plant created
-- with the C locale would fold only A to Z. ICU's case rules are not used: they map some
-- letters to two ("ß" to "SS"), which the other servers do not.
CREATE COLLATION IF NOT EXISTS velto.pcp_letras (provider = libc, locale = 'C.UTF-8');

CREATE OR REPLACE FUNCTION velto.pcp_upper(texto text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT pg_catalog.upper(texto COLLATE velto.pcp_letras)
$$;

CREATE OR REPLACE FUNCTION velto.pcp_lower(texto text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT pg_catalog.lower(texto COLLATE velto.pcp_letras)
$$;
