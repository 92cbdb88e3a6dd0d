// A bulk insert of 10,000 payments on a PostgreSQL catalog as the schema makes
// it, against the same catalog without the audit trail's triggers: the cost
// of the trail per written row. Both catalogs take turns, each insert rolled
// back so that every turn starts from the same table.
#include "bench/BenchMain.h"
#include "bench/PaymentBulkInsert.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

namespace {

/// The trail's four triggers on the payment table, for the catalog without it.
std::vector<std::string> auditTriggerDrops() {
    std::vector<std::string> drops;
    for (const char* trigger :
         {"zemt_audit_insert", "zemt_audit_delete", "zemt_audit_truncate", "zemt_audit_update"})
        drops.push_back(std::string("drop trigger ") + trigger + " on Platej");
    return drops;
}

void auditedBulkInsert(benchmark::State& state) {
    if (benchPgConninfo().empty()) {
        state.SkipWithError("no PostgreSQL server (ZEMT_BENCH_PG)");
        return;
    }
    PGconn* audited = bulkInsertCatalog("zemt_bulk_audited", {});
    PGconn* unaudited = bulkInsertCatalog("zemt_bulk_unaudited", auditTriggerDrops());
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
