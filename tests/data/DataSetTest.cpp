// Opening, moving, reading and refreshing data sets on both databases.
#include "DbFixture.h"
#include "tests/support/Commands.h"

namespace {

class DataSetTest : public DbTest {};

// Open reads every matching row at once, so RecordCount is exact (three here), and the cursor sits
// on row 1 with Bof set but Eof not yet set.
TEST_P(DataSetTest, OpenHoldsEveryRowAndStartsAtTheFirstWithBof) {
    auto q = query("select Id_zach, Fname from student where Id_zach in (20571, 20572, 22386) "
                   "order by Id_zach");
    EXPECT_EQ(q->State(), TDataSetState::dsInactive);
    q->Open();
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("ID_ZACH")->AsInteger(), 20571); // names match without regard to case
    auto rooms = query("select * from svobodn");
    rooms->Open();
    ASSERT_NE(rooms->FindField("Комната"), nullptr);
    // The lookup ignores case for Cyrillic column names as it does for Latin ones, and FieldByName
    // must return the very TField pointer that FindField returns.
    EXPECT_EQ(rooms->FieldByName("КОМНАТА"), rooms->FindField("Комната"));
    EXPECT_EQ(rooms->FieldByName("свободно МЕСТ"), rooms->FindField("Свободно мест"));
    EXPECT_EQ(q->FieldByName("fname")->DisplayText(), "Петров");
    EXPECT_EQ(q->rowDisplayText(1, 1), "O'Neil"); // any held row, without moving
    EXPECT_EQ(q->RecNo(), 1);
    // The open left the shared connection of the fixture connected.
    EXPECT_TRUE(connection->Connected());
}

// Each move is checked in turn against a two-row result, so every step starts where the previous
// one ended.
TEST_P(DataSetTest, BofAndEofFollowEveryMove) {
    auto q = query("select Id_zach from student where Id_zach in (20571, 20572) order by Id_zach");
    q->Open();
    struct Step {
        const char* move;
        int recNo;
        bool bof, eof;
    };
    // Traced: from row 1, Next reaches row 2 with neither flag set; a second Next cannot move,
    // stays on row 2 and only then sets Eof; Prior clears Eof, and a second Prior sets Bof on row
    // 1.
    const Step steps[] = {
        {"Next", 2, false, false}, {"Next", 2, false, true}, {"Prior", 1, false, false},
        {"Prior", 1, true, false}, {"Last", 2, false, true}, {"First", 1, true, false},
    };
    for (const Step& s : steps) {
        const std::string m = s.move;
        if (m == "Next")
            q->Next();
        else if (m == "Prior")
            q->Prior();
        else if (m == "Last")
            q->Last();
        else
            q->First();
        EXPECT_EQ(q->RecNo(), s.recNo) << m;
        EXPECT_EQ(q->Bof(), s.bof) << m;
        EXPECT_EQ(q->Eof(), s.eof) << m;
    }
    // MoveBy returns the distance actually moved: from row 1 a request for 5 moves only 1, to the
    // last row, and sets Eof; then -5 moves back 1 and sets Bof.
    EXPECT_EQ(q->MoveBy(5), 1);
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->MoveBy(-5), -1);
    EXPECT_TRUE(q->Bof());
}

TEST_P(DataSetTest, OneRowAndNoRowFlags) {
    auto one = query("select * from student where Id_zach = 20571");
    one->Open();
    EXPECT_TRUE(one->Bof());
    EXPECT_FALSE(one->Eof()); // only a move reveals the end
    one->Next();
    EXPECT_FALSE(one->Bof());
    EXPECT_TRUE(one->Eof());
    // The failed Next leaves RecNo on the only row.
    EXPECT_EQ(one->RecNo(), 1);

    auto none = query("select * from student where Id_zach = -1");
    none->Open();
    EXPECT_TRUE(none->IsEmpty());
    EXPECT_TRUE(none->Bof());
    EXPECT_TRUE(none->Eof());
    // An empty result has RecNo 0 and both flags set, yet its fields still exist, so FieldByName
    // succeeds and shows empty text.
    EXPECT_EQ(none->RecNo(), 0);
    EXPECT_EQ(none->FieldByName("Fname")->DisplayText(), "");
}

TEST_P(DataSetTest, OperationsOnAClosedDataSetFailWithItsName) {
    auto q = query("select * from student", "ADOQuery1");
    const std::string closed = "ADOQuery1: Cannot perform this operation on a closed dataset";
    // messageOf returns the what() text of a thrown EDatabaseError, or an empty string when
    // nothing is thrown, so a call that quietly succeeds fails the check.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"First", [&] { q->First(); }},    {"Next", [&] { q->Next(); }},
        {"Prior", [&] { q->Prior(); }},    {"Last", [&] { q->Last(); }},
        {"MoveBy", [&] { q->MoveBy(1); }}, {"Refresh", [&] { q->Refresh(); }},
        {"Insert", [&] { q->Insert(); }},  {"Append", [&] { q->Append(); }},
        {"Edit", [&] { q->Edit(); }},      {"Delete", [&] { q->Delete(); }},
    };
    for (const auto& [name, op] : ops)
        EXPECT_EQ(messageOf<EDatabaseError>(op), closed) << name;
    // A closed data set holds no fields, so the lookup reports the field as not found, prefixed by
    // the data set's name, rather than the closed-dataset message.
    EXPECT_EQ(messageOf([&] { q->FieldByName("Fname"); }), "ADOQuery1: Field 'Fname' not found");
    q->Close(); // closing a closed data set does nothing
    EXPECT_EQ(q->rowCount(), 0);
}

TEST_P(DataSetTest, OpenFailuresLeaveTheDataSetClosed) {
    auto bad = query("select * from no_such_table", "ADOQuery1");
    // The provider's message must name the missing table, and the next checks require it to end
    // without a period or a trailing blank.
    const std::string message = messageOf<EADOError>([&] { bad->Open(); });
    EXPECT_NE(message.find("no_such_table"), std::string::npos) << message;
    EXPECT_NE(message.back(), '.');
    EXPECT_NE(message.back(), ' ');
    EXPECT_FALSE(bad->Active());

    // Text made only of blanks counts as missing SQL.
    auto empty = query("", "ADOQuery3");
    empty->SQL().Add("  ");
    EXPECT_EQ(messageOf([&] { empty->Open(); }), "ADOQuery3: Missing SQL property");

    // A statement that returns no rows cannot be opened; ExecSQL is the call for it.
    auto write = query("update student set Kurs = Kurs where Id_zach = -1", "ADOQuery4");
    EXPECT_EQ(messageOf([&] { write->Open(); }),
              "ADOQuery4: CommandText does not return a result set");
    EXPECT_FALSE(write->Active());
}

TEST_P(DataSetTest, AnOpenThatFailsAfterReadingLeavesNoFieldsAndNoRows) {
    // The rows are read, then sorting or following the master names a column
    // the table lacks.
    auto master = query("select Id_zach from student", "ADOQuery1");
    master->Open();
    // The master is already open, so the table tries to follow it during its own open.
    TDataSource source("DataSource1");
    source.setDataSet(master.get());
    struct Case {
        const char* indexFields;
        const char* masterFields;
        const char* message;
    };
    // The cases show which name prefixes the message: an unknown index field is reported by the
    // table (ADOTable3), an unknown master field by the master query (ADOQuery1).
    for (const Case& c :
         {Case{"NoSuchColumn", "", "ADOTable3: Field 'NoSuchColumn' not found"},
          Case{"Id_zach", "NoSuchColumn", "ADOQuery1: Field 'NoSuchColumn' not found"},
          Case{"NoSuchColumn", "Id_zach", "ADOTable3: Field 'NoSuchColumn' not found"}}) {
        auto t = table("Platej", "ADOTable3");
        t->setIndexFieldNames(c.indexFields);
        t->setMasterFields(c.masterFields);
        t->setMasterSource(&source);
        EXPECT_EQ(messageOf([&] { t->Open(); }), c.message);
        // After each failure the table must be inactive with no fields and no rows, not left
        // half-open.
        EXPECT_EQ(t->State(), TDataSetState::dsInactive) << c.message;
        EXPECT_EQ(t->FieldCount(), 0) << c.message;
        EXPECT_EQ(t->FindField("Id_zach"), nullptr) << c.message;
        EXPECT_EQ(t->rowCount(), 0) << c.message;
        EXPECT_TRUE(t->IsEmpty()) << c.message;
    }
}

TEST_P(DataSetTest, DatabaseRefusalCarriesTheProvidersOwnDescription) {
    // STRICT SQLite and the server both refuse text an integer column cannot take.
    auto q = query("insert into student(Id_zach, Fname, Kurs) values (1, 'x', 'abc')");
    const std::string message = messageOf<EADOError>([&] { q->ExecSQL(); });
    // The PostgreSQL message is compared whole; the SQLite one only by its start, since rfind from
    // position 0 returns 0 only when the message begins with that text.
    if (pg())
        EXPECT_EQ(message, "invalid input syntax for type integer: \"abc\"");
    else
        EXPECT_EQ(message.rfind("cannot store TEXT value in INTEGER column", 0), 0u) << message;
}

TEST_P(DataSetTest, DisplayTextsFollowTheColumnKindAndLocale) {
    // FormatSettings() is changed in place, and DbTest::SetUp resets it before each test.
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ShortDateFormat = "%d.%m.%Y";
    auto t = table("Platej");
    t->setIndexFieldNames("Id_platej");
    t->Open();
    t->First();
    // Steps through the rows in Id_platej order to the first row with Id_zach 20571; if there is
    // none the loop stops at Eof and the checks below fail.
    while (!t->Eof() && t->FieldByName("Id_zach")->AsInteger() != 20571)
        t->Next();
    // Summ arrives as BCD from PostgreSQL and as a float from SQLite, yet both must display with
    // the comma separator.
    ASSERT_EQ(t->FieldByName("Summ")->DataType(), pg() ? TFieldType::ftBCD : TFieldType::ftFloat);
    EXPECT_EQ(t->FieldByName("Date_platej")->DataType(), TFieldType::ftDate);
    EXPECT_EQ(t->FieldByName("Summ")->DisplayText(), "900,5");
    EXPECT_EQ(t->FieldByName("Date_platej")->DisplayText(), "05.09.2026");
    EXPECT_EQ(t->FieldByName("Id_zach")->DisplayText(), "20571");
    EXPECT_EQ(t->FieldByName("Summ")->Alignment(), TAlignment::taRightJustify);

    auto nulls = query("select Lname, Kurs from student where Id_zach = 20571");
    nulls->Open();
    // This direct change is seen only after the data set is closed and opened again.
    exec("update student set Lname = null where Id_zach = 20571");
    nulls->Close();
    nulls->Open();
    EXPECT_TRUE(nulls->FieldByName("Lname")->IsNull());
    EXPECT_EQ(nulls->FieldByName("Lname")->DisplayText(), "");
    TField* kurs = nulls->FieldByName("Kurs");
    nulls->Close();
    EXPECT_EQ(nulls->FieldCount(), 0); // fields are dropped at close
    (void)kurs;
}

TEST_P(DataSetTest, ValuesOfEveryColumnKindRoundTripAndShowInTheWorkstationsFormats) {
    // A comma as the decimal separator and day.month.year dates, so every expected display text
    // below depends on these settings.
    FormatSettings() = TFormatSettings{',', "%d.%m.%Y", "%H:%M:%S"};
    // The two table definitions differ only in how id is generated and in the type of r.
    exec(pg() ? "create table kinds (id serial primary key, i integer, r double precision,"
                " n numeric(10,2), d date, t time, ts timestamp, s text, b boolean)"
              : "create table kinds (id integer primary key, i integer, r real,"
                " n numeric(10,2), d date, t time, ts timestamp, s text, b boolean)");
    struct Case {
        const char* column;
        const char* literal;
        const char* text;
    };
    // Each case stores one literal in one column of its own row. For example, a timestamp at
    // midnight shows only the date, one at 01:00:00 adds the time, and a null shows as empty text.
    const Case cases[] = {
        {"i", "-42", "-42"},
        {"i", "1234567", "1234567"},
        {"n", "900.5", "900,5"},
        {"n", "850", "850"},
        {"r", "0.1", "0,1"},
        {"r", "1e20", "1E20"},
        {"d", "'2026-09-05'", "05.09.2026"},
        {"t", "'13:05:09'", "13:05:09"},
        {"ts", "'2026-09-05 00:00:00'", "05.09.2026"},
        {"ts", "'2026-09-05 01:00:00'", "05.09.2026 01:00:00"},
        {"s", "' с пробелами '", " с пробелами "},
        {"b", pg() ? "true" : "1", "True"},
        {"s", "null", ""},
        {"d", "null", ""},
    };
    const int n = static_cast<int>(std::size(cases));
    // Rows are inserted in case order and the table is ordered by id, so RecNo i+1 holds case i.
    for (const Case& c : cases)
        exec(std::string("insert into kinds (") + c.column + ") values (" + c.literal + ")");
    auto t = table("kinds");
    t->setIndexFieldNames("id");
    t->Open();
    ASSERT_EQ(t->RecordCount(), n);
    // Each value read is written back through the data set as a new row.
    std::vector<Variant> values;
    for (int i = 0; i < n; ++i) {
        t->setRecNo(i + 1);
        EXPECT_EQ(t->FieldByName(cases[i].column)->DisplayText(), cases[i].text)
            << cases[i].literal;
        values.push_back(t->FieldByName(cases[i].column)->Value());
    }
    // The copies are appended after the n originals, so they take RecNo n+1 to 2n in the same
    // order, which the last loop relies on.
    for (int i = 0; i < n; ++i) {
        t->Append();
        t->FieldByName(cases[i].column)->setValue(values[i]);
        t->Post();
    }
    // Close and reopen so that the copies are read back from the database.
    t->Close();
    t->Open();
    ASSERT_EQ(t->RecordCount(), 2 * n);
    for (int i = 0; i < n; ++i) {
        t->setRecNo(n + i + 1);
        EXPECT_EQ(t->FieldByName(cases[i].column)->DisplayText(), cases[i].text)
            << "written back: " << cases[i].literal;
    }
}

TEST_P(DataSetTest, HeldRowsAreASnapshotAndRefreshAddsNoRows) {
    auto q = query("select Id_zach, Fname from student order by Id_zach");
    q->Open();
    const int count = q->RecordCount();
    q->MoveBy(1);
    const auto id = q->FieldByName("Id_zach")->AsInteger();
    // Both changes go straight to the catalog behind the open query, and the held rows must show
    // neither.
    exec("insert into student(Id_zach, Fname) values (99999, 'Новый')");
    exec("update student set Fname = 'Изменён' where Id_zach = " + std::to_string(id));
    EXPECT_EQ(q->RecordCount(), count);
    EXPECT_NE(q->FieldByName("Fname")->AsString(), "Изменён");

    // Refresh rereads the held rows: the changed value shows and the cursor stays on row 2, but
    // the inserted row is not added.
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), count);
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(q->FieldByName("Fname")->AsString(), "Изменён");

    // Only a new open picks up the inserted row.
    q->Close();
    q->Open();
    EXPECT_EQ(q->RecordCount(), count + 1);
}

TEST_P(DataSetTest, RefreshOfRowsWithoutAPrimaryKeySaysSoAndChangesNothing) {
    // Such rows cannot be found again: a result without the key, a join, a
    // table without a key.
    exec("create table nokey (a integer, b text)");
    exec("insert into nokey values (1, 'один'), (2, 'два')");
    // Three results without a usable primary key: a selection that leaves out Id_zach, a join, and
    // a table that has no key.
    for (const char* sql : {"select Fname, Kurs from student",
                            "select s.Id_zach, p.Summ from student s join Platej p on "
                            "p.Id_zach = s.Id_zach",
                            "select * from nokey"}) {
        auto q = query(sql, "ADOQuery2");
        q->Open();
        q->Next();
        const std::string shown = q->Fields(0)->DisplayText();
        // For the nokey case this direct change would be visible after a refresh, so the unchanged
        // text of field 0 shows that the refused refresh read nothing.
        exec("update nokey set b = 'изменено'");
        EXPECT_EQ(messageOf<EDatabaseError>([&] { q->Refresh(); }),
                  "ADOQuery2: Cannot refresh rows that have no primary key")
            << sql;
        EXPECT_EQ(q->RecNo(), 2) << sql;
        EXPECT_EQ(q->Fields(0)->DisplayText(), shown) << sql;
    }
    // A pending row is neither saved nor dropped by the refused refresh.
    auto t = table("nokey", "ADOTable1");
    t->Open();
    t->Edit();
    t->FieldByName("b")->setAsString("не сохранится");
    // The refusal is raised while the table is in edit, and the state, the typed value and the
    // stored rows must all stay as they were.
    EXPECT_FALSE(messageOf<EDatabaseError>([&] { t->Refresh(); }).empty());
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
    EXPECT_EQ(t->FieldByName("b")->AsString(), "не сохранится");
    EXPECT_EQ(scalar("select count(*) from nokey where b = 'не сохранится'"), "0");
}

TEST_P(DataSetTest, ReplacingASqlLineClosesTheQueryAndParsesAnew) {
    // Built by hand rather than through query() so the text can be assigned as declared.
    auto q = std::make_unique<TADOQuery>("ADOQuery1");
    q->setConnection(connection.get());
    // Three declared lines, the last one empty, which the later setLine(2, ...) calls replace.
    q->SQL().assignDeclared({"select *", "from student", ""});
    EXPECT_FALSE(connection->Connected()); // declared text asks the database nothing
    q->Open();
    q->Edit();
    q->FieldByName("Fname")->setAsString("не сохранится");
    q->SQL().setLine(2, ""); // the same text still closes, dropping the pending row
    EXPECT_FALSE(q->Active());
    // Setting a different line must not open a new connection, so connectCount is noted here.
    const int connects = connection->connectCount();
    q->SQL().setLine(2, "where Id_zach='20571'");
    EXPECT_EQ(connection->connectCount(), connects);
    EXPECT_FALSE(q->Active());
    // The new where clause leaves one row, and the pending edit dropped by the close never reached
    // the database.
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Fname")->AsString(), "Петров");
    EXPECT_EQ(scalar("select count(*) from student where Fname = 'не сохранится'"), "0");
}

TEST_P(DataSetTest, AFailedConnectStaysDisconnectedAndTheNextNeedTriesAgain) {
    // The working string is kept so it can be restored after the failure.
    std::string good = connectionString;
    if (pg())
        connection->setConnectionString(good + "x"); // a port nobody listens on
    else
        connection->setConnectionString("Provider=SQLite;Data Source=" + path + ".missing");
    auto q = query("select *\nfrom student", "ADOQuery1");
    // The failed connect raises the provider's error and leaves both the connection and the query
    // inactive.
    EXPECT_FALSE(messageOf<EADOError>([&] { q->Open(); }).empty());
    EXPECT_FALSE(connection->Connected());
    EXPECT_FALSE(q->Active());
    // A SQL text change needs the connection too, but its failure is silent.
    EXPECT_NO_THROW(q->SQL().setLine(0, "select Id_zach"));
    // Once the working string is restored, the next Open connects with no explicit reconnect call.
    connection->setConnectionString(good);
    q->Open();
    EXPECT_TRUE(connection->Connected());
    EXPECT_TRUE(q->Active());
}

TEST_P(DataSetTest, ExecuteRunsOnceAndDoesNotOpen) {
    auto q = query("update student set Kurs = 2 where Id_zach = 20571");
    // ExecSQL returns the number of rows the update touched and leaves the query closed.
    EXPECT_EQ(q->ExecSQL(), 1);
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(scalar("select Kurs from student where Id_zach = 20571"), "2");
}

TEST_P(DataSetTest, OneStatementPerTextForOpenAndExecuteAlike) {
    // Trailing blanks, line ends, comments and one ';' are no second statement.
    for (const char* tail : {"", ";", " ;  \n \n", "\n-- the end\n", " /* done */ ;"}) {
        // Each tail is added to a read and to a write, and both must still act on exactly one row.
        auto read = query(std::string("select Id_zach from student where Id_zach = 20571") + tail);
        read->Open();
        EXPECT_EQ(read->RecordCount(), 1) << tail;
        auto write = query(std::string("update student set Kurs = 4 where Id_zach = 20571") + tail);
        EXPECT_EQ(write->ExecSQL(), 1) << tail;
    }
    // A second statement is refused before anything runs, by Open and Execute alike.
    const std::string refused = pg() ? "cannot insert multiple commands into a prepared statement"
                                     : "the command text holds more than one statement";
    const std::string second = "; delete from Platej where Id_zach = 20571";
    // Counted beforehand, so the final check shows that the trailing delete never ran.
    const int payments = std::stoi(scalar("select count(*) from Platej where Id_zach = 20571"));
    auto read = query("select Kurs from student where Id_zach = 20571" + second);
    EXPECT_EQ(messageOf<EADOError>([&] { read->Open(); }), refused);
    EXPECT_FALSE(read->Active());
    auto write = query("update student set Kurs = 5 where Id_zach = 20571" + second);
    EXPECT_EQ(messageOf<EADOError>([&] { write->ExecSQL(); }), refused);
    // Two reads are refused as well, so the refusal does not depend on what the second statement
    // does.
    auto twoReads = query("select 1 as one;\nselect 2 as two");
    EXPECT_EQ(messageOf<EADOError>([&] { twoReads->Open(); }), refused);
    // Kurs still holds 4 from the loop, so the update that carried a trailing delete did not run
    // either.
    EXPECT_EQ(scalar("select Kurs from student where Id_zach = 20571"), "4");
    EXPECT_EQ(scalar("select count(*) from Platej where Id_zach = 20571"),
              std::to_string(payments));
}

// Runs every DataSetTest case once per Db parameter; DbTest::SetUp skips the PostgreSQL run when
// no test cluster is available.
INSTANTIATE_DB_TEST(DataSetTest);

// ---- a connection the server dropped -------------------------------------------

class ReconnectTest : public DbTest {};

// Ends, from a separate session, every server backend whose application_name is 'ZEMT', except the
// session running this statement.
void dropOurConnections() {
    testsupport::execPostgres("select pg_terminate_backend(pid) from pg_stat_activity "
                              "where application_name = 'ZEMT' and pid <> pg_backend_pid()");
}

// Stops and restarts the server, which drops every connection at once.
void restartServer() {
    testsupport::haltPostgres();
    testsupport::resumePostgres();
}

TEST_P(ReconnectTest, TheOperationAfterADroppedConnectionConnectsAgain) {
    if (!pg())
        GTEST_SKIP();
    // The two ways of losing the connection run in turn, each with a fresh query.
    for (auto drop : {dropOurConnections, restartServer}) {
        auto q = query("select * from student", "ADOQuery1");
        q->Open();
        q->Close();
        // Noted after a successful open and close, so the check at the end counts only connects
        // made after the drop.
        const int connects = connection->connectCount();
        drop();
        // The failing operation reports the provider's error ...
        EXPECT_FALSE(messageOf<EADOError>([&] { q->Open(); }).empty());
        EXPECT_FALSE(q->Active());
        EXPECT_FALSE(connection->Connected());
        // ... and the next one connects afresh.
        q->Open();
        EXPECT_TRUE(q->Active());
        // connectCount rose by exactly one across the failing Open and the Open that followed.
        EXPECT_EQ(connection->connectCount(), connects + 1);
    }
}

TEST_P(ReconnectTest, AWriteOnADroppedConnectionIsNotSentAgain) {
    if (!pg())
        GTEST_SKIP();
    auto q = query("select Id_zach, Kurs from student where Id_zach = 20571");
    q->Open();
    q->Edit();
    q->FieldByName("Kurs")->setAsInteger(5);
    // The connection is dropped while the row is in edit, so Post is the first call to meet the
    // dead connection.
    dropOurConnections();
    // Post reports the provider's error instead of resending the update on a new connection.
    EXPECT_FALSE(messageOf<EADOError>([&] { q->Post(); }).empty());
    EXPECT_EQ(q->State(), TDataSetState::dsEdit); // still pending, nothing saved
    // The stored value is still the demo value 3, so nothing was written.
    EXPECT_EQ(scalar("select Kurs from student where Id_zach = 20571"), "3");
    q->Post(); // the operator saves again: a new connection, one update
    EXPECT_EQ(scalar("select Kurs from student where Id_zach = 20571"), "5");
}

// SQLite runs of this suite skip themselves, because pg() is false there.
INSTANTIATE_DB_TEST(ReconnectTest);

} // namespace
