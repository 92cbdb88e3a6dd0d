#pragma once
// What the catalogs' change log promises its readers, and the names both
// sides use. The schemas (db/sqlite/schema.sql, db/postgres/schema.sql and
// their upgrade steps) write the same names and numbers in SQL; a test makes
// both catalogs from the shipped schemas and checks them against these.
//
// The contract: every write to a logged table adds log entries in the same
// transaction. An insert adds one entry per new row naming its key; an
// update, delete or truncate adds one entry without a key. The log keeps at
// least its last kLogSize entries and trims older ones; trimming is always
// detectable (a gap in SQLite's numbering, zemt_change_trimmed on
// PostgreSQL). A reader trusts the log only while every trigger named here
// is in place and enabled as below; a trigger renamed, dropped or disabled,
// or anything else it cannot vouch for, sends it back to a full read.
#include <array>
#include <string>
#include <string_view>

namespace zemt::data::changelog {

/// The log itself, on both databases.
inline constexpr std::string_view kLogTable = "zemt_change_log";

/// The tables whose writes are logged, as the log names them (lower case).
inline constexpr std::array<std::string_view, 4> kLoggedTables = {"student", "room", "vselenie",
                                                                  "platej"};

/// Entries the log keeps at least. SQLite trims at every write to exactly
/// this many; PostgreSQL trims once every kTrimStep entries, so it holds up
/// to kLogSize + kTrimStep.
inline constexpr long long kLogSize = 10000;
inline constexpr long long kTrimStep = 1000;

/// The prefix every log trigger name starts with.
inline constexpr std::string_view kTriggerPrefix = "zemt_log_";

// SQLite: three row triggers per table, named zemt_log_<table>_<event>.
inline constexpr std::array<std::string_view, 3> kSqliteEvents = {"insert", "update", "delete"};

/// The name of a logged table's SQLite trigger for one event.
inline std::string sqliteTrigger(std::string_view table, std::string_view event) {
    std::string name(kTriggerPrefix);
    name.append(table).append("_").append(event);
    return name;
}

// PostgreSQL: on each logged table, statement triggers for inserts and for
// every other change, enabled ALWAYS, and a row trigger for changes applied
// by logical replication, enabled at least for REPLICA sessions; on the log,
// the triggers that record trimming and rewriting, enabled ALWAYS.
inline constexpr std::string_view kPgInsertTrigger = "zemt_log_insert";
inline constexpr std::string_view kPgChangeTrigger = "zemt_log_change";
inline constexpr std::string_view kPgReplicatedTrigger = "zemt_log_replicated";
inline constexpr std::string_view kPgTrimmedTrigger = "zemt_log_trimmed";
inline constexpr std::string_view kPgRewrittenTrigger = "zemt_log_rewritten";
/// The one-row table that records the newest transaction whose entries left the log.
inline constexpr std::string_view kPgTrimmedTable = "zemt_change_trimmed";
/// How many of the triggers above a trusted PostgreSQL table has: three on
/// the table, two on the log.
inline constexpr int kPgTriggerCount = 5;

} // namespace zemt::data::changelog
