// Pending rows, saving, deleting, optimistic locking, notices and bookmarks.
#include "DbFixture.h"

#include "data/dataset/TDataLink.h"

namespace {

// Each test is a parameterised DbTest, so it runs once for every parameter that
// INSTANTIATE_DB_TEST supplies at the end of the file.
class EditingTest : public DbTest {
protected:
    // Opens a query holding only the student with this key and hands ownership to the caller. The
    // name ADOQuery1 is the prefix that error texts such as the one at 231 begin with.
    std::unique_ptr<TADOQuery> student(int id) {
        auto q = query("select * from student where Id_zach = " + std::to_string(id), "ADOQuery1");
        q->Open();
        return q;
    }
};

// Text of the EADOError raised when a post or delete cannot find its row by the values it read.
// The tests at 161, 167 and 180 compare against it exactly.
const char* const kRowNotFound = "Row cannot be located for updating. Some values may have been "
                                 "changed since it was last read";

// rowCount counts every held row, the pending one included, while RecordCount counts saved rows
// only. After the Insert the query holds 2 rows, but only 1 of them is saved.
TEST_P(EditingTest, StateTableOfEditInsertPostCancel) {
    auto q = student(20571);
    ASSERT_TRUE(q->CanModify());
    q->Edit();
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
    q->Insert(); // settles the untouched edit, then inserts
    EXPECT_EQ(q->State(), TDataSetState::dsInsert);
    EXPECT_EQ(q->rowCount(), 2);
    EXPECT_EQ(q->RecordCount(), 1);
    q->Edit(); // nothing while a row is pending
    EXPECT_EQ(q->State(), TDataSetState::dsInsert);
    q->Cancel();
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->rowCount(), 1);

    // With no current row there is nothing to edit, so Edit falls through to an insert.
    auto empty = query("select * from student where Id_zach = -1");
    empty->Open();
    empty->Edit(); // on an empty data set, an insert
    EXPECT_EQ(empty->State(), TDataSetState::dsInsert);
}

// Only two columns are assigned. The Id_platej key and Date_platej default are expected to come
// back from the database, and the unassigned columns stay null there.
TEST_P(EditingTest, PostSendsOnlyTheAssignedColumnsAndTheDatabaseSuppliesTheRest) {
    auto t = table("Platej");
    t->Open();
    // Counted before Append, so the appended row is expected last, at position count + 1.
    const int count = t->RecordCount();
    t->Append();
    t->FieldByName("Id_zach")->setAsInteger(20571);
    t->FieldByName("Month_oplat")->setAsString("май");
    t->Post();
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t->RecordCount(), count + 1);
    EXPECT_EQ(t->RecNo(), count + 1);
    // The held row is the database's row: its key and default date came back.
    EXPECT_FALSE(t->FieldByName("Id_platej")->IsNull());
    EXPECT_FALSE(t->FieldByName("Date_platej")->IsNull());
    const std::string id = t->FieldByName("Id_platej")->AsString();
    EXPECT_EQ(scalar("select Month_oplat from Platej where Id_platej = " + id), "май");
    EXPECT_EQ(scalar("select count(*) from Platej where Id_platej = " + id +
                     " and Kashier_fname is null and Summ is null"),
              "1");
}

// Lname is changed outside this query before Edit. The post must still succeed and leave that
// Lname in place, so only Kurs may be written.
TEST_P(EditingTest, PostOfAnEditSendsOnlyTheChangedColumns) {
    auto q = student(20571);
    exec("update student set Lname = 'Другое' where Id_zach = 20571"); // another workstation
    q->Edit();
    q->FieldByName("Kurs")->setAsString("4");
    q->Post();
    EXPECT_EQ(scalar("select Kurs from student where Id_zach = 20571"), "4");
    EXPECT_EQ(scalar("select Lname from student where Id_zach = 20571"), "Другое");
    EXPECT_EQ(q->FieldByName("Kurs")->AsInteger(), 4);
}

// A refused post leaves the row pending with the typed 9, so the user can correct it and post
// again without retyping the row.
TEST_P(EditingTest, APostTheDatabaseRefusesKeepsTheRowPendingWithItsValues) {
    auto q = student(20571);
    q->Edit();
    q->FieldByName("Kurs")->setAsInteger(9); // CHECK (Kurs BETWEEN 1 AND 6)
    EXPECT_FALSE(messageOf<EADOError>([&] { q->Post(); }).empty());
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
    EXPECT_EQ(q->FieldByName("Kurs")->AsInteger(), 9);
    q->FieldByName("Kurs")->setAsInteger(6); // corrected and saved again
    q->Post();
    EXPECT_EQ(scalar("select Kurs from student where Id_zach = 20571"), "6");

    // A duplicate key is refused the same way and the insert stays pending. Cancel then drops it,
    // leaving the one saved row.
    q->Insert();
    q->FieldByName("Id_zach")->setAsString("20571"); // duplicate key
    EXPECT_THROW(q->Post(), EADOError);
    EXPECT_EQ(q->State(), TDataSetState::dsInsert);
    q->Cancel();
    EXPECT_EQ(q->RecordCount(), 1);
}

// Delete during a pending insert only drops the insert. Neither 20571 is removed nor 99998
// written, so the count stays 1.
TEST_P(EditingTest, DeleteWhileAnInsertIsPendingDeletesNothing) {
    auto q = student(20571);
    q->Insert();
    q->FieldByName("Id_zach")->setAsInteger(99998);
    q->Delete();
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(scalar("select count(*) from student where Id_zach in (20571, 99998)"), "1");
}

// The ordering by Id_platej makes positions stable. Next moves to the second payment, whose key is
// kept to check that the database row is gone at once.
TEST_P(EditingTest, DeleteRemovesTheRowAtOnceAndFailsOnEmptyOrRefused) {
    auto t = query("select * from Platej where Id_zach = 20571 order by Id_platej", "ADOTable3");
    t->Open();
    const int count = t->RecordCount();
    t->Next();
    const std::string id = t->FieldByName("Id_platej")->AsString();
    t->Delete();
    EXPECT_EQ(t->RecordCount(), count - 1);
    // After the delete the cursor stands on the row that followed, which is now record 2.
    EXPECT_EQ(t->RecNo(), 2); // the following row
    EXPECT_EQ(scalar("select count(*) from Platej where Id_platej = " + id), "0");

    // Refused: the student still has payments and check-ins.
    auto s = student(20571);
    // The database refuses the delete, and the student row stays held.
    EXPECT_FALSE(messageOf<EADOError>([&] { s->Delete(); }).empty());
    EXPECT_EQ(s->RecordCount(), 1);

    auto empty = query("select * from student where Id_zach = -1", "ADOQuery1");
    empty->Open();
    // An empty data set raises a plain error whose text starts with the component name.
    EXPECT_EQ(messageOf([&] { empty->Delete(); }),
              "ADOQuery1: Cannot perform this operation on an empty dataset");
}

// Each case reads a row, lets another workstation change or remove it, then types into it here.
// The post must fail with kRowNotFound and stay in dsEdit with the typed text. The database must
// still show the other workstation's result, and for cases marked deleteRefused a delete fails the
// same way.
TEST_P(EditingTest, ARowAnotherWorkstationChangedIsNotOverwrittenAndTheTypedValueStays) {
    struct Case {
        const char* name;
        const char* read;  // the rows this workstation holds
        const char* other; // what another workstation saves meanwhile
        const char* field; // the column typed into here
        const char* typed;
        const char* check; // read past the program: the other workstation's result stands
        const char* expected;
        bool deleteRefused; // deleting the held row is refused as well
    };
    // In the third case the select has no Id_platej, so the row is matched on Id_zach,
    // Kashier_fname and Month_oplat as read. The changed Kashier_fname then matches nothing.
    const Case cases[] = {
        {"the same column saved first", "select * from student where Id_zach = 20571",
         "update student set Lname = 'Первая' where Id_zach = 20571", "Lname", "Вторая",
         "select Lname from student where Id_zach = 20571", "Первая", false},
        {"the row removed", "select * from student where Id_zach = 20571",
         "delete from Platej where Id_zach = 20571; delete from Vselenie where Id_zach = 20571;"
         "delete from student where Id_zach = 20571",
         "Kurs", "2", "select count(*) from student where Id_zach = 20571", "0", true},
        // No key among the columns: the row is found by all its original values.
        {"a row without its key changed",
         "select Id_zach, Kashier_fname, Month_oplat from Platej where Id_zach = 20572 and "
         "Month_oplat = 'сентябрь'",
         "update Platej set Kashier_fname = 'Другая' where Id_zach = 20572 and "
         "Month_oplat = 'сентябрь'",
         "Month_oplat", "март", "select count(*) from Platej where Month_oplat = 'март'", "0",
         true},
    };
    // SCOPED_TRACE names the failing case in any assertion output inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mine = query(c.read, "ADOQuery1");
        mine->Open();
        ASSERT_TRUE(mine->CanModify());
        exec(c.other);
        mine->Edit();
        mine->FieldByName(c.field)->setAsString(c.typed);
        EXPECT_EQ(messageOf<EADOError>([&] { mine->Post(); }), kRowNotFound);
        EXPECT_EQ(mine->State(), TDataSetState::dsEdit);
        // DisplayText still shows the typed value after the refusal, so nothing the user entered
        // is lost.
        EXPECT_EQ(mine->FieldByName(c.field)->DisplayText(), c.typed);
        EXPECT_EQ(scalar(c.check), c.expected);
        mine->Cancel();
        if (c.deleteRefused) {
            EXPECT_EQ(messageOf<EADOError>([&] { mine->Delete(); }), kRowNotFound);
            EXPECT_EQ(mine->RecordCount(), 1);
        }
    }
}

// The select has no key, and two inserted rows carry identical values. A write located by those
// values would hit both, so the post is refused and no row becomes август.
TEST_P(EditingTest, RowsThatCannotBeIdentifiedUniquelyAreNeverWrittenTwice) {
    exec("insert into Platej(Id_zach, Kashier_fname, Month_oplat) values "
         "(20571, 'Двойник', 'июль'), (20571, 'Двойник', 'июль')");
    auto v = query("select Kashier_fname, Month_oplat from Platej where Kashier_fname = 'Двойник'");
    v->Open();
    v->Edit();
    v->FieldByName("Month_oplat")->setAsString("август");
    EXPECT_EQ(messageOf<EADOError>([&] { v->Post(); }), kRowNotFound);
    EXPECT_EQ(scalar("select count(*) from Platej where Month_oplat = 'август'"), "0");
}

// An aggregate-only select gives a read-only data set, and both Insert and Edit raise errors
// prefixed with ADOQuery2.
TEST_P(EditingTest, ColumnsFromNoBaseTableAreReadOnly) {
    auto expr = query("select count(*) as n from student", "ADOQuery2");
    expr->Open();
    EXPECT_FALSE(expr->CanModify());
    EXPECT_TRUE(expr->FieldByName("n")->ReadOnly());
    EXPECT_EQ(messageOf([&] { expr->Insert(); }), "ADOQuery2: Cannot modify a read-only dataset");
    EXPECT_EQ(messageOf([&] { expr->Edit(); }), "ADOQuery2: Cannot modify a read-only dataset");

    // One base-table column is enough for the set to be modifiable. The expression column shout
    // stays read-only, and assigning it raises EDatabaseError even in dsEdit.
    auto mixed = query("select Id_zach, Fname || '!' as shout from student where Id_zach = 20571");
    mixed->Open();
    EXPECT_TRUE(mixed->CanModify());
    EXPECT_FALSE(mixed->FieldByName("Id_zach")->ReadOnly());
    EXPECT_TRUE(mixed->FieldByName("shout")->ReadOnly());
    mixed->Edit();
    EXPECT_THROW(mixed->FieldByName("shout")->setAsString("x"), EDatabaseError);
}

// Each step settles a pending row differently. Next saves a modified edit, Refresh drops an
// untouched insert but saves a typed one, and Close drops even a typed insert unsaved.
TEST_P(EditingTest, MovesAndRefreshSettleThePendingRow) {
    auto q = query("select * from student where Id_zach in (20571, 20572) order by Id_zach");
    q->Open();
    q->Edit();
    q->FieldByName("Kurs")->setAsInteger(5);
    q->Next(); // modified: saved
    EXPECT_EQ(scalar("select Kurs from student where Id_zach = 20571"), "5");
    q->Insert();
    q->Refresh(); // untouched: dropped
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->RecordCount(), 2);
    q->Insert();
    q->FieldByName("Id_zach")->setAsInteger(99997);
    q->FieldByName("Fname")->setAsString("Тест");
    q->Refresh(); // typed: saved first
    EXPECT_EQ(scalar("select Fname from student where Id_zach = 99997"), "Тест");
    q->Insert();
    q->FieldByName("Id_zach")->setAsInteger(99996);
    q->Close(); // closing drops it unsaved
    EXPECT_EQ(scalar("select count(*) from student where Id_zach = 99996"), "0");
}

// Text is converted by field kind. Non-numeric text for an integer raises EConvertError, and empty
// text sets the field to null.
TEST_P(EditingTest, TypedTextIsConvertedByFieldKind) {
    auto q = student(20571);
    q->Edit();
    EXPECT_EQ(messageOf<EConvertError>([&] { q->FieldByName("Kurs")->setAsString("abc"); }),
              "'abc' is not a valid integer value");
    q->FieldByName("Kurs")->setAsString("");
    EXPECT_TRUE(q->FieldByName("Kurs")->IsNull());
    q->Cancel();
    // After Cancel the data set is browsing, so any assignment raises the not-in-edit error.
    EXPECT_EQ(messageOf([&] { q->FieldByName("Kurs")->setAsInteger(1); }),
              "ADOQuery1: Dataset not in edit or insert mode");
}

// ---- notices --------------------------------------------------------------------

struct Recorder : TDataLink {
    // Each notice is appended as text in arrival order, so a test can compare the whole sequence
    // at once. activeChanged and editingChanged read Active() and Editing() when the notice
    // arrives.
    std::vector<std::string> heard;
    void activeChanged() override { heard.push_back(Active() ? "active" : "inactive"); }
    void dataSetChanged() override { heard.push_back("changed"); }
    void dataSetScrolled(int d) override { heard.push_back("scrolled " + std::to_string(d)); }
    void layoutChanged() override { heard.push_back("layout"); }
    void editingChanged() override { heard.push_back(Editing() ? "editing" : "browsing"); }
    void updateData() override { heard.push_back("update"); }
    void recordChanged(TField* f) override {
        // A null field means the whole record changed and is recorded as "record".
        heard.push_back(f ? "field " + f->FieldName() : "record");
    }
};

// The expected sequence traces the calls in order. Open gives active, Next gives scrolled 1, and
// Edit gives editing then record. The assignment gives the Kurs field notice, and Post gives
// update, browsing and changed.
TEST_P(EditingTest, DataSourcesPassNoticesAndFreezeWhileControlsAreDisabled) {
    auto q = query("select Id_zach, Kurs from student where Id_zach in (20571, 20572)");
    TDataSource source("DataSource1");
    source.setDataSet(q.get());
    Recorder link;
    link.setDataSource(&source);
    q->Open();
    q->Next();
    q->Edit();
    q->FieldByName("Kurs")->setAsInteger(4);
    q->Post();
    // Built from FieldName so the expected text uses the name exactly as the data set reports it.
    const std::string kurs = "field " + q->FieldByName("Kurs")->FieldName();
    EXPECT_EQ(link.heard, (std::vector<std::string>{"active", "scrolled 1", "editing", "record",
                                                    kurs, "update", "browsing", "changed"}));
    link.heard.clear();

    // A notice carries its field as a field and its distance as a number;
    // neither travels as an integer standing for the other.
    static_assert(
        !std::is_invocable_v<decltype(&TDataSet::DataEvent), TDataSet&, TDataEvent, long>);
    // DataEvent takes a struct with named members. The static_assert above proves it cannot be
    // called with a long.
    q->DataEvent(TDataEvent::deFieldChange, {.field = q->FieldByName("Id_zach")});
    q->DataEvent(TDataEvent::deDataSetScroll, {.distance = -2});
    EXPECT_EQ(link.heard, (std::vector<std::string>{
                              "field " + q->FieldByName("Id_zach")->FieldName(), "scrolled -2"}));
    link.heard.clear();

    // DisableControls nests, so the first EnableControls at 282 still leaves the link frozen and
    // nothing is heard. source.State() reads the data set directly and shows dsBrowse even while
    // frozen.
    q->DisableControls();
    q->DisableControls();
    q->First();
    q->Close();
    q->Open();
    EXPECT_EQ(source.State(), TDataSetState::dsBrowse);
    q->EnableControls();
    EXPECT_TRUE(link.heard.empty());
    q->Fields(0)->setIndex(1);
    // The second EnableControls releases the freeze. The reopen and the field reorder reach the
    // link only as a single layout notice.
    q->EnableControls();
    EXPECT_EQ(link.heard, std::vector<std::string>{"layout"});

    link.heard.clear();
    // A close made while frozen is released as inactive alone.
    q->DisableControls();
    q->Close();
    q->EnableControls();
    EXPECT_EQ(link.heard, std::vector<std::string>{"inactive"});
    // With the source disabled, its State is reported as dsInactive.
    source.setEnabled(false);
    EXPECT_EQ(source.State(), TDataSetState::dsInactive);
}

// The link must hear inactive first when the set closes while editing, so no control acts on
// editing ending while its fields are gone.
TEST_P(EditingTest, ControlsNeverHoldFieldsTheDataSetDropped) {
    auto q = query("select Id_zach, Kurs from student where Id_zach in (20571, 20572)");
    TDataSource source("DataSource1");
    source.setDataSet(q.get());
    Recorder link;
    link.setDataSource(&source);
    q->Open();
    q->Edit();
    link.heard.clear();
    // Closing while editing: the link is inactive before it hears editing end.
    q->Close();
    ASSERT_FALSE(link.heard.empty());
    EXPECT_EQ(link.heard.front(), "inactive");

    // Reopened while controls are disabled: new fields, so a layout change.
    q->Open();
    link.heard.clear();
    q->DisableControls();
    q->Close();
    q->Open();
    q->EnableControls();
    EXPECT_EQ(link.heard, std::vector<std::string>{"layout"});
}

TEST_P(EditingTest, BookmarksReturnToTheRow) {
    auto q = query("select Id_zach from student order by Id_zach");
    q->Open();
    // MoveBy(3) from record 1 goes to record 4, which the bookmark must bring back after Last.
    q->MoveBy(3);
    TBookmark mark = q->GetBookmark();
    ASSERT_FALSE(mark.empty());
    q->Last();
    q->GotoBookmark(mark);
    EXPECT_EQ(q->RecNo(), 4);
    // FreeBookmark empties the handle itself, so going to it afterwards leaves the position
    // unchanged.
    q->FreeBookmark(mark);
    EXPECT_TRUE(mark.empty());
    q->GotoBookmark(mark); // an empty handle does nothing
    EXPECT_EQ(q->RecNo(), 4);

    auto empty = query("select * from student where Id_zach = -1");
    empty->Open();
    // A data set with no current row yields an empty bookmark.
    EXPECT_TRUE(empty->GetBookmark().empty());
}

INSTANTIATE_DB_TEST(EditingTest);

} // namespace
