// What the program tells a screen reader while the operator types and moves:
// recorded where Qt hands its accessibility events to the bus. Runs on a real
// X server with the accessibility bus (run-with-accessibility-bus), the only
// place where Qt sends these events at all.
#include "controls/grid/GridEditor.h"
#include "controls/grid/TDBGrid.h"
#include "shell/TApplication.h"
#include "shell/TForm.h"
#include "tests/controls/ControlsFixture.h"
#include "ui/main/Unit8.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace controlstest;

namespace {

/// One event as the bus would carry it: its kind, what it is about and the
/// text it carries.
struct Heard {
    QAccessible::Event type;
    QObject* object;
    QString about; ///< "cell R,C" for a grid cell
    QString text;
};

std::vector<Heard> heard;

QString textOf(QAccessibleEvent* event) {
    switch (event->type()) {
    case QAccessible::TextInserted:
        return static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
    case QAccessible::TextRemoved:
        return static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
    case QAccessible::TextUpdated: {
        const auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        return update->textRemoved() + QLatin1Char('|') + update->textInserted();
    }
    default:
        return {};
    }
}

void record(QAccessibleEvent* event) {
    QString about;
    QAccessibleInterface* iface = event->accessibleInterface();
    if (iface && iface->role() == QAccessible::Cell && iface->tableCellInterface()) {
        const QAccessibleTableCellInterface* cell = iface->tableCellInterface();
        about = QStringLiteral("cell %1,%2").arg(cell->rowIndex()).arg(cell->columnIndex());
    }
    heard.push_back({event->type(), event->object(), about, textOf(event)});
}

/// Lets the program finish what the last action queued.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// ---- the password box ------------------------------------------------------

TEST(ScreenReaderEvents, PasswordBoxSendsItsMaskNeverTheTypedText) {
    TForm8 window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.Edit1->setFocus();
    heard.clear();

    typeText(window.Edit1, QStringLiteral("0918"));
    press(window.Edit1, Qt::Key_Backspace);
    window.Edit1->setText(QStringLiteral("4321")); // a whole new text, as set over the bus
    window.Edit1->selectAll();
    press(window.Edit1, Qt::Key_Delete);
    settle();

    QStringList texts;
    for (const Heard& h : heard)
        if (h.object == window.Edit1 && !h.text.isEmpty())
            texts << h.text;
    EXPECT_EQ(texts.join(QLatin1Char(' ')).toStdString(), "* * * * * ***|**** ****")
        << "inserted one by one, removed, replaced, removed: each as the box shows it";

    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window.Edit1);
    window.Edit1->setText(QStringLiteral("0918"));
    EXPECT_EQ(box->textInterface()->text(0, 4), QString());
    EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("****"));
}

TEST(ScreenReaderEvents, AnEditBoxTakingTheFocusSaysSoBeforeItsCaret) {
    TForm window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(QStringLiteral("Петров"), &window);
    second->move(0, 30);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    settle();

    for (const char* how : {"by Tab", "by Shift+Tab"}) {
        QLineEdit* target = focused(&window) == first ? second : first;
        heard.clear();
        press(&window, std::string(how) == "by Tab" ? Qt::Key_Tab : Qt::Key_Backtab);
        settle();
        ASSERT_EQ(focused(&window), target) << how;
        QStringList told;
        for (const Heard& h : heard)
            if (h.object == target)
                told << QString::number(h.type, 16);
        // The kinds in hexadecimal: 8005 is the focus, 11b the caret, 121 the selection.
        const std::string sequence = told.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(sequence.rfind("8005", 0), 0u) << how << ": " << sequence;
        EXPECT_EQ(told.count(QStringLiteral("8005")), 1) << how << ": " << sequence;
    }
}

// ---- the grid's current cell -----------------------------------------------

struct GridMoves : testing::Test {
    StudentData data{4};
    std::unique_ptr<QWidget> window = makeShownWindow();
    TDBGrid* grid = new TDBGrid(window.get());
    QPushButton* elsewhere = new QPushButton(QStringLiteral("Другое"), window.get());

    void SetUp() override {
        grid->setGeometry(0, 40, 460, 200);
        grid->setColumnList(QStringLiteral("Id_zach;Fname;Lname;Kurs"));
        grid->setDataSource(&data.source);
        elsewhere->setGeometry(0, 0, 80, 30);
        grid->show();
        elsewhere->show();
        data.query.Open();
        elsewhere->setFocus();
        settle();
    }

    /// What the screen reader is told has the focus after an action, in
    /// order: a grid cell, the cell editor, or the grid itself.
    std::string focusAfter(const std::function<void()>& action) {
        heard.clear();
        action();
        settle();
        QStringList focus;
        for (const Heard& h : heard) {
            if (h.type != QAccessible::Focus)
                continue;
            if (!h.about.isEmpty())
                focus << h.about;
            else if (h.object == grid->editor())
                focus << QStringLiteral("editor");
            else if (h.object == grid)
                focus << QStringLiteral("grid");
        }
        return focus.join(QStringLiteral(", ")).toStdString();
    }
    void key(Qt::Key k) { press(grid, k); }
    void click(int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->cellRect(row, column).center());
    }
};

TEST_F(GridMoves, EveryMoveOfTheCurrentCellIsAnnouncedOnce) {
    struct Step {
        const char* what;
        std::function<void(GridMoves&)> action;
        std::string announced;
    };
    const Step steps[] = {
        {"the grid takes the focus", [](GridMoves& t) { t.grid->setFocus(Qt::TabFocusReason); },
         "grid, cell 0,0"},
        {"Right", [](GridMoves& t) { t.key(Qt::Key_Right); }, "cell 0,1"},
        {"End", [](GridMoves& t) { t.key(Qt::Key_End); }, "cell 0,3"},
        {"Left", [](GridMoves& t) { t.key(Qt::Key_Left); }, "cell 0,2"},
        {"Home", [](GridMoves& t) { t.key(Qt::Key_Home); }, "cell 0,0"},
        {"Down", [](GridMoves& t) { t.key(Qt::Key_Down); }, "cell 1,0"},
        {"a click on another row and column", [](GridMoves& t) { t.click(3, 2); }, "cell 3,2"},
        {"a click on another column", [](GridMoves& t) { t.click(3, 1); }, "cell 3,1"},
        {"Up", [](GridMoves& t) { t.key(Qt::Key_Up); }, "cell 2,1"},
        {"Shift+Tab on to the row above",
         [](GridMoves& t) {
             t.key(Qt::Key_Home);
             t.key(Qt::Key_Backtab);
         },
         "cell 1,3"},
        {"F2 opens the cell editor", [](GridMoves& t) { t.key(Qt::Key_F2); }, "editor"},
        {"Escape closes it", [](GridMoves& t) { t.key(Qt::Key_Escape); }, "grid, cell 1,3"},
        {"Tab on to the next row", [](GridMoves& t) { t.key(Qt::Key_Tab); }, "cell 2,0"},
    };
    for (const Step& step : steps)
        EXPECT_EQ(focusAfter([&] { step.action(*this); }), step.announced) << step.what;
}

TEST_F(GridMoves, NothingIsAnnouncedWhileTheGridHasNoFocus) {
    EXPECT_EQ(focusAfter([&] { data.query.Next(); }), std::string());
    EXPECT_EQ(focusAfter([&] { grid->setCurrentColumn(2); }), std::string());
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    // The bridge to the bus comes up once the event loop has run a little.
    QElapsedTimer waited;
    waited.start();
    while (!QAccessible::isActive() && waited.elapsed() < 10000)
        QTest::qWait(20);
    if (!QAccessible::isActive()) {
        fprintf(stderr, "no accessibility bus: run under run-with-accessibility-bus\n");
        return 1;
    }
    // Ahead of any window: the program's own filters come in front of it.
    QAccessible::installUpdateHandler(record);
    return RUN_ALL_TESTS();
}
