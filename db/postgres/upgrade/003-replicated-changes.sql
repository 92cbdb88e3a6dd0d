-- Replicated changes: the apply worker of a logical replication subscription
-- fires only row triggers, so the log gets row triggers enabled for replica
-- sessions alone. The apply worker runs with an empty search_path: the log's
-- functions carry the catalog's own.
CREATE OR REPLACE FUNCTION zemt_log_replicated() RETURNS trigger LANGUAGE plpgsql
SET search_path FROM CURRENT AS $$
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
-- A replicated truncate fires the statement trigger, and trimming the log
-- fires its own.
ALTER FUNCTION zemt_log_change() SET search_path FROM CURRENT;
ALTER FUNCTION zemt_log_trimmed() SET search_path FROM CURRENT;
ALTER FUNCTION zemt_log_rewritten() SET search_path FROM CURRENT;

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
