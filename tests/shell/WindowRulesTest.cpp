// The shared window rules, driven on real top-level windows under the
// offscreen platform.
#include "data/values/Exceptions.h"
#include "shell/MessageBoxes.h"
#include "shell/TApplication.h"
#include "shell/TForm.h"
#include "tests/support/MessageBoxes.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A dialog whose one button always throws a database error through guarded(). It counts clicks and
// closes so that a test can check the error was reported and the close handler ran once.
class Dialog : public TForm {
public:
    Dialog() {
        button = new QPushButton(QStringLiteral("Run"), this);
        // The test below expects this throw to come out as exactly one recorded critical box, with
        // the application's title, while the dialog stays modal.
        QObject::connect(button, &QPushButton::clicked, this, guarded([this] {
                             ++clicks;
                             throw EDatabaseError(
                                 "ADOQuery1: Cannot perform this operation on a closed dataset");
                         }));
    }
    QPushButton* button;
    int clicks = 0;
    int closes = 0;

protected:
    // Every close of this dialog must arrive with the default caHide action, so closing hides the
    // window rather than ending anything.
    void FormClose(TCloseAction& action) override {
        ++closes;
        EXPECT_EQ(action, TCloseAction::caHide);
    }
};

// Filled by Application->CreateForm in the last test, which then expects DestroyComponents to set
// them back to null.
Dialog* MainDialog = nullptr;
Dialog* OtherDialog = nullptr;

} // namespace

TEST(WindowRules, ShowingAVisibleWindowModallyFails) {
    Dialog d;
    d.Show();
    try {
        d.ShowModal();
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Cannot make a visible window modal");
    }
}

TEST(WindowRules, ErrorInModalHandlerIsShownAndDialogStaysModal) {
    testsupport::RecordedBoxes recorded(QMessageBox::Ok);
    Dialog owner;
    owner.Show();
    Dialog dialog;
    bool stillModal = false, ownerDisabled = false;
    // The zero-delay timer fires only once ShowModal's own loop is running, so the click lands
    // while the dialog is modal. Close then ends that loop, which makes ShowModal return mrCancel.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(dialog.button, Qt::LeftButton);
        stillModal = dialog.isVisible() && dialog.IsModal();
        ownerDisabled = !owner.isEnabled();
        dialog.Close();
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_TRUE(stillModal);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(dialog.closes, 1);
    ASSERT_EQ(recorded.boxes().size(), 1u);
    EXPECT_EQ(recorded.boxes()[0].text,
              "ADOQuery1: Cannot perform this operation on a closed dataset.");
    EXPECT_EQ(recorded.boxes()[0].caption, Application->Title());
    EXPECT_EQ(recorded.boxes()[0].icon, QMessageBox::Critical);
}

struct Unbuildable : TForm {
    Unbuildable() { throw EInvalidOperation("cannot build"); }
};
Unbuildable* Broken = nullptr;

// When a form's constructor throws, CreateForm must pass the exception on, leave the variable null
// and name no main form.
TEST(WindowRules, VariableIsClearedWhenConstructionFails) {
    EXPECT_THROW(Application->CreateForm(Broken), EInvalidOperation);
    EXPECT_EQ(Broken, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(WindowRules, AbortShowsNothing) {
    testsupport::RecordedBoxes recorded(QMessageBox::Ok);
    // EAbort is the silent exception: handling it records no box at all.
    Application->HandleException(EAbort(""));
    EXPECT_TRUE(recorded.boxes().empty());
}

TEST(WindowRules, ClosingAWindowHidesItAndClosingTheMainFormEndsTheRun) {
    // Must run last in this process: it ends the run loop of the one application.
    Application->CreateForm(MainDialog);
    Application->CreateForm(OtherDialog);
    ASSERT_EQ(Application->MainForm(), MainDialog);
    // Runs inside Application->Run. Closing the other form only hides it and leaves the run going,
    // while closing the main form ends the loop even when that form is hidden.
    QTimer::singleShot(0, [] {
        OtherDialog->Show();
        OtherDialog->close(); // the title-bar button
        EXPECT_FALSE(OtherDialog->isVisible());
        EXPECT_FALSE(Application->Terminated());
        MainDialog->Hide(); // hidden, as after the splash
        MainDialog->Close();
    });
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_TRUE(Application->Terminated());
    // DestroyComponents deletes the forms CreateForm made and clears the variables that held them,
    // but it does not restart the ended run.
    Application->DestroyComponents();
    EXPECT_EQ(MainDialog, nullptr);
    EXPECT_EQ(OtherDialog, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_TRUE(Application->Terminated()); // an ended run stays ended
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Made after gtest has taken its own flags, and kept alive through every test; Application and
    // Run in the tests refer to this object.
    TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
