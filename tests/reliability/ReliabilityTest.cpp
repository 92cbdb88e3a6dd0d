// The whole program under hostile input and faults, on both databases.
#include "tests/support/BothDatabases.h"
#include "tests/support/Commands.h"
#include "tests/ui/WindowSetFixture.h"
#include "ui/dialogs/Unit4.h"
#include "ui/sql/SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace testsupport;

namespace {

// The whole message a refused optimistic save must show. Both conflict checks in
// SecondWorkstation… compare the box text with it in full, so any change of wording must be made
// here as well.
const char* const kRowNotFound = "Row cannot be located for updating. Some values may have been "
                                 "changed since it was last read.";

/// The window set, driven as the operator drives it.
class OperatorTest : public WindowSetTest {
protected:
    /// Presses "Добавить" in the payment dialog with these texts for the current student.
    void addPayment(const QString& cashier, const QString& month, const QString& sum) {
        // Inside whileModal for Form4, the lambda fills the cashier (Edit2), the month (the edit
        // text of ComboBox1) and the sum (Edit1), then presses BitBtn1 once.
        whileModal(Form4, [&] {
            Form4->Edit2->setText(cashier);
            Form4->ComboBox1->setEditText(month);
            Form4->Edit1->setText(sum);
            click(Form4->BitBtn1);
        });
        // Each payment dialog in this file is followed by this call, the ServerRestart test
        // included.
        Form2->BitBtn4Click();
    }
    // RadioButton1 picks the search by record book, and BitBtn1 runs the search. Every test here
    // uses record book 20571.
    void showStudent(const char* recordBook) {
        click(Form2->RadioButton1);
        Form2->Edit1->setText(recordBook);
        click(Form2->BitBtn1);
    }
};

// Runs each test once per database, through INSTANTIATE_ON_BOTH_DATABASES below.
class OnBothDatabases : public OperatorTest, public testing::WithParamInterface<Db> {
protected:
    void SetUp() override {
        // The skip comes before the base SetUp, so no window set is built for an unavailable
        // database.
        if (!available(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster";
        OperatorTest::SetUp();
        // PostgreSQL gets its own test catalog, and SQLite gets a file catalog at catalogPath. The
        // program is then pointed at whichever one was built.
        db.emplace(GetParam() == Db::PostgreSQL ? TestCatalog(Db::PostgreSQL)
                                                : TestCatalog::sqliteFile(catalogPath));
        useCatalog(db->connectionString());
    }
    // These helpers use the catalog's own access, not the program's connection. That lets the
    // tests check what was really stored.
    std::string value(const std::string& sql) const { return db->scalar(sql); }
    void exec(const std::string& sql) const { db->exec(sql); }
    std::string connectionString() const { return db->connectionString(); }

    /// A post from a navigator button: errors reach the default error display.
    static void pressPost(TDBNavigator* bar) {
        // guarded returns a callable, which is invoked at once. The test then reads any resulting
        // message from boxes.
        guarded([bar] { bar->BtnClick(nbPost); })();
    }

    // Stays empty until SetUp has passed the availability check.
    std::optional<TestCatalog> db;
};

// Appends a 6-character chunk until the text holds at least 10000 characters. 1667 chunks give
// 10002, which are cut back to exactly 10000. The other texts hold quotes, backslashes, comment
// markers, an injection attempt and characters outside the BMP.
QStringList hostileTexts() {
    QString longText;
    while (longText.size() < 10000)
        longText += QStringLiteral("Ж'\\\"-;");
    longText.truncate(10000);
    return {QStringLiteral("O'Neil"),
            QStringLiteral("''"),
            QStringLiteral("\"двойные\" кавычки"),
            QStringLiteral("C:\\temp\\new\\"),
            QStringLiteral("a -- b /* c */"),
            QStringLiteral("x'); delete from student; --"),
            QStringLiteral("Ёлка; ёж"),
            QStringLiteral("𝄞 нота 😀"),
            longText};
}

} // namespace

// Each text serves as both cashier and month, with a sum of 1. An unchanged student count at the
// end shows that no embedded statement ran.
TEST_P(OnBothDatabases, HostilePaymentTextsAreStoredExactlyAsTyped) {
    showStudent("20571");
    const std::string students = value("select count(*) from student");
    for (const QString& text : hostileTexts()) {
        addPayment(text, text, "1");
        ASSERT_TRUE(boxes.empty()) << boxes[0].text.left(200).toStdString();
        // Takes the highest Id_platej as the payment just added.
        const std::string last = "(select max(Id_platej) from Platej)";
        EXPECT_EQ(value("select Kashier_fname from Platej where Id_platej = " + last),
                  text.toStdString());
        EXPECT_EQ(value("select Month_oplat from Platej where Id_platej = " + last),
                  text.toStdString());
    }
    EXPECT_EQ(value("select count(*) from student"), students);
}

// The sum is not a number. One critical box, the same payment count and a non-empty student table
// show that nothing in the text was executed.
TEST_P(OnBothDatabases, HostileSumIsRefusedByTheDatabaseAndRunsNothing) {
    showStudent("20571");
    const std::string payments = value("select count(*) from Platej");
    addPayment("касса", "март", "1'); delete from student; --");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_EQ(value("select count(*) from Platej"), payments);
    EXPECT_NE(value("select count(*) from student"), "0");
}

// Each text is inserted directly under ids 99101 and up, then searched by surname (RadioButton2).
// The program's record count must equal a direct count, which can exceed 1.
TEST_P(OnBothDatabases, HostileSurnamesAreFoundAsOneLiteral) {
    int id = 99100;
    for (const QString& text : hostileTexts()) {
        exec("insert into student(Id_zach, Fname) values (" + std::to_string(++id) + ", " +
             quotedLiteral(text.toStdString()) + ")");
        click(Form2->RadioButton2);
        Form2->Edit1->setText(text);
        click(Form2->BitBtn1);
        ASSERT_TRUE(boxes.empty()) << boxes[0].text.left(200).toStdString();
        TADOQuery& students = *DataModule3->ADOQuery1;
        // Read past the program: the demo catalog already has an O'Neil.
        const std::string matching = value("select count(*) from student where Fname = " +
                                           quotedLiteral(text.toStdString()));
        ASSERT_EQ(std::to_string(students.RecordCount()), matching) << text.left(40).toStdString();
        EXPECT_GE(students.RecordCount(), 1);
        EXPECT_EQ(students.FieldByName("Fname")->DisplayText(), text.toStdString());
    }
}

// Two connections edit the same row, and the other one posts first. The program's own post must
// then fail with kRowNotFound and stay in edit with its typed value, while the database keeps the
// other value.
TEST_P(OnBothDatabases, SecondWorkstationSavingTheSameStudentOrRoomIsRefusedAndKeepsItsValues) {
    showStudent("20571");
    TADOQuery& mine = *DataModule3->ADOQuery1;
    mine.Edit();
    mine.FieldByName("Lname")->setAsString("Моё");

    // The other workstation: its own connection, saving first.
    TADOConnection other;
    other.setConnectionString(connectionString());
    TADOQuery theirs("ADOQuery1");
    theirs.setConnection(&other);
    theirs.SQL().setText("select * from student where Id_zach = 20571");
    theirs.Open();
    theirs.Edit();
    theirs.FieldByName("Lname")->setAsString("Их");
    theirs.Post();

    pressPost(Form2->DBNavigator1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kRowNotFound);
    EXPECT_EQ(mine.State(), TDataSetState::dsEdit);
    EXPECT_EQ(mine.FieldByName("Lname")->DisplayText(), "Моё");
    EXPECT_EQ(value("select Lname from student where Id_zach = 20571"), "Их");

    // The same for a room of the sorted room list.
    click(Form2->RadioButton3);
    TADOQuery& rooms = *DataModule3->ADOQuery6;
    const std::string room = rooms.FieldByName("id_room")->DisplayText();
    rooms.Edit();
    rooms.FieldByName("Kol_mest")->setAsInteger(9);
    // The competing change is written past the program, straight into the catalog.
    exec("update Room set Kol_mest = 7 where id_room = " + room);
    pressPost(Form2->DBNavigator3);
    // The second box belongs to the room conflict. The first one is still the student conflict.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, kRowNotFound);
    EXPECT_EQ(rooms.FieldByName("Kol_mest")->AsInteger(), 9);
    EXPECT_EQ(value("select Kol_mest from Room where id_room = " + room), "7");
}

INSTANTIATE_ON_BOTH_DATABASES(Databases, OnBothDatabases);

// PostgreSQL only. The halted flag lets TearDown resume the server when a failed ASSERT ends a
// test while it is halted.
class ServerRestart : public WindowSetTest {
protected:
    void SetUp() override {
        if (!available(Db::PostgreSQL))
            GTEST_SKIP() << "no PostgreSQL test cluster";
        WindowSetTest::SetUp();
        useCatalog(TestCatalog(Db::PostgreSQL).connectionString());
    }
    // The server is resumed before the base teardown, so the next test never starts against a
    // halted server.
    void TearDown() override {
        if (halted)
            resumePostgres();
        WindowSetTest::TearDown();
    }
    void halt() {
        haltPostgres();
        halted = true;
    }
    void resume() {
        resumePostgres();
        halted = false;
    }
    bool halted = false;
};

// The first click connects. With the server halted, one critical box appears and the query closes.
// After resume the next click works without a new box.
TEST_F(ServerRestart, TheActionInFlightFailsTheNextWorksAndNoWriteIsRepeatedOrLost) {
    click(Form2->BitBtn3);
    ASSERT_TRUE(DataModule3->ADOQuery1->Active());

    halt();
    click(Form2->BitBtn3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(DataModule3->ADOQuery1->Active());
    resume();
    click(Form2->BitBtn3);
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(DataModule3->ADOQuery1->Active());

    // A payment while the server is down fails; pressed again it is saved once.
    const int before = std::stoi(queryScalarPostgres("select count(*) from Platej"));
    bool openAfterFailure = false;
    // The first press, with the server down, fails and leaves the dialog open. The second press,
    // after resume, must add exactly one row. That makes two boxes in all: the restart one and
    // this failure.
    whileModal(Form4, [&] {
        Form4->Edit2->setText("перезапуск");
        Form4->Edit1->setText("700");
        halt();
        click(Form4->BitBtn1);
        openAfterFailure = Form4->isVisible();
        resume();
        click(Form4->BitBtn1);
    });
    Form2->BitBtn4Click();
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(std::stoi(queryScalarPostgres("select count(*) from Platej")), before + 1);
    EXPECT_EQ(queryScalarPostgres("select count(*) from Platej where Kashier_fname = 'перезапуск'"),
              "1");
}

// Each fault on the SQLite catalog is made, met by a fresh connection and undone. The check then
// covers the expected message, the unchanged payments, and a following action that succeeds.
TEST_F(OperatorTest, AFaultyCatalogFileIsReportedInTheDatabasesWordsAndTheProgramGoesOn) {
    // Root passes permission bits, so for root the faults are made by other means.
    const bool root = geteuid() == 0;
    const std::string missing = catalogPath + "-missing";
    const QString folder = QFileInfo(QString::fromStdString(catalogPath)).absolutePath();
    // Saved so the folder's permissions can be restored exactly.
    const auto folderOpen = QFile::permissions(folder);
    struct Fault {
        const char* name;
        std::function<bool()> make; // false: this machine cannot make the fault
        std::function<void()> undo;
        bool readable;       // the student is still shown; the fault shows when a payment is saved
        const char* message; // the database's words the operator reads
    };
    const Fault faults[] = {
        {"a read-only file",
         // Root writes through file permissions; the immutable attribute stops it too.
         [&] {
             // For root the immutable attribute is set, and for other users write permission is
             // removed.
             return root ? tryCommand("chattr", {"+i", catalogPath}).succeeded()
                         : tryCommand("chmod", {"a-w", catalogPath}).succeeded();
         },
         [&] {
             // Both commands run whichever way the fault was made. Their failures are ignored.
             tryCommand("chattr", {"-i", catalogPath});
             tryCommand("chmod", {"u+w", catalogPath});
         },
         true, "readonly"},
        {"a file that is not there",
         [&] {
             // Points the program at a path that does not exist. The check after the loop shows
             // that no file was created there.
             useCatalog(sqliteConnectionString(missing));
             return true;
         },
         [&] { useCatalog(sqliteConnectionString(catalogPath)); }, false,
         "unable to open database file"},
        // The installed catalog's folder admits only its group. A user outside
        // it is played by nobody's user id when the tests run as root (root
        // passes every permission), by a folder closed to its own owner otherwise.
        {"a folder the user may not enter",
         [&] {
             // For root, the folder is made owner-only and the effective user becomes 65534. For
             // others, every permission is removed. If setPermissions fails, seteuid is not tried.
             return QFile::setPermissions(folder, root ? QFile::ReadOwner | QFile::WriteOwner |
                                                             QFile::ExeOwner
                                                       : QFile::Permissions()) &&
                    (!root || seteuid(65534) == 0);
         },
         [&] {
             // The effective user id must be restored before the folder's permissions, because the
             // unprivileged user cannot change them.
             if (root && seteuid(0) != 0)
                 std::abort(); // the rest of the run must not go on as nobody
             QFile::setPermissions(folder, folderOpen);
         },
         false, "unable to open database file"},
    };
    // Holds a reference to the fault's undo and calls it when the block ends. This also covers the
    // continue taken when make fails, so a partly made fault is still undone.
    struct Undo {
        const std::function<void()>& undo;
        ~Undo() { undo(); }
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Each fault meets a connection yet to be made.
        DataModule3->ADOConnection1->Close();
        const std::size_t before = boxes.size();
        const std::string payments = scalar("select count(*) from Platej");
        bool shown = false;
        {
            Undo undo{fault.undo};
            // continue leaves the block, so the Undo destructor runs first.
            if (!fault.make())
                continue;
            showStudent("20571");
            // True only when the query is open with exactly one row.
            shown = DataModule3->ADOQuery1->Active() && DataModule3->ADOQuery1->RecordCount() == 1;
            // When the student can still be read, the fault only appears when a payment is saved,
            // so one is attempted.
            if (fault.readable)
                addPayment("касса", "март", "500");
        }
        // Each fault must produce exactly one new box. By this point the fault has already been
        // undone.
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_TRUE(boxes.back().text.contains(fault.message)) << boxes.back().text.toStdString();
        EXPECT_EQ(shown, fault.readable);
        EXPECT_EQ(scalar("select count(*) from Platej"), payments);
        // With the fault gone the next action works.
        click(Form2->BitBtn3);
        EXPECT_EQ(boxes.size(), before + 1);
        EXPECT_TRUE(DataModule3->ADOQuery1->Active());
    }
    // A catalog that is not there is not made.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}
