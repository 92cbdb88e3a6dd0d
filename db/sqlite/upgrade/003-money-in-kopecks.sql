-- Money has two decimals, as on a server's numeric(10, 2): a sum is rounded
-- half away from zero to whole kopecks, and one that would reach 100,000,000
-- once rounded is refused in the server's words. A text that is no number is
-- left for the column itself to refuse. The rounding is a second write of the
-- row, so a sum typed with more decimals sends readers of the change log
-- back to a full read of the payments.
CREATE TRIGGER platej_summ_range_insert BEFORE INSERT ON Platej
WHEN typeof(NEW.Summ) IN ('integer', 'real') AND abs(round(NEW.Summ, 2)) >= 100000000
BEGIN
    SELECT RAISE(ABORT, 'numeric field overflow');
END;

CREATE TRIGGER platej_summ_range_update BEFORE UPDATE OF Summ ON Platej
WHEN typeof(NEW.Summ) IN ('integer', 'real') AND abs(round(NEW.Summ, 2)) >= 100000000
BEGIN
    SELECT RAISE(ABORT, 'numeric field overflow');
END;

CREATE TRIGGER platej_summ_kopecks_insert AFTER INSERT ON Platej
WHEN NEW.Summ <> round(NEW.Summ, 2)
BEGIN
    UPDATE Platej SET Summ = round(NEW.Summ, 2) WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER platej_summ_kopecks_update AFTER UPDATE OF Summ ON Platej
WHEN NEW.Summ <> round(NEW.Summ, 2)
BEGIN
    UPDATE Platej SET Summ = round(NEW.Summ, 2) WHERE rowid = NEW.rowid;
END;
