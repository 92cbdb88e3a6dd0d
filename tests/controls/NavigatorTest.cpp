// The navigator bar: enable rules through the data set's states, Press
// button, the delete confirmation, the layout rule and clicks.
#include "controls/navigator/TDBNavigator.h"
#include "data/values/Exceptions.h"
#include "tests/controls/ControlsFixture.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace controlstest;

namespace {

/// Enabled buttons as a string of ten '1'/'0' in index order.
std::string enabledPattern(const TDBNavigator& bar) {
    std::string pattern;
    // The buttons are visited in TNavigateBtn index order, the order written out in the header
    // comment of the enable test.
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        pattern += bar.button(static_cast<TNavigateBtn>(i))->isEnabled() ? '1' : '0';
    return pattern;
}

struct NavigatorFixture : testing::Test {
    StudentData data{3};
    std::unique_ptr<QWidget> window = makeShownWindow();
    // The window owns the bar, and it is destroyed before data, which the bar points into.
    TDBNavigator* bar = new TDBNavigator(window.get());

    void SetUp() override {
        bar->setGeometry(0, 0, 240, 25);
        bar->setDataSource(&data.source);
        bar->show();
    }
};

} // namespace

TEST_F(NavigatorFixture, EnableTableFollowsTheDataSet) {
    //                                    First Prior Next Last Ins Del Edit Post Canc Refr
    EXPECT_EQ(enabledPattern(*bar), "0000000000") << "closed";

    data.setWhere("where 1=0");
    data.query.Open();
    // On an empty open set, only Insert, Delete and Refresh are enabled.
    EXPECT_EQ(enabledPattern(*bar), "0000101001") << "empty";
    data.query.Close();

    data.setWhere("where Id_zach=101");
    data.query.Open();
    // Just after opening, Next and Last are on even with one row; the move by nbNext leaves RecNo
    // at 1 and only then turns them off.
    EXPECT_EQ(enabledPattern(*bar), "0011111001") << "single row, just opened";
    bar->BtnClick(nbNext);
    EXPECT_EQ(data.query.RecNo(), 1);
    EXPECT_EQ(enabledPattern(*bar), "1100111001") << "single row after nbNext";
    data.query.Close();

    data.setWhere("");
    data.query.Open();
    EXPECT_EQ(enabledPattern(*bar), "0011111001") << "first";
    bar->BtnClick(nbNext);
    bar->BtnClick(nbPrior);
    // Back on the first row by nbPrior, First and Prior stay on; only a further nbPrior that finds
    // the start turns them off.
    EXPECT_EQ(enabledPattern(*bar), "1111111001") << "back on the first row by nbPrior";
    bar->BtnClick(nbPrior);
    EXPECT_EQ(enabledPattern(*bar), "0011111001") << "nbPrior once more";
    bar->BtnClick(nbLast);
    EXPECT_EQ(enabledPattern(*bar), "1100111001") << "last";

    bar->BtnClick(nbEdit);
    // While editing, Next, Last and Edit are off, and Post and Cancel are on.
    EXPECT_EQ(enabledPattern(*bar), "1100110111") << "editing";
    bar->BtnClick(nbCancel);
    EXPECT_EQ(enabledPattern(*bar), "1100111001") << "after nbCancel";
    bar->BtnClick(nbInsert);
    EXPECT_EQ(data.query.State(), TDataSetState::dsInsert);
    // substr(6) checks only Edit, Post, Cancel and Refresh.
    EXPECT_EQ(enabledPattern(*bar).substr(6), "0111") << "inserting";

    bar->setEnabled(false);
    EXPECT_EQ(enabledPattern(*bar), "0000000000") << "bar disabled";
    // Enabling the bar again restores the pattern that the data set's state gives.
    bar->setEnabled(true);
    EXPECT_EQ(enabledPattern(*bar).substr(6), "0111");
    data.query.Close();
    EXPECT_EQ(enabledPattern(*bar), "0000000000") << "closed again";
}

TEST_F(NavigatorFixture, DeletePressedFromCodeOnClosedAndEmptyDataSets) {
    BoxAnswers boxes;
    // Only Delete is listed as visible, and then the whole bar is hidden, yet BtnClick still acts.
    bar->setVisibleButtons(QStringLiteral("nbDelete"));
    bar->hide(); // Press button ignores whether the bar or the button shows
    bar->BtnClick(nbDelete);
    // On a closed set, nbDelete shows no confirmation.
    EXPECT_TRUE(boxes.boxes().empty());

    data.setWhere("where 1=0");
    data.query.Open();
    try {
        // On an empty open set, the confirmation box is shown first and the delete then throws, so
        // exactly one box is recorded.
        bar->BtnClick(nbDelete);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "ADOQuery1: Cannot perform this operation on an empty dataset");
    }
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Delete record?");
    EXPECT_EQ(boxes.boxes()[0].caption, "Confirm");
}

TEST_F(NavigatorFixture, DeleteAsksAndCancelLeavesTheRecord) {
    BoxAnswers boxes(QMessageBox::Cancel);
    data.query.Open();
    bar->BtnClick(nbNext);
    bar->BtnClick(nbDelete);
    EXPECT_EQ(data.databaseRows(), 3);
    // After the cancelled delete, the current record is still the second one.
    EXPECT_EQ(data.query.RecNo(), 2);
    boxes.answerWith(QMessageBox::Ok);
    // A real mouse click asks the same question, now answered with Ok.
    QTest::mouseClick(bar->button(nbDelete), Qt::LeftButton);
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(data.databaseRows(), 2);
    EXPECT_EQ(data.query.RecordCount(), 2);
}

TEST_F(NavigatorFixture, ClicksActOnlyOnEnabledButtonsAndErrorsGoToTheErrorDisplay) {
    BoxAnswers boxes;
    data.query.Open();
    // A click on a disabled button does nothing.
    QTest::mouseClick(bar->button(nbPrior), Qt::LeftButton); // disabled at the first row
    EXPECT_EQ(data.query.RecNo(), 1);
    QTest::mouseClick(bar->button(nbLast), Qt::LeftButton);
    EXPECT_EQ(data.query.RecNo(), 3);

    // A post that the database refuses is shown; the row stays pending.
    QTest::mouseClick(bar->button(nbEdit), Qt::LeftButton);
    // The database refuses this value, so the post below fails.
    data.query.FieldByName("Kurs")->setAsInteger(9);
    QTest::mouseClick(bar->button(nbPost), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    // After the failure the row stays in edit state, and the error is shown in a box with the
    // critical icon.
    EXPECT_EQ(data.query.State(), TDataSetState::dsEdit);
}

TEST(NavigatorLayout, ShownButtonsShareTheWidthAndTheBarIsCutToAMultiple) {
    struct Case {
        const char* buttons;
        int width;
        int each;
    } cases[] = {
        {"nbFirst,nbPrior,nbNext,nbLast,nbEdit,nbPost,nbCancel", 231, 33},
        {"nbEdit,nbPost,nbCancel,nbRefresh", 216, 54},
        {"", 240, 24},
        {"nbDelete", 137, 137},
        {"nbInsert,nbRefresh", 204, 102},
        {"nbInsert,nbRefresh", 205, 102}, // cut down to 204
        {"", 100, 20},                    // never narrower than 20 per button
    };
    for (const Case& c : cases) {
        TDBNavigator bar;
        bar.setVisibleButtons(QString::fromLatin1(c.buttons));
        bar.resize(c.width, 10);
        bar.show();
        // An empty list shows all ten buttons.
        const int shown = c.buttons[0] ? int(QString::fromLatin1(c.buttons).count(',')) + 1 : 10;
        // The bar's width is cut to a multiple of the buttons shown. With 2 buttons at 205, each
        // is 102 and the bar 204; with 10 at 100, each is raised to 20 and the bar is 200.
        EXPECT_EQ(bar.width(), c.each * shown) << c.buttons << " " << c.width;
        EXPECT_EQ(bar.height(), 18);
        // Buttons are laid out from the left in index order, and hidden ones take no place.
        int x = 0;
        for (int i = 0; i < kNavigatorButtonCount; ++i) {
            const auto kind = static_cast<TNavigateBtn>(i);
            if (!bar.isButtonShown(kind))
                continue;
            EXPECT_EQ(bar.button(kind)->geometry(), QRect(x, 0, c.each, 18)) << c.buttons;
            x += c.each;
        }
    }
}

TEST(NavigatorLayout, ButtonsCarryNoTooltipsAndPriorAndNextRepeat) {
    TDBNavigator bar;
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        QAbstractButton* b = bar.button(static_cast<TNavigateBtn>(i));
        EXPECT_TRUE(b->toolTip().isEmpty());
        // Only Prior and Next repeat, with a 400 ms delay and then every 100 ms.
        const bool repeats = i == nbPrior || i == nbNext;
        EXPECT_EQ(b->autoRepeat(), repeats);
        if (repeats) {
            EXPECT_EQ(b->autoRepeatDelay(), 400);
            EXPECT_EQ(b->autoRepeatInterval(), 100);
        }
    }
}

TEST_F(NavigatorFixture, NextRepeatsWhileHeldAndOnceMoreOnRelease) {
    StudentData many(40);
    bar->setDataSource(&many.source);
    many.query.Open();
    QAbstractButton* next = bar->button(nbNext);
    // The press alone does not move; repeats move while the button is held.
    QTest::mousePress(next, Qt::LeftButton);
    EXPECT_EQ(many.query.RecNo(), 1); // nothing on the press itself
    // The test polls every 20 ms for up to 10 seconds until repeats reach record 4.
    QDeadlineTimer patience(10000);
    while (many.query.RecNo() < 4 && !patience.hasExpired())
        QTest::qWait(20);
    ASSERT_GE(many.query.RecNo(), 4);
    const int held = many.query.RecNo();
    QTest::mouseRelease(next, Qt::LeftButton);
    // The release moves once more.
    EXPECT_EQ(many.query.RecNo(), held + 1);
    // The bar is detached before the local many is destroyed.
    bar->setDataSource(nullptr);
}
