-- An insert of no rows as a session's first failed: the log's insert trigger
-- asked for the number its entries drew when they drew none.
DO $$ BEGIN
    PERFORM pg_catalog.set_config('search_path',
                                  pg_catalog.format('%I, pg_temp', pg_catalog.current_schema()), false);
END $$;
CREATE OR REPLACE FUNCTION zemt_log_insert() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    added bigint;
    last bigint;
BEGIN
    EXECUTE format('INSERT INTO zemt_change_log (tbl, row_key) SELECT %L, %I FROM zemt_new_rows',
                   lower(TG_TABLE_NAME), TG_ARGV[0]);
    GET DIAGNOSTICS added = ROW_COUNT;
    -- No row drew a number: a session's first insert of no rows has none.
    IF added = 0 THEN
        RETURN NULL;
    END IF;
    last := currval(pg_get_serial_sequence('zemt_change_log', 'seq'));
    IF last / 1000 <> (last - added) / 1000 THEN
        DELETE FROM zemt_change_log WHERE seq <= last - 10000;
    END IF;
    RETURN NULL;
EXCEPTION WHEN undefined_table THEN
    RETURN NULL;
END;
$$;
