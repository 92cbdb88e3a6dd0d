// What the windows rely on in the data module, over a real catalog: the SQL
// lines they write into, the order of the check-in's parameters, and the
// rows each detail table follows.
#include "DbFixture.h"
#include "data/module/Unit3.h"

#include <algorithm>

namespace {

// The data module is built for each test only after DbTest's setup succeeds, and is pointed at the
// test database. Skipped tests leave module null.
class ModuleContractTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        module = std::make_unique<TDataModule3>();
        module->ADOConnection1->setConnectionString(connectionString);
    }
    void TearDown() override { module.reset(); }

    // Parses a scalar query's text result as an int.
    int count(const std::string& sql) { return std::stoi(scalar(sql)); }

    std::unique_ptr<TDataModule3> module;
};

// Line index 2, the third SQL line, holds the where clause. An empty line must give the whole
// table.
TEST_P(ModuleContractTest, TheSearchAndSortLinesAreTheThirdLineOfTheirQueries) {
    struct Case {
        const char* line; // as the main window writes it
        const char* where;
    };
    const Case searches[] = {
        {"where Id_zach='20571'", "where Id_zach = 20571"},
        {"where Fname='Петров'", "where Fname = 'Петров'"},
        {"", ""},
    };
    TADOQuery& students = *module->ADOQuery1;
    for (const Case& c : searches) {
        SCOPED_TRACE(c.line);
        students.Close();
        students.SQL().setLine(2, c.line);
        students.Open();
        EXPECT_EQ(students.RecordCount(),
                  count(std::string("select count(*) from student ") + c.where));
    }
    EXPECT_GT(students.RecordCount(), 1);

    TADOQuery& rooms = *module->ADOQuery6;
    for (const char* direction : {"DESC", "ASC"}) {
        SCOPED_TRACE(direction);
        rooms.Close();
        // For DESC the first row must hold the largest Kol_mest, and for ASC the smallest.
        rooms.SQL().setLine(2, std::string("ORDER BY Kol_mest ") + direction);
        rooms.Open();
        EXPECT_EQ(rooms.RecordCount(), count("select count(*) from Room"));
        EXPECT_EQ(rooms.FieldByName("Kol_mest")->AsString(),
                  scalar(std::string("select ") + (direction[0] == 'D' ? "max" : "min") +
                         "(Kol_mest) from Room"));
    }
}

TEST_P(ModuleContractTest, ThePaymentLineIsTheSecondAndTheCheckInTakesTheStudentFirst) {
    TADOQuery& payment = *module->ADOQuery3;
    // Line index 1 takes the VALUES clause, and ExecSQL reports the number of affected rows, here
    // 1.
    payment.SQL().setLine(1, "VALUES ('20571','касса','май','500')");
    EXPECT_EQ(payment.ExecSQL(), 1);
    EXPECT_EQ(count("select count(*) from Platej where Id_zach = 20571 and Kashier_fname = "
                    "'касса' and Month_oplat = 'май' and Summ = 500"),
              1);

    // As the check-in window fills it: the student added first, the room second.
    exec("insert into student (Id_zach, Fname) values (99001, 'Новиков')");
    // Picks the lowest value of the first column of svobodn, so the check-in uses an existing
    // room.
    const int room = count("select min(\"Комната\") from svobodn");
    TADOQuery& checkIn = *module->ADOQuery4;
    // Parameters are rebuilt with D1 before D2, the student first, in the order the check-in
    // window fills them.
    checkIn.Parameters().Clear();
    checkIn.Parameters().AddParameter()->setName("D1");
    checkIn.Parameters().AddParameter()->setName("D2");
    checkIn.Parameters().FindParam("D1")->setValue(Variant(99001));
    checkIn.Parameters().FindParam("D2")->setValue(Variant(room));
    EXPECT_EQ(checkIn.ExecSQL(), 1);
    EXPECT_EQ(count("select count(*) from Vselenie where Id_zach = 99001 and Id_room = " +
                    std::to_string(room)),
              1);
}

TEST_P(ModuleContractTest, EachDetailTableShowsTheRowsOfItsMastersCurrentRow) {
    struct Case {
        TADOQuery* master;
        TADOTable* detail;
        const char* key;
        const char* table;
    };
    const Case cases[] = {
        {module->ADOQuery1, module->ADOTable3, "Id_zach", "Platej"},
        {module->ADOQuery1, module->ADOTable2, "Id_zach", "Vselenie"},
        {module->ADOQuery6, module->ADOTable1, "Id_room", "Room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        c.master->Open();
        c.detail->Open();
        int shown = 0;
        // For up to the first 10 master rows, each detail must hold exactly the database rows that
        // share the master's key.
        for (int recNo = 1; recNo <= std::min(c.master->RecordCount(), 10); ++recNo) {
            c.master->setRecNo(recNo);
            const std::string key = c.master->FieldByName(c.key)->AsString();
            EXPECT_EQ(c.detail->RecordCount(), count(std::string("select count(*) from ") +
                                                     c.table + " where " + c.key + " = " + key))
                << c.key << " " << key;
            shown += c.detail->RecordCount();
        }
        // Guards against every checked master row having an empty detail, which would make the
        // per-row checks pass trivially.
        EXPECT_GT(shown, 0);
    }
}

INSTANTIATE_DB_TEST(ModuleContractTest);

} // namespace
