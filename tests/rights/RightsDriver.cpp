// The program's windows driven by one operating-system account against the
// server in ZEMT_TEST_PG, which knows the account by peer authentication.
// Run by rights-test under runuser, one suite per account: Operator, Reader,
// NoRole. What the server stored is checked there, past the program; here
// only what the person at the windows sees.
#include "tests/ui/WindowSetFixture.h"
#include "ui/dialogs/Unit4.h"
#include "ui/dialogs/Unit5.h"
#include "ui/dialogs/Unit6.h"
#include "ui/main/Unit8.h"

namespace {

class AtTheWindows : public WindowSetTest {
protected:
    void SetUp() override {
        if (testsupport::testPgConninfo().empty())
            GTEST_SKIP() << "no PostgreSQL server";
        WindowSetTest::SetUp();
        useCatalog(testsupport::postgresConnectionString());
    }

    /// The operator password: the program's own gate, which the server does not rely on.
    void unlock() {
        whileModal(Form8, [] {
            type(Form8->Edit1, "0917");
            click(Form8->Button1);
        });
        Form2->N2Click();
        ASSERT_FALSE(Form2->BitBtn4->isHidden());
    }

    static void showStudent(const QString& recordBook) {
        Form2->RadioButton1->setChecked(true);
        Form2->Edit1->setText(recordBook);
        click(Form2->BitBtn1);
    }

    /// Payment for the shown student; whether the dialog was still open after
    /// "Добавить" failed (one that succeeded closes it once the handler is done).
    bool pay(const QString& cashier, const QString& sum) {
        bool stillOpen = false;
        whileModal(Form4, [&] {
            Form4->ComboBox1->setCurrentIndex(4); // май
            Form4->Edit2->setText(cashier);
            Form4->Edit1->setText(sum);
            click(Form4->BitBtn1);
            stillOpen = Form4->isVisible();
        });
        click(Form2->BitBtn4);
        return stillOpen;
    }

    /// Removal of the shown student, confirmed.
    void removeShownStudent() {
        whileModal(Form5, [this] {
            answers = {QMessageBox::Ok};
            click(Form5->BitBtn1);
        });
        click(Form2->BitBtn5);
    }

    /// Check-in of the shown student into the first empty room; whether the
    /// dialog was still open afterwards.
    bool checkIntoEmptyRoom() {
        bool stillOpen = false;
        whileModal(Form6, [&] {
            click(Form6->BitBtn1);
            stillOpen = Form6->isVisible();
        });
        click(Form2->BitBtn6);
        return stillOpen;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const MessageBoxRequest& box : boxes)
            out.push_back(box.text.toStdString());
        return out;
    }
};

using Operator = AtTheWindows;
using Reader = AtTheWindows;
using NoRole = AtTheWindows;

using Texts = std::vector<std::string>;

TEST_F(Operator, PaysRemovesAndChecksIn) {
    unlock();
    showStudent("20571");
    pay("касса оператора", "615");
    // Recorded: the payment table is read again.
    EXPECT_TRUE(DataModule3->ADOTable3->Active());
    showStudent("99001");
    removeShownStudent();
    EXPECT_EQ(DataModule3->ADOQuery1->RecordCount(), 0);
    showStudent("99002");
    EXPECT_TRUE(checkIntoEmptyRoom());
    EXPECT_EQ(texts(), Texts{"Delete record?"});
}

TEST_F(Reader, IsRefusedWithTheServersMessageAndTheProgramGoesOn) {
    unlock();
    showStudent("20571");
    EXPECT_TRUE(pay("касса читателя", "616"));
    EXPECT_FALSE(DataModule3->ADOTable3->Active());
    EXPECT_EQ(Form4->Edit2->text(), "касса читателя");
    EXPECT_EQ(Form4->Edit1->text(), "616");

    showStudent("99003");
    removeShownStudent();
    EXPECT_EQ(DataModule3->ADOQuery1->RecordCount(), 1);
    EXPECT_EQ(DataModule3->ADOQuery1->State(), TDataSetState::dsBrowse);

    EXPECT_TRUE(checkIntoEmptyRoom());
    EXPECT_EQ(texts(), (Texts{"permission denied for table platej.", "Delete record?",
                              "permission denied for table student.",
                              "permission denied for table vselenie."}));
    for (const MessageBoxRequest& box : boxes) {
        if (box.text.startsWith("permission")) {
            EXPECT_EQ(box.icon, QMessageBox::Critical);
        }
    }

    // Reading goes on as before.
    showStudent("20571");
    EXPECT_EQ(DataModule3->ADOQuery1->RecordCount(), 1);
    EXPECT_EQ(boxes.size(), 4u);
}

TEST_F(NoRole, CannotConnectAndSeesTheServersMessage) {
    showStudent("20571");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.indexOf("permission denied for database \"ZEMT\""), -1)
        << boxes[0].text.toStdString();
    EXPECT_FALSE(DataModule3->ADOQuery1->Active());
}

} // namespace
