-- A writer whose search_path leaves out the catalog's schema is logged all
-- the same: the insert trigger's function, too, carries the catalog's own.
ALTER FUNCTION zemt_log_insert() SET search_path FROM CURRENT;
