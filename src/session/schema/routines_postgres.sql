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

-- Checks the role password against the salted hash that `pcp050 db init` stored. Without a
-- stored hash every password is refused. Runs with its owner's rights so that the hash table
-- stays out of every other user's reach.
CREATE OR REPLACE FUNCTION velto.enable_role(senha text)
RETURNS void
LANGUAGE plpgsql VOLATILE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF NOT EXISTS (
        SELECT 1
          FROM velto.role_senha r
         WHERE r.hash = encode(sha256(convert_to(r.sal || COALESCE(senha, ''), 'UTF8')), 'hex')
    ) THEN
        RAISE EXCEPTION 'ORA-01979: senha ausente ou inválida para a função VELTO_USER'
            USING ERRCODE = 'invalid_password';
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

-- The suite server's ROUND: exact decimal halves go away from zero. Portable statements call
-- pcp_round on both servers; a double is read at 15 significant digits, as the embedded server
-- reads it.
CREATE OR REPLACE FUNCTION public.pcp_round(valor numeric, casas integer DEFAULT 0)
RETURNS numeric
LANGUAGE sql IMMUTABLE
AS $$
    SELECT round(valor, casas)
$$;

CREATE OR REPLACE FUNCTION public.pcp_round(valor double precision, casas integer DEFAULT 0)
RETURNS numeric
LANGUAGE sql IMMUTABLE
AS $$
    SELECT round(valor::numeric, casas)
$$;

-- Letter folding for searches under the same names as on the embedded server, whose own UPPER
-- and LOWER fold only A to Z. Every letter is folded one to one (the Unicode data's simple
-- mapping: "ß" stays "ß", as on the embedded server and in the typed text), by the case rules
-- of C.UTF-8 named here rather than by the database's LC_CTYPE, under which a plant created
-- with the C locale would fold only A to Z. ICU's case rules are not used: they map some
-- letters to two ("ß" to "SS"), which the other servers do not.
CREATE COLLATION IF NOT EXISTS public.pcp_letras (provider = libc, locale = 'C.UTF-8');

CREATE OR REPLACE FUNCTION public.pcp_upper(texto text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT upper(texto COLLATE public.pcp_letras)
$$;

CREATE OR REPLACE FUNCTION public.pcp_lower(texto text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT lower(texto COLLATE public.pcp_letras)
$$;
