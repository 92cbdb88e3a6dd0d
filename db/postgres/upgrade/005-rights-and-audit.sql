-- Rights and the audit trail; the log's functions run with their owner's rights
-- and have a search_path that ends in pg_temp. Everything below is safe to run
-- again, and is the same as a new catalog's from its replicated changes on.
-- Replicated changes. Safe to run again, so that a catalog whose log
-- predates them can be given them alone. The apply worker runs with an empty
-- search_path, and any session may set one without the catalog's schema: the
-- log's functions carry the catalog's own, so that no write goes unlogged for
-- want of finding the log. They run with their owner's rights, so that a
-- writer needs no right on the log; pg_temp comes last in their search_path,
-- or a writer's temporary table named like the log would take its entries.
DO $$ BEGIN
    PERFORM pg_catalog.set_config('search_path',
                                  pg_catalog.format('%I, pg_temp', pg_catalog.current_schema()), false);
END $$;
CREATE OR REPLACE FUNCTION zemt_log_replicated() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    last bigint;
BEGIN
    -- Checked rather than caught: a handler would open a subtransaction per row.
    IF to_regclass('zemt_change_log') IS NULL THEN
        RETURN NULL;
    END IF;
    IF TG_OP = 'INSERT' THEN
        INSERT INTO zemt_change_log (tbl, row_key)
            VALUES (lower(TG_TABLE_NAME), (to_jsonb(NEW) ->> TG_ARGV[0])::bigint)
            RETURNING seq INTO last;
        IF last % 1000 = 0 THEN
            DELETE FROM zemt_change_log WHERE seq <= last - 10000;
        END IF;
    ELSE
        INSERT INTO zemt_change_log (tbl, row_key) VALUES (lower(TG_TABLE_NAME), NULL);
    END IF;
    RETURN NULL;
END;
$$;
ALTER FUNCTION zemt_log_insert() SECURITY DEFINER SET search_path FROM CURRENT;
ALTER FUNCTION zemt_log_change() SECURITY DEFINER SET search_path FROM CURRENT;
ALTER FUNCTION zemt_log_trimmed() SECURITY DEFINER SET search_path FROM CURRENT;
ALTER FUNCTION zemt_log_rewritten() SECURITY DEFINER SET search_path FROM CURRENT;
-- A trigger needs no EXECUTE right to fire; nobody needs one to call these.
REVOKE ALL ON FUNCTION zemt_log_insert(), zemt_log_change(), zemt_log_trimmed(),
    zemt_log_rewritten(), zemt_log_replicated() FROM PUBLIC;

CREATE OR REPLACE TRIGGER zemt_log_replicated AFTER INSERT OR UPDATE OR DELETE ON student
    FOR EACH ROW EXECUTE FUNCTION zemt_log_replicated('id_zach');
ALTER TABLE student ENABLE REPLICA TRIGGER zemt_log_replicated;
CREATE OR REPLACE TRIGGER zemt_log_replicated AFTER INSERT OR UPDATE OR DELETE ON Room
    FOR EACH ROW EXECUTE FUNCTION zemt_log_replicated('id_room');
ALTER TABLE Room ENABLE REPLICA TRIGGER zemt_log_replicated;
CREATE OR REPLACE TRIGGER zemt_log_replicated AFTER INSERT OR UPDATE OR DELETE ON Vselenie
    FOR EACH ROW EXECUTE FUNCTION zemt_log_replicated('id_vselenie');
ALTER TABLE Vselenie ENABLE REPLICA TRIGGER zemt_log_replicated;
CREATE OR REPLACE TRIGGER zemt_log_replicated AFTER INSERT OR UPDATE OR DELETE ON Platej
    FOR EACH ROW EXECUTE FUNCTION zemt_log_replicated('id_platej');
ALTER TABLE Platej ENABLE REPLICA TRIGGER zemt_log_replicated;

-- Audit trail. The server records every row written to the four tables:
-- when, which authenticated user (session_user, which a function running
-- with another role's rights does not change), the role the session had
-- switched to with SET ROLE if any, the table, and the row before and after.
-- Its functions run with the owner's rights, so that writers need and get no
-- right on the trail: only the owner may change or empty it, or drop or
-- disable its triggers. Inserts and deletes are recorded a statement at a
-- time from the statement's transition table, so a bulk insert costs one
-- more INSERT ... SELECT, not a function call per row; an update is recorded
-- row by row, which pairs each row's before and after exactly. A truncate
-- (the owner's alone) records the rows it is about to remove. Safe to run
-- again.
DO $$ BEGIN
    PERFORM pg_catalog.set_config('search_path',
                                  pg_catalog.format('%I, pg_temp', pg_catalog.current_schema()), false);
END $$;
-- No index but the key: each would be one more write per recorded row, and
-- the trail is read seldom and whole.
CREATE TABLE IF NOT EXISTS zemt_audit (
    id          bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    changed_at  timestamptz NOT NULL,
    changed_by  text NOT NULL,
    acting_role text,
    table_name  text NOT NULL,
    operation   text NOT NULL,
    row_before  jsonb,
    row_after   jsonb
);

-- Who and when, worked out once for the statement rather than for each row.
CREATE OR REPLACE FUNCTION zemt_audit_statement() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    at constant timestamptz := statement_timestamp();
    who constant text := session_user;
    acting constant text := nullif(current_setting('role'), 'none');
    tbl constant text := lower(TG_TABLE_NAME);
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO zemt_audit (changed_at, changed_by, acting_role, table_name, operation, row_after)
            SELECT at, who, acting, tbl, TG_OP, to_jsonb(n) FROM zemt_audit_new n;
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO zemt_audit (changed_at, changed_by, acting_role, table_name, operation, row_before)
            SELECT at, who, acting, tbl, TG_OP, to_jsonb(o) FROM zemt_audit_old o;
    ELSE
        -- The table comes from the trigger's definition, never from a caller.
        EXECUTE format('INSERT INTO zemt_audit (changed_at, changed_by, acting_role, table_name,'
                       ' operation, row_before) SELECT $1, $2, $3, $4, %L, to_jsonb(t) FROM %I.%I t',
                       TG_OP, TG_TABLE_SCHEMA, TG_TABLE_NAME)
            USING at, who, acting, tbl;
    END IF;
    RETURN NULL;
END;
$$;

CREATE OR REPLACE FUNCTION zemt_audit_row() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    INSERT INTO zemt_audit (changed_at, changed_by, acting_role, table_name, operation,
                            row_before, row_after)
        VALUES (statement_timestamp(), session_user, nullif(current_setting('role'), 'none'),
                lower(TG_TABLE_NAME), TG_OP, to_jsonb(OLD), to_jsonb(NEW));
    RETURN NULL;
END;
$$;

REVOKE ALL ON FUNCTION zemt_audit_statement(), zemt_audit_row() FROM PUBLIC;

CREATE OR REPLACE TRIGGER zemt_audit_insert AFTER INSERT ON student
    REFERENCING NEW TABLE AS zemt_audit_new FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_delete AFTER DELETE ON student
    REFERENCING OLD TABLE AS zemt_audit_old FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_truncate BEFORE TRUNCATE ON student
    FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_update AFTER UPDATE ON student
    FOR EACH ROW EXECUTE FUNCTION zemt_audit_row();

CREATE OR REPLACE TRIGGER zemt_audit_insert AFTER INSERT ON Room
    REFERENCING NEW TABLE AS zemt_audit_new FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_delete AFTER DELETE ON Room
    REFERENCING OLD TABLE AS zemt_audit_old FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_truncate BEFORE TRUNCATE ON Room
    FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_update AFTER UPDATE ON Room
    FOR EACH ROW EXECUTE FUNCTION zemt_audit_row();

CREATE OR REPLACE TRIGGER zemt_audit_insert AFTER INSERT ON Vselenie
    REFERENCING NEW TABLE AS zemt_audit_new FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_delete AFTER DELETE ON Vselenie
    REFERENCING OLD TABLE AS zemt_audit_old FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_truncate BEFORE TRUNCATE ON Vselenie
    FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_update AFTER UPDATE ON Vselenie
    FOR EACH ROW EXECUTE FUNCTION zemt_audit_row();

CREATE OR REPLACE TRIGGER zemt_audit_insert AFTER INSERT ON Platej
    REFERENCING NEW TABLE AS zemt_audit_new FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_delete AFTER DELETE ON Platej
    REFERENCING OLD TABLE AS zemt_audit_old FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_truncate BEFORE TRUNCATE ON Platej
    FOR EACH STATEMENT EXECUTE FUNCTION zemt_audit_statement();
CREATE OR REPLACE TRIGGER zemt_audit_update AFTER UPDATE ON Platej
    FOR EACH ROW EXECUTE FUNCTION zemt_audit_row();

-- Rights. The server, not the program, decides who may write. Two group
-- roles without login, shared by every catalog of the server: operators may
-- do what the program's windows do (read everything, insert, change and
-- delete the four tables' rows), readers may only read. The administrator
-- makes an account one or the other with create-catalog --grant; PUBLIC gets
-- nothing, not even a connection when the catalog's owner owns the database.
-- Nobody but the owner reads the trail. Safe to run again.
DO $$ BEGIN
    PERFORM pg_catalog.set_config('search_path',
                                  pg_catalog.format('%I, pg_temp', pg_catalog.current_schema()), false);
END $$;
DO $$
DECLARE
    kind text;
BEGIN
    FOREACH kind IN ARRAY ARRAY['zemt_operator', 'zemt_reader'] LOOP
        IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = kind) THEN
            BEGIN
                EXECUTE pg_catalog.format('CREATE ROLE %I NOLOGIN', kind);
            EXCEPTION
                WHEN duplicate_object THEN
                    NULL; -- made meanwhile for another catalog of the server
                WHEN insufficient_privilege THEN
                    RAISE EXCEPTION 'the group role % does not exist and % may not create roles', kind, current_user
                        USING HINT = pg_catalog.format('A superuser creates it once: CREATE ROLE %I NOLOGIN', kind);
            END;
        END IF;
    END LOOP;
    EXECUTE pg_catalog.format('REVOKE ALL ON ALL TABLES IN SCHEMA %1$I FROM PUBLIC;'
                              ' REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1$I FROM PUBLIC;'
                              ' REVOKE ALL ON ALL FUNCTIONS IN SCHEMA %1$I FROM PUBLIC;'
                              ' REVOKE ALL ON SCHEMA %1$I FROM PUBLIC;'
                              ' GRANT USAGE ON SCHEMA %1$I TO zemt_operator, zemt_reader',
                              pg_catalog.current_schema());
    -- Nor on the owner's functions to come (only the database-wide default
    -- can take EXECUTE from PUBLIC; one for the schema only adds).
    ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
    -- Who may connect is the database owner's to say.
    IF pg_catalog.pg_has_role((SELECT datdba FROM pg_catalog.pg_database
                               WHERE datname = pg_catalog.current_database()), 'MEMBER') THEN
        EXECUTE pg_catalog.format('REVOKE ALL ON DATABASE %1$I FROM PUBLIC;'
                                  ' GRANT CONNECT ON DATABASE %1$I TO zemt_operator, zemt_reader',
                                  pg_catalog.current_database());
    ELSE
        RAISE NOTICE 'not the owner of database %: every role may still connect to it', pg_catalog.current_database();
    END IF;
END;
$$;
GRANT SELECT ON student, Room, Vselenie, Platej, svobodn, zemt_change_log, zemt_change_trimmed
    TO zemt_operator, zemt_reader;
GRANT INSERT, UPDATE, DELETE ON student, Room, Vselenie, Platej TO zemt_operator;
-- The version record is made by create-catalog before this file runs.
DO $$ BEGIN
    IF to_regclass('zemt_schema_version') IS NOT NULL THEN
        GRANT SELECT ON zemt_schema_version TO zemt_operator, zemt_reader;
    END IF;
END $$;
-- A writer's temporary table named Room must not stand in for the room the
-- check-in counts places of.
ALTER FUNCTION vselenie_room_not_full() SET search_path FROM CURRENT;
