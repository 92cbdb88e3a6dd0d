// The ZEMT catalog as the database itself enforces it, on both databases,
// through the databases' own client libraries.
#include "tests/support/BothDatabases.h"

#include <optional>
#include <stdexcept>

using namespace testsupport;

namespace {

class CatalogTest : public testing::TestWithParam<Db> {
protected:
    // The fixture's TestCatalog is built only after the availability check, so a skipped run never
    // opens a connection.
    void SetUp() override {
        if (!available(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster";
        // A fresh catalog for each test, because gtest builds a new fixture per test; inserts made
        // by one test are not seen by the next.
        db.emplace(GetParam());
    }
    /// The date the database itself calls today, as its column defaults do.
    std::string databaseToday() {
        // Each database is asked in its own dialect, SQLite for the local date and PostgreSQL for
        // current_date, so the comparison uses the same clock as the column defaults.
        return db->scalar(GetParam() == Db::SQLite ? "select date('now', 'localtime')"
                                                   : "select current_date");
    }
    /// Runs `insert` and expects `stored` to read the database's date of that
    /// moment: either side of the insert, so that a run across midnight passes.
    void expectDatedToday(const std::string& insert, const std::string& stored) {
        // Reading today before and after the insert brackets the moment: an insert at 23:59:59 may
        // read day D before and day D+1 after, and a stored date of either passes.
        const std::string before = databaseToday();
        db->exec(insert);
        const std::string after = databaseToday();
        const std::string date = db->scalar(stored);
        EXPECT_TRUE(date == before || date == after)
            << stored << " gave " << date << ", today was " << before << " .. " << after;
    }
    // Any refusal the client library reports as std::runtime_error counts; the SQL is printed to
    // show which statement was let through.
    void expectRefused(const std::string& sql) {
        EXPECT_THROW(db->exec(sql), std::runtime_error) << sql;
    }
    std::optional<TestCatalog> db;
};

} // namespace

TEST_P(CatalogTest, FreePlacesViewListsExactlyTheRoomsWithRoomLeft) {
    // The view must list exactly the rooms whose Kol_mest exceeds their count of Vselenie rows, so
    // both sides count the same set.
    EXPECT_EQ(db->scalar("select count(*) from svobodn"),
              db->scalar("select count(*) from Room r where r.Kol_mest > "
                         "(select count(*) from Vselenie v where v.Id_room = r.id_room)"));
    // A row with zero or fewer free places would mean the view lists a full room.
    EXPECT_EQ(db->scalar("select count(*) from svobodn where \"Свободно мест\" <= 0"), "0");
    // A room with nobody in it offers all its places.
    EXPECT_EQ(db->scalar("select count(*) from svobodn s join Room r on r.id_room = s.\"Комната\" "
                         "where not exists (select * from Vselenie v where v.Id_room = r.id_room) "
                         "and (s.\"Свободно мест\" <> r.Kol_mest or s.\"Корпус\" <> r.Korpus)"),
              "0");
}

// The later tests pick a full room and an empty one with min(...), so the demo data must hold at
// least one room of each kind.
TEST_P(CatalogTest, DemoDataHasFullPartlyFreeAndEmptyRooms) {
    const std::string occupied = "(select count(*) from Vselenie v where v.Id_room = r.id_room)";
    EXPECT_NE(db->scalar("select count(*) from Room r where " + occupied + " = r.Kol_mest"), "0");
    EXPECT_NE(db->scalar("select count(*) from Room r where " + occupied +
                         " between 1 and r.Kol_mest - 1"),
              "0");
    EXPECT_NE(db->scalar("select count(*) from Room r where " + occupied + " = 0"), "0");
    // Student 20571 is the one the payment inserts below refer to.
    EXPECT_EQ(db->scalar("select Fname from student where Id_zach = 20571"), "Петров");
}

TEST_P(CatalogTest, NamesResolveWhateverTheirCase) {
    // The same table and column written in different case must name one object on both databases.
    EXPECT_EQ(db->scalar("select count(*) from PLATEJ"), db->scalar("select count(*) from platej"));
    EXPECT_EQ(db->scalar("select max(ID_room) from room"),
              db->scalar("select max(id_room) from Room"));
}

TEST_P(CatalogTest, DatabaseSuppliesTodayForDatesLeftOut) {
    expectDatedToday("insert into platej(Id_zach, Kashier_fname, Month_oplat, Summ) "
                     "values ('20571','desk 2','март','500')",
                     "select Date_platej from Platej where Kashier_fname = 'desk 2'");
    // An empty room is chosen so the check-in is not refused for lack of a place.
    const std::string emptyRoom =
        db->scalar("select min(id_room) from Room r where not exists "
                   "(select * from Vselenie v where v.Id_room = r.id_room)");
    expectDatedToday("insert into vselenie(id_zach, Id_room) values (20572, " + emptyRoom + ")",
                     "select Date_vselenie from Vselenie where Id_zach = 20572 and Id_room = " +
                         emptyRoom);
}

TEST_P(CatalogTest, RefusesWhatWouldBreakTheRecords) {
    // A room whose Kol_mest equals its occupant count has no place left, so the check-in below
    // must be refused.
    const std::string fullRoom =
        db->scalar("select min(id_room) from Room r where r.Kol_mest = "
                   "(select count(*) from Vselenie v where v.Id_room = r.id_room)");
    const std::string withPayments = db->scalar("select min(Id_zach) from Platej");
    // No place left in the room.
    expectRefused("insert into vselenie(id_zach, Id_room) values (20572, " + fullRoom + ")");
    // Check-ins and payments still refer to the student: nothing is cascaded away.
    expectRefused("delete from student where Id_zach = " + withPayments);
    // The refused delete must leave the student in place.
    EXPECT_EQ(db->scalar("select count(*) from student where Id_zach = " + withPayments), "1");
    // Text the column cannot take.
    expectRefused("insert into platej(Id_zach, Kashier_fname, Month_oplat, Summ) values "
                  "('abc','x','март','1')");
    expectRefused("insert into platej(Id_zach, Kashier_fname, Month_oplat, Summ) values "
                  "('20571','x','март','abc')");
    // Unknown student or room.
    expectRefused("insert into platej(Id_zach, Kashier_fname, Month_oplat, Summ) values "
                  "('1','x','март','1')");
    // Room 999999 is taken as one the catalog does not hold.
    expectRefused("insert into vselenie(id_zach, Id_room) values (20572, 999999)");
    // Numbers written as text convert.
    db->exec("insert into platej(Id_zach, Kashier_fname, Month_oplat, Summ) values "
             "('20571','x','март','500')");
}

TEST_P(CatalogTest, CyrillicAndQuotesAreStoredUnchanged) {
    db->exec("insert into student(Id_zach, Fname, Lname, Fakultet, Kurs) "
             "values (99001, 'Ёлкина-O''Hara', 'Алёна', 'Физико-математический', 1)");
    // The doubled quote in the SQL literal stores a single quote, so the read-back text has one.
    EXPECT_EQ(db->scalar("select Fname from student where Id_zach = 99001"), "Ёлкина-O'Hara");
}

INSTANTIATE_ON_BOTH_DATABASES(Databases, CatalogTest);
