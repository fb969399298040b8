-- The suite's role. Roles belong to the whole cluster, so several plants share it; creating it
-- tolerates another plant creating it at the same moment.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'velto_user') THEN
        CREATE ROLE velto_user NOLOGIN;
    END IF;
EXCEPTION
    WHEN duplicate_object OR unique_violation THEN
        NULL;
END;
$$;

-- Nobody is a member of velto_user: velto.enable_role lends the membership for the moment it
-- takes to switch the role on. Earlier plants granted the role for good to the user that created
-- them, who then needed no password; that grant goes.
DO $$
BEGIN
    IF EXISTS (SELECT 1
                 FROM pg_auth_members m
                 JOIN pg_roles r ON r.oid = m.roleid
                 JOIN pg_roles u ON u.oid = m.member
                WHERE r.rolname = 'velto_user' AND u.rolname = session_user
                  AND m.grantor = m.member) THEN
        EXECUTE format('REVOKE velto_user FROM %I', session_user);
    END IF;
EXCEPTION
    WHEN insufficient_privilege THEN
        RAISE WARNING 'an administrator must revoke the role velto_user from %', session_user;
END;
$$;

-- velto.role_concede grants the role with the rights of its owner, the user running this script.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles
                    WHERE rolname = current_user AND (rolsuper OR rolcreaterole))
       AND NOT EXISTS (SELECT 1
                         FROM pg_auth_members m
                         JOIN pg_roles r ON r.oid = m.roleid
                         JOIN pg_roles u ON u.oid = m.member
                        WHERE r.rolname = 'velto_user' AND u.rolname = current_user
                          AND m.admin_option) THEN
        RAISE WARNING 'velto.enable_role cannot switch velto_user on until % may grant it '
                      '(CREATEROLE, or velto_user WITH ADMIN OPTION)', current_user;
    END IF;
END;
$$;

-- Every login user reaches velto.enable_role; the schema's tables stay the role's.
GRANT USAGE ON SCHEMA velto TO PUBLIC;
GRANT EXECUTE ON FUNCTION velto.enable_role(text), velto.role_concede(text), velto.role_devolve()
    TO PUBLIC;

GRANT USAGE ON SCHEMA velto, velto_fis, velto_pcp, velto_pec, velto_ven, velto_mat
    TO velto_user;
GRANT SELECT, INSERT, UPDATE, DELETE
    ON ALL TABLES IN SCHEMA velto, velto_fis, velto_pcp, velto_pec, velto_ven, velto_mat
    TO velto_user;
GRANT EXECUTE
    ON ALL FUNCTIONS IN SCHEMA velto, velto_fis, velto_pcp, velto_pec, velto_ven, velto_mat
    TO velto_user;
GRANT EXECUTE ON FUNCTION velto.pcp_round(numeric, integer) TO PUBLIC;
GRANT EXECUTE ON FUNCTION velto.pcp_round(double precision, integer) TO PUBLIC;

-- Before PostgreSQL 15 every user may create objects in schema public, which is on every
-- session's search path: taken back where the server still grants it. Only the schema's owner
-- can; anyone else is told who must.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = 'public')
       AND has_schema_privilege('public', 'public', 'CREATE') THEN
        REVOKE CREATE ON SCHEMA public FROM PUBLIC;
        IF has_schema_privilege('public', 'public', 'CREATE') THEN
            RAISE WARNING 'every user may create objects in schema public: the owner of that '
                          'schema must run REVOKE CREATE ON SCHEMA public FROM PUBLIC';
        ELSE
            RAISE WARNING 'revoked CREATE on schema public from PUBLIC: users may no longer '
                          'create objects there';
        END IF;
    END IF;
END;
$$;

-- The rows sessions write for themselves are the role's only through the views that show each
-- session its own.
REVOKE ALL ON velto.velto_session_base, velto_fis.inconsistencia_contabilizacao_base
    FROM velto_user, PUBLIC;

-- The password hash is read only by velto.role_concede, which runs with its owner's rights.
REVOKE ALL ON velto.role_senha FROM velto_user;
REVOKE ALL ON velto.role_senha FROM PUBLIC;
