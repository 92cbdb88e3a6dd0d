/*
 * Builds PostgreSQL catalogs for the trigger benches and times one rolled-back bulk insert of
 * 10,000 payments on them. bulkInsertCatalog must run first, and it leaves its connection with no
 * open transaction.
 */
#include "bench/PaymentBulkInsert.h"
#include "bench/BenchPg.h"

#include <chrono>

PGconn* bulkInsertCatalog(const std::string& name, const std::vector<std::string>& dropped) {
    PGconn* conn = pgFreshDatabase(name);
    pgExec(conn, benchFileText(ZEMT_SCHEMA_DIR "/postgres/schema.sql"));
    // Record books 20001 to 21000, exactly the ids that 20001 + i % 1000 yields in the bulk
    // insert.
    pgExec(conn, "insert into student select 20000 + i, 'Фамилия' || i, 'Имя', 'ФМФ', 1"
                 " from generate_series(1, 1000) i");
    for (const std::string& statement : dropped)
        pgExec(conn, statement);
    pgExec(conn, "vacuum analyze");
    return conn;
}

double millisecondsOfBulkInsert(PGconn* conn) {
    static const char* const kBulkInsert =
        "insert into Platej (Id_zach, Kashier_fname, Month_oplat, Summ)"
        " select 20001 + i % 1000, 'касса', 'март', 850 from generate_series(1, 10000) i";
    pgExec(conn, "begin");
    const auto start = std::chrono::steady_clock::now();
    pgExec(conn, kBulkInsert);
    const auto end = std::chrono::steady_clock::now();
    // Only the insert is timed; the rollback undoes it, so every call meets the same table.
    pgExec(conn, "rollback");
    return std::chrono::duration<double, std::milli>(end - start).count();
}
