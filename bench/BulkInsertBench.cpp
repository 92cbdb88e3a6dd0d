// A bulk insert of 10,000 payments on a PostgreSQL catalog as the schema makes
// it, against the same catalog without the row triggers that log replicated
// changes: those fire only in replica sessions, so an ordinary session should
// pay nothing for them. Both catalogs take turns, each insert rolled back so
// that every turn starts from the same table.
#include "bench/BenchMain.h"
#include "data/connection/ChangeLogContract.h"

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

/// A connection to a fresh catalog of the given name; without the replica
/// triggers when asked.
PGconn* freshCatalog(const std::string& name, bool replicaTriggers) {
    PGconn* admin = PQconnectdb(benchPgConninfo().c_str());
    PQsetNoticeProcessor(
        admin, [](void*, const char*) {}, nullptr);
    exec(admin, "drop database if exists " + name);
    exec(admin, "create database " + name + " template template0 encoding 'UTF8'");
    PQfinish(admin);
    PGconn* conn = PQconnectdb(
        ("host=" + conninfoValue("host") + " port=" + conninfoValue("port") + " dbname=" + name)
            .c_str());
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    exec(conn, readFile(ZEMT_SCHEMA_DIR "/postgres/schema.sql"));
    exec(conn, "insert into student select 20000 + i, 'Фамилия' || i, 'Имя', 'ФМФ', 1"
               " from generate_series(1, 1000) i");
    if (!replicaTriggers)
        for (std::string_view table : zemt::data::changelog::kLoggedTables)
            exec(conn, "drop trigger " + std::string(zemt::data::changelog::kPgReplicatedTrigger) +
                           " on " + std::string(table));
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

void postgresBulkInsert(benchmark::State& state) {
    if (benchPgConninfo().empty()) {
        state.SkipWithError("no PostgreSQL server (ZEMT_BENCH_PG)");
        return;
    }
    PGconn* withTriggers = freshCatalog("zemt_bulk_replica_triggers", true);
    PGconn* without = freshCatalog("zemt_bulk_no_replica_triggers", false);
    double with = 0, none = 0;
    for (auto _ : state) {
        with += millisecondsOfBulkInsert(withTriggers);
        none += millisecondsOfBulkInsert(without);
    }
    PQfinish(withTriggers);
    PQfinish(without);
    const double n = static_cast<double>(state.iterations());
    reportValue("payment_bulk_insert_postgres_ms", none / n);
    reportValue("payment_bulk_insert_replica_triggers_vs_none", with / none);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("payment/postgres_bulk_insert", postgresBulkInsert)
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
