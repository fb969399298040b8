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

-- The user that creates the plant may switch the role on. A user without the right to grant
-- roles leaves that to the administrator.
DO $$
BEGIN
    IF NOT pg_has_role(session_user, 'velto_user', 'MEMBER') THEN
        EXECUTE format('GRANT velto_user TO %I', session_user);
    END IF;
EXCEPTION
    WHEN unique_violation THEN
        NULL;
    WHEN insufficient_privilege THEN
        RAISE WARNING 'an administrator must grant the role velto_user to %', session_user;
END;
$$;

GRANT USAGE ON SCHEMA velto, velto_fis, velto_pcp, velto_pec, velto_ven, velto_mat
    TO velto_user;
GRANT SELECT, INSERT, UPDATE, DELETE
    ON ALL TABLES IN SCHEMA velto, velto_fis, velto_pcp, velto_pec, velto_ven, velto_mat
    TO velto_user;
GRANT EXECUTE
    ON ALL FUNCTIONS IN SCHEMA velto, velto_fis, velto_pcp, velto_pec, velto_ven, velto_mat
    TO velto_user;
GRANT EXECUTE ON FUNCTION public.pcp_round(numeric, integer) TO PUBLIC;
GRANT EXECUTE ON FUNCTION public.pcp_round(double precision, integer) TO PUBLIC;

-- The password hash is read only by velto.enable_role, which runs with its owner's rights.
REVOKE ALL ON velto.role_senha FROM velto_user;
REVOKE ALL ON velto.role_senha FROM PUBLIC;
