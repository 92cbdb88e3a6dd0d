// A bulk insert of 10,000 payments on a PostgreSQL catalog as the schema makes
// it, against the same catalog without the audit trail's triggers: the cost
// of the trail per written row. Both catalogs take turns, each insert rolled
// back so that every turn starts from the same table.
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string conninfoValue(const std::string& key) {
    const std::string info = benchPgConninfo();
    const auto at = info.find(key + "=");
    if (at == std::string::npos)
        return {};
    const auto from = at + key.size() + 1;
    return info.substr(from, info.find(' ', from) - from);
}

void exec(PGconn* conn, const std::string& sql) {
    PGresult* res = PQexec(conn, sql.c_str());
    const auto status = PQresultStatus(res);
    const std::string error = PQresultErrorMessage(res);
    PQclear(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(error);
}

PGconn* connectQuietly(const std::string& conninfo) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return conn;
}

/// A connection to a fresh catalog of the given name; without the trail's
/// triggers when asked.
PGconn* freshCatalog(const std::string& name, bool audited) {
    PGconn* admin = connectQuietly(benchPgConninfo());
    exec(admin, "drop database if exists " + name);
    exec(admin, "create database " + name + " template template0 encoding 'UTF8'");
    PQfinish(admin);
    PGconn* conn = connectQuietly("host=" + conninfoValue("host") +
                                  " port=" + conninfoValue("port") + " dbname=" + name);
    exec(conn, readFile(ZEMT_SCHEMA_DIR "/postgres/schema.sql"));
    exec(conn, "insert into student select 20000 + i, 'Фамилия' || i, 'Имя', 'ФМФ', 1"
               " from generate_series(1, 1000) i");
    if (!audited)
        for (const char* trigger :
             {"zemt_audit_insert", "zemt_audit_delete", "zemt_audit_truncate", "zemt_audit_update"})
            exec(conn, std::string("drop trigger ") + trigger + " on Platej");
    exec(conn, "vacuum analyze");
    return conn;
}

const char* const kBulkInsert =
    "insert into Platej (Id_zach, Kashier_fname, Month_oplat, Summ)"
    " select 20001 + i % 1000, 'касса', 'март', 850 from generate_series(1, 10000) i";

double millisecondsOfBulkInsert(PGconn* conn) {
    exec(conn, "begin");
    const auto start = std::chrono::steady_clock::now();
    exec(conn, kBulkInsert);
    const auto end = std::chrono::steady_clock::now();
    exec(conn, "rollback");
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void auditedBulkInsert(benchmark::State& state) {
    if (benchPgConninfo().empty()) {
        state.SkipWithError("no PostgreSQL server (ZEMT_BENCH_PG)");
        return;
    }
    PGconn* audited = freshCatalog("zemt_bulk_audited", true);
    PGconn* unaudited = freshCatalog("zemt_bulk_unaudited", false);
    double with = 0, without = 0;
    for (auto _ : state) {
        with += millisecondsOfBulkInsert(audited);
        without += millisecondsOfBulkInsert(unaudited);
    }
    PQfinish(audited);
    PQfinish(unaudited);
    reportValue("audit_insert_overhead", with / without);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("audit/postgres_bulk_insert", auditedBulkInsert)
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
