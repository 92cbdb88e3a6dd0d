// The change log as the shipped schemas make it, checked against the names
// and sizes the readers rely on (data/connection/ChangeLogContract.h): a
// trigger renamed on one side only would turn every reopen into a full read
// without a word.
#include "data/connection/ChangeLogContract.h"
#include "tests/support/BothDatabases.h"

#include <map>
#include <optional>

using namespace testsupport;
namespace log = zemt::data::changelog;

namespace {

// Wraps the text in single quotes without doubling any quote inside it, so it only suits text that
// contains no single quote.
std::string sqlLiteral(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Runs each test once per database, and SetUp gives each run its own catalog.
class ChangeLogContractTest : public testing::TestWithParam<Db> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp before the catalog is built, so a skipped test never
        // reaches a body that uses the empty optional.
        if (!available(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster";
        // The optional is filled here so the database can come from the test parameter, and a test
        // can replace the catalog with emplace, as the size test does.
        catalog.emplace(GetParam(), CatalogSetup{Rows::Few});
    }
    bool pg() const { return GetParam() == Db::PostgreSQL; }

    /// How a trigger is enabled on PostgreSQL ("A" always, "R" replica
    /// sessions only, "O" ordinary sessions, "D" never); "" when absent.
    std::string pgTrigger(std::string_view table, std::string_view name) {
        // to_regclass gives null rather than an error for an unknown table, so a missing table
        // just matches no trigger row.
        return catalog->scalar("select tgenabled from pg_trigger where tgrelid = to_regclass(" +
                               sqlLiteral(table) + ") and tgname = " + sqlLiteral(name));
    }
    /// The newest log entry as "table:key", "-" standing for no key.
    std::string newestEntry() {
        // coalesce turns a null row_key into "-", so a keyless entry reads "student:-" and a keyed
        // one "student:99001"; ordering by seq descending with limit 1 picks the highest sequence
        // number.
        return catalog->scalar("select tbl || ':' || coalesce(cast(row_key as text), '-') from " +
                               std::string(log::kLogTable) + " order by seq desc limit 1");
    }

    // Holds nothing until SetUp; emplace destroys any earlier catalog before building the new one.
    std::optional<TestCatalog> catalog;
};

TEST_P(ChangeLogContractTest, TheSchemaHasEveryTriggerTheReadersLookForEnabledAsTheyExpect) {
    // PostgreSQL returns a boolean as "t" and SQLite returns a comparison as "1", which is why
    // each expected text is chosen by pg().
    EXPECT_EQ(
        catalog->scalar(pg() ? "select to_regclass(" + sqlLiteral(log::kLogTable) + ") is not null"
                             : "select count(*) = 1 from sqlite_schema where type = "
                               "'table' and name = " +
                                   sqlLiteral(log::kLogTable)),
        pg() ? "t" : "1");
    for (std::string_view table : log::kLoggedTables) {
        SCOPED_TRACE(std::string(table));
        // On SQLite, each event needs its own trigger under the name sqliteTrigger gives, attached
        // to that table; lower() lets a table created as Room match the logged name room.
        if (!pg()) {
            for (std::string_view event : log::kSqliteEvents)
                EXPECT_EQ(catalog->scalar("select lower(tbl_name) from sqlite_schema where type = "
                                          "'trigger' and name = " +
                                          sqlLiteral(log::sqliteTrigger(table, event))),
                          table)
                    << log::sqliteTrigger(table, event);
            // Skips the PostgreSQL trigger checks below for SQLite.
            continue;
        }
        // The insert and change triggers must fire in every session, which tgenabled reports as
        // "A".
        EXPECT_EQ(pgTrigger(table, log::kPgInsertTrigger), "A");
        EXPECT_EQ(pgTrigger(table, log::kPgChangeTrigger), "A");
        const std::string replicated = pgTrigger(table, log::kPgReplicatedTrigger);
        // The replicated trigger may be on always or only in replica sessions; anything else fails
        // and prints the letter found.
        EXPECT_TRUE(replicated == "A" || replicated == "R") << "'" << replicated << "'";
    }
    if (pg()) {
        // On PostgreSQL the log table carries its own trimming and rewriting triggers, and the
        // trimmed table must hold exactly one row.
        EXPECT_EQ(pgTrigger(log::kLogTable, log::kPgTrimmedTrigger), "A");
        EXPECT_EQ(pgTrigger(log::kLogTable, log::kPgRewrittenTrigger), "A");
        EXPECT_EQ(catalog->scalar("select count(*) from " + std::string(log::kPgTrimmedTable)),
                  "1");
    }
}

TEST_P(ChangeLogContractTest, EveryWriteToALoggedTableIsLoggedAsTheReadersExpect) {
    struct Writes {
        const char* insert; // one row, whose key the entry must name
        const char* key;    // that key
        const char* update;
        const char* remove;
    };
    const std::map<std::string_view, Writes> writes = {
        {"student",
         {"insert into student (Id_zach, Fname) values (99001, 'Журналова')", "99001",
          "update student set Kurs = 2 where Id_zach = 99001",
          "delete from student where Id_zach = 99001"}},
        {"room",
         {"insert into Room (id_room, Kol_mest) values (9901, 2)", "9901",
          "update Room set Kol_mest = 3 where id_room = 9901",
          "delete from Room where id_room = 9901"}},
        {"vselenie",
         {"insert into Vselenie (Id_vselenie, Id_zach, Id_room) values (9902, 22386, 101)", "9902",
          "update Vselenie set Date_vselenie = '2026-09-01' where Id_vselenie = 9902",
          "delete from Vselenie where Id_vselenie = 9902"}},
        {"platej",
         {"insert into Platej (Id_platej, Id_zach, Summ) values (9903, 20571, 1)", "9903",
          "update Platej set Summ = 2 where Id_platej = 9903",
          "delete from Platej where Id_platej = 9903"}},
    };
    // Looping over the contract's list rather than the map means a logged table with no writes
    // listed fails the ASSERT instead of going untested.
    for (std::string_view table : log::kLoggedTables) {
        SCOPED_TRACE(std::string(table));
        const auto found = writes.find(table);
        ASSERT_NE(found, writes.end()) << "no writes for a logged table";
        const Writes& w = found->second;
        const std::string name(table);
        catalog->exec(w.insert);
        // Only the insert's entry names a key; the update and delete entries below are expected to
        // carry none, so they read "-".
        EXPECT_EQ(newestEntry(), name + ":" + w.key);
        catalog->exec(w.update);
        EXPECT_EQ(newestEntry(), name + ":-");
        catalog->exec(w.remove);
        EXPECT_EQ(newestEntry(), name + ":-");
    }
}

TEST_P(ChangeLogContractTest, TheLogKeepsItsSizeAndTrimsTheRest) {
    // Made with a smaller size, which only works where the schema trims at
    // the contract's size: the shipped number itself is what is replaced.
    const long long size = 100, step = size * log::kTrimStep / log::kLogSize;
    // Replaces the catalog from SetUp with an empty one made for a log of 100 entries.
    catalog.emplace(GetParam(), CatalogSetup{Rows::None, size});
    // 300 inserts plus 3 updates make 303 entries, three times what the log keeps, so trimming
    // must have run.
    const std::string rows = std::to_string(3 * size);
    catalog->exec(pg() ? "insert into student (Id_zach) select i from generate_series(1, " + rows +
                             ") i"
                       : "with recursive s(i) as (select 1 union all select i + 1 from s where "
                         "i < " +
                             rows + ") insert into student (Id_zach) select i from s");
    for (int i = 0; i < 3; ++i)
        catalog->exec("update student set Kurs = 1 where Id_zach = 1");
    const std::string logTable(log::kLogTable);
    const long long kept = std::stoll(catalog->scalar("select count(*) from " + logTable));
    EXPECT_GE(kept, size);
    // PostgreSQL may hold up to one step above the size between trims, so the count lies between
    // 100 and 100 + step; SQLite must hold exactly 100.
    EXPECT_LE(kept, pg() ? size + step : size);
    // What it keeps is the newest, without a gap.
    EXPECT_EQ(catalog->scalar("select max(seq) - min(seq) + 1 = count(*) from " + logTable),
              pg() ? "t" : "1");
}

// Instantiates every test above for each of the two databases.
INSTANTIATE_ON_BOTH_DATABASES(Databases, ChangeLogContractTest);

} // namespace
