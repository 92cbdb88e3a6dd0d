// A bulk insert of 10,000 payments on a PostgreSQL catalog as the schema makes
// it, against the same catalog without the row triggers that log replicated
// changes: those fire only in replica sessions, so an ordinary session should
// pay nothing for them. Both catalogs take turns, each insert rolled back so
// that every turn starts from the same table.
#include "bench/BenchMain.h"
#include "bench/PaymentBulkInsert.h"
#include "data/connection/ChangeLogContract.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

/// The replica triggers on each logged table, for the catalog without them.
std::vector<std::string> replicaTriggerDrops() {
    std::vector<std::string> drops;
    for (std::string_view table : zemt::data::changelog::kLoggedTables)
        drops.push_back("drop trigger " + std::string(zemt::data::changelog::kPgReplicatedTrigger) +
                        " on " + std::string(table));
    return drops;
}

void postgresBulkInsert(benchmark::State& state) {
    if (benchPgConninfo().empty()) {
        state.SkipWithError("no PostgreSQL server (ZEMT_BENCH_PG)");
        return;
    }
    PGconn* withTriggers = bulkInsertCatalog("zemt_bulk_replica_triggers", {});
    PGconn* without = bulkInsertCatalog("zemt_bulk_no_replica_triggers", replicaTriggerDrops());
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
