// The data grid driven headless with real key and mouse events: its looks,
// the moves of the operator and the column layout shared through fields.
#include "controls/TDBText.h"
#include "controls/grid/GridEditor.h"
#include "controls/grid/TDBGrid.h"
#include "data/dataset/TField.h"
#include "tests/controls/ControlsFixture.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// Columns are separated by semicolons; the ":96" after Fakultet fixes that column's width, which
// the first test reads back as 96 while the title keeps only the name.
const QString kStudentColumns = QStringLiteral("Id_zach;Fname;Lname;Fakultet:96;Kurs");

/// Whether the indicator cell of a data row shows an image (any dark pixel).
bool indicatorShown(TDBGrid& grid, int viewRow) {
    // The viewport is grabbed as painted, so the check sees what is drawn on screen and not any
    // state the grid keeps.
    const QImage image = grid.viewport()->grab().toImage();
    // Data rows start below the title row, hence the +1; with a pitch of 20, data row 0 spans y 20
    // to 39.
    const int top = (viewRow + 1) * grid.rowPitch();
    // The first pixel and the last two of the row are skipped, so the lines drawn at the row's
    // borders are not taken for the image.
    for (int y = top + 1; y < top + grid.rowPitch() - 2; ++y) {
        // Only x 1 to 9 is scanned, the narrow strip at the left where the indicator is drawn.
        for (int x = 1; x < 10; ++x) {
            // A gray level under 80 counts as dark, and one such pixel is enough.
            if (qGray(image.pixel(x, y)) < 80)
                return true;
        }
    }
    return false;
}

// Each test gets a three-record student data set, a shown window and a grid owned by that window.
struct GridFixture : testing::Test {
    StudentData data{3};
    std::unique_ptr<QWidget> window = makeShownWindow();
    // The window deletes the grid as its Qt parent. Members are destroyed in reverse order, so the
    // window, and the grid with it, go before data, which the grid still points into.
    TDBGrid* grid = new TDBGrid(window.get());

    void SetUp() override {
        grid->setGeometry(0, 0, 460, 200);
        grid->setDataSource(&data.source);
        grid->show();
        // The grid must have focus for the key events sent by press to reach it, and for the
        // current cell to be highlighted.
        grid->setFocus();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { press(grid, k, m); }
    // A row of -1 addresses the title row, which the click and drag tests use.
    QPoint cellCentre(int row, int column) const { return grid->cellRect(row, column).center(); }
};

} // namespace

TEST_F(GridFixture, ClosedGridShowsListedTitlesAndOneBlankRowAndIgnoresMoves) {
    BoxAnswers boxes;
    // A column list set on a closed grid already gives its titles and widths.
    grid->setColumnList(kStudentColumns);
    ASSERT_EQ(grid->columnCount(), 5);
    EXPECT_EQ(grid->columnTitle(0), "Id_zach");
    EXPECT_EQ(grid->columnTitle(3), "Fakultet");
    EXPECT_EQ(grid->columnWidth(3), 96);
    EXPECT_EQ(grid->columnWidth(0), 64); // no field to measure yet
    // The row count is 0 although one blank row is painted, and a closed grid draws no indicator
    // on it.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(indicatorShown(*grid, 0));

    // On a closed grid none of these keys may enter editing, show a box or open the data set.
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Insert, Qt::Key_F2, Qt::Key_PageDown})
        key(k);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(grid->editorMode());
    // BoxAnswers collects every message box shown, so an empty list proves the Ctrl+Delete brought
    // no confirmation.
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(data.query.Active());

    // A typed character still opens an empty editor, whose every character is refused.
    typeText(grid, QStringLiteral("5ж"));
    // The editor is open but empty, because both typed characters were refused, and the query is
    // still closed.
    EXPECT_TRUE(grid->editorMode());
    EXPECT_EQ(grid->editorText(), QString());
    EXPECT_FALSE(data.query.Active());
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid->editorMode());
    key(Qt::Key_Return); // Enter opens it too
    EXPECT_TRUE(grid->editorMode());
}

// With no list and no data set, the grid has one untitled column of the default width 64.
TEST_F(GridFixture, ClosedGridWithoutColumnListShowsOneUntitledColumn) {
    ASSERT_EQ(grid->columnCount(), 1);
    EXPECT_EQ(grid->columnTitle(0), QString());
    EXPECT_EQ(grid->columnWidth(0), 64);
}

TEST_F(GridFixture, OpenEmptyGridShowsMarkerOnBlankRowAndCtrlDeleteDoesNothing) {
    BoxAnswers boxes;
    // "where 1=0" opens the query with its fields but no rows.
    data.setWhere("where 1=0");
    data.query.Open();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->columnCount(), 5); // default list: every field
    // The indicator is drawn on the blank row even though the row count is 0.
    EXPECT_TRUE(indicatorShown(*grid, 0));
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(boxes.boxes().empty());
    // Closing goes back to the single untitled column and clears the indicator.
    data.query.Close();
    EXPECT_FALSE(indicatorShown(*grid, 0));
    EXPECT_EQ(grid->columnCount(), 1);
}

TEST_F(GridFixture, OpenGridJoinsListedColumnsToFieldsWithoutRegardToCase) {
    // Names are matched to fields without regard to case. A name that matches no field keeps its
    // column, but the column has no field and empty cells.
    grid->setColumnList(QStringLiteral("id_zach;Nosuch;fname"));
    data.query.Open();
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->columnTitle(0), "Id_zach"); // the name the database reports
    EXPECT_EQ(grid->columnTitle(1), "Nosuch");  // stays empty, no error
    EXPECT_EQ(grid->columnField(1), nullptr);
    // cellText takes the row first, then the column.
    EXPECT_EQ(grid->cellText(0, 0), "101");
    EXPECT_EQ(grid->cellText(1, 2), QStringLiteral("Иванова"));
    EXPECT_EQ(grid->cellText(0, 1), QString());
    // Once a field is attached, the width is at least the title's text width plus 4 pixels.
    EXPECT_GE(grid->columnWidth(0), QFontMetrics(grid->font()).horizontalAdvance("Id_zach") + 4);
    EXPECT_TRUE(indicatorShown(*grid, 0));
    // Only the current row, which is row 0 just after opening, carries the indicator.
    EXPECT_FALSE(indicatorShown(*grid, 1));
}

TEST_F(GridFixture, DownOnLastRecordAppendsAndUpDropsTheUntouchedRow) {
    data.query.Open();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // RecNo counts from 1, so two Downs from the first record reach record 3.
    EXPECT_EQ(data.query.RecNo(), 3);
    EXPECT_EQ(data.query.State(), TDataSetState::dsBrowse);

    // Down on the last record appends a row and puts the data set into insert state.
    key(Qt::Key_Down);
    EXPECT_EQ(data.query.State(), TDataSetState::dsInsert);
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->currentRow(), 3);
    key(Qt::Key_Down); // an untouched new row at the end: nothing happens
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(data.query.State(), TDataSetState::dsInsert);

    // Up leaves the untouched new row, which is dropped, and the set returns to browsing on the
    // row above.
    key(Qt::Key_Up);
    EXPECT_EQ(data.query.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->currentRow(), 2);
    // databaseRows counts the rows stored in the database itself, so this shows that the appended
    // row was never posted.
    EXPECT_EQ(data.databaseRows(), 3);
}

TEST_F(GridFixture, TabWalksTheCellsAndWrapsWithoutLeavingTheGrid) {
    // A second focusable widget exists, so Tab could leave the grid if the grid did not keep it.
    auto* other = new QLineEdit(window.get());
    other->setGeometry(0, 210, 100, 20);
    other->show();
    grid->setColumnList(QStringLiteral("Id_zach;Fname"));
    data.query.Open();
    grid->setFocus();
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->currentColumn(), 1);
    // With two columns, Tab from column 1 wraps to column 0 of the next row, and Backtab wraps
    // back the same way.
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->currentColumn(), 0);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_TRUE(grid->hasFocus());
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(GridFixture, KeysMoveByPagesColumnsAndToTheEnds) {
    // Forty rows are more than one page, so paging and scrolling take effect.
    StudentData many(40);
    grid->setDataSource(&many.source);
    many.query.Open();
    // The page size follows from the grid's 200-pixel height, so every expected row is given in
    // terms of it.
    const int page = grid->visibleRowCount();
    // A page of at least 3 rows and fewer than 40 keeps the steps apart and inside the data.
    ASSERT_GT(page, 2);
    ASSERT_LT(page, 40);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int row;
        int column;
    } steps[] = {
        {Qt::Key_PageDown, Qt::NoModifier, page, 0},
        {Qt::Key_Up, Qt::ControlModifier, grid->visibleRowCount() > 0 ? 1 : 0, 0},
        {Qt::Key_End, Qt::ControlModifier, 39, 0},
        {Qt::Key_End, Qt::NoModifier, 39, 4},
        {Qt::Key_Left, Qt::NoModifier, 39, 3},
        {Qt::Key_Left, Qt::ControlModifier, 39, 0},
        {Qt::Key_Right, Qt::ControlModifier, 39, 4},
        {Qt::Key_Home, Qt::NoModifier, 39, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 39 - page, 0},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {Qt::Key_Down, Qt::ControlModifier, page - 1, 0},
    };
    // After PageDown the view scrolled so that the current row is the bottom one.
    steps[1].row = page - page + 1;
    // After each key the current cell is checked, and so is the current row staying within the
    // visible rows topRow to topRow + page - 1.
    for (const Step& s : steps) {
        key(s.key, s.mods);
        EXPECT_EQ(grid->currentRow(), s.row) << QTest::toString(s.key);
        EXPECT_EQ(grid->currentColumn(), s.column) << QTest::toString(s.key);
        EXPECT_LE(grid->topRow(), grid->currentRow());
        EXPECT_LT(grid->currentRow(), grid->topRow() + page);
    }
    // The grid is detached because many is a local and is destroyed before the fixture's grid.
    grid->setDataSource(nullptr);
}

TEST_F(GridFixture, ScrollBarFollowsRecordNumbers) {
    StudentData many(40);
    grid->setDataSource(&many.source);
    many.query.Open();
    QScrollBar* bar = grid->verticalScrollBar();
    const int page = grid->visibleRowCount();
    // The bar runs from 1 to 40 + page - 1, and its value follows the record number; with a page
    // of 8 the maximum is 47.
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 40 + page - 1);
    EXPECT_EQ(bar->pageStep(), page);
    EXPECT_EQ(bar->value(), 1);
    many.query.MoveBy(9);
    EXPECT_EQ(bar->value(), 10);

    const int top = grid->topRow();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); // just below the bottom row
    // topRow counts from 0, so the visible records are numbered top + 1 to top + page; with top 0
    // and a page of 8, the step goes to record 9.
    EXPECT_EQ(many.query.RecNo(), top + page + 1);
    const int topAfter = grid->topRow();
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub); // just above the top row
    // The visible records start at number topAfter + 1, so record topAfter is the one just above
    // them.
    EXPECT_EQ(many.query.RecNo(), topAfter);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    // SliderToMaximum lands on record 40, and the value becomes 40, not the bar's maximum.
    EXPECT_EQ(many.query.RecNo(), 40);
    EXPECT_EQ(bar->value(), 40);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    // A page step back moves by exactly one page of records.
    EXPECT_EQ(many.query.RecNo(), 40 - page);
    bar->setSliderDown(true);
    bar->setSliderPosition(7);
    bar->setSliderDown(false); // thumb released at 7
    // Releasing the thumb at position 7 moves to record 7.
    EXPECT_EQ(many.query.RecNo(), 7);
    grid->setDataSource(nullptr);
}

TEST_F(GridFixture, ClickMovesRecordAndColumnAndASecondClickOpensTheEditor) {
    grid->setColumnList(kStudentColumns);
    data.query.Open();
    // Cell (2, 1) is the third record in the Fname column.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    EXPECT_EQ(data.query.RecNo(), 3);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_FALSE(grid->editorMode());
    // A second click on the current cell opens the editor, filled with the cell's text.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    EXPECT_TRUE(grid->editorMode());
    EXPECT_EQ(grid->editorText(), QStringLiteral("Сидоров"));
    // A click in the title row does not move the record.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(-1, 0));
    EXPECT_EQ(data.query.RecNo(), 3);
}

TEST_F(GridFixture, TwoGridsAndALabelOnOneDataSourceShareTheCurrentRow) {
    auto* second = new TDBGrid(window.get());
    second->setGeometry(0, 205, 460, 50);
    second->setDataSource(&data.source);
    auto* label = new TDBText(window.get());
    label->setDataSource(&data.source);
    label->setDataField(QStringLiteral("fname"));
    second->show();
    // A label bound to a closed data set has an empty caption.
    EXPECT_EQ(label->Caption(), QString());
    data.query.Open();
    EXPECT_EQ(label->Caption(), QStringLiteral("Петров"));
    // A click in the first grid moves the shared record, and the second grid and the label follow
    // it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
    EXPECT_EQ(second->currentRow(), 1);
    EXPECT_EQ(label->Caption(), QStringLiteral("Иванова"));
    // The second grid gets the focus so that the key press reaches it.
    second->setFocus();
    press(second, Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(label->Caption(), QStringLiteral("Сидоров"));
}

TEST_F(GridFixture, ColumnMovedInOneDefaultGridShowsMovedInAnotherOnTheSameDataSet) {
    auto* second = new TDBGrid(window.get());
    second->setGeometry(0, 205, 460, 50);
    second->setDataSource(&data.source);
    second->show();
    // This grid is never shown; only its titles are read.
    auto* fixed = new TDBGrid(window.get());
    fixed->setColumnList(QStringLiteral("Id_zach;Fname;Lname"));
    fixed->setDataSource(&data.source);
    data.query.Open();
    ASSERT_EQ(grid->columnTitle(0), "Id_zach");

    // Drag the first title onto the third column.
    QWidget* vp = grid->viewport();
    const QPoint from = cellCentre(-1, 0);
    const QPoint to = cellCentre(-1, 2);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QTest::mouseMove(vp, from + QPoint(10, 0));
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);

    // Id_zach, dropped on the third column, becomes the third column and the two before it shift
    // left.
    const QStringList moved = {"Fname", "Lname", "Id_zach", "Fakultet", "Kurs"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(grid->columnTitle(c), moved[c]);
        EXPECT_EQ(second->columnTitle(c), moved[c]);
    }
    // The second grid's data follows the new order, so column 2 of row 0 holds the id.
    EXPECT_EQ(second->cellText(0, 2), "101");
    EXPECT_EQ(fixed->columnTitle(0), "Id_zach"); // a fixed list keeps its own order

    // Widening a column by its border widens the field for both default grids.
    const QRect title = grid->cellRect(-1, 0);
    // One pixel right of the first title's right edge is the column border, where the resize
    // starts.
    const QPoint edge(title.right() + 1, title.center().y());
    QTest::mousePress(vp, Qt::LeftButton, {}, edge);
    QTest::mouseMove(vp, edge + QPoint(60, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, edge + QPoint(60, 0));
    // The drag moves 60 pixels; the check asks only for more than 40 extra, which leaves room for
    // rounding.
    EXPECT_GT(grid->columnWidth(0), title.width() + 40);
    EXPECT_EQ(second->columnWidth(0), grid->columnWidth(0));

    // Reopening makes the fields afresh: the table's order again.
    data.query.Close();
    data.query.Open();
    EXPECT_EQ(second->columnTitle(0), "Id_zach");
}

TEST_F(GridFixture, FieldsRemadeWhileControlsAreDisabledAreNeverRead) {
    auto* label = new TDBText(window.get());
    label->setDataSource(&data.source);
    label->setDataField(QStringLiteral("Fname"));
    data.query.Open();
    data.query.DisableControls();
    data.query.Close();
    data.setWhere("where Id_zach=102");
    data.query.Open(); // new fields; the controls have not heard of them
    // Only live fields may be read (a freed one would be found by the sanitizer build).
    const QString shown = grid->cellText(0, 0);
    EXPECT_TRUE(shown.isEmpty() || shown == "102") << shown.toStdString();
    (void)grid->viewport()->grab();
    // The label may hold no field at all, but any field it holds must belong to the query.
    if (TField* field = label->Field()) {
        EXPECT_EQ(field->DataSet(), &data.query);
    }
    // EnableControls brings the grid and the label up to date with the reopened one-row result.
    data.query.EnableControls();
    EXPECT_EQ(grid->cellText(0, 0), "102");
    EXPECT_EQ(label->Caption(), QStringLiteral("Иванова"));
}

TEST_F(GridFixture, CurrentCellIsHighlightedOnlyWhileTheGridHasFocus) {
    auto* other = new QLineEdit(window.get());
    other->setGeometry(0, 210, 100, 20);
    other->show();
    data.query.Open();
    grid->setCurrentColumn(1);
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    // The pixel at (1, 1) inside the cell rectangle is sampled, which stays clear of the cell's
    // border line.
    auto background = [&](int row, int column) {
        const QImage image = grid->viewport()->grab().toImage();
        return QColor(image.pixel(grid->cellRect(row, column).topLeft() + QPoint(1, 1)));
    };
    grid->setFocus();
    EXPECT_EQ(background(0, 1), highlight);
    EXPECT_NE(background(0, 0), highlight);
    EXPECT_NE(background(1, 1), highlight);
    // Once focus moves to the line edit, the current cell is no longer highlighted.
    other->setFocus();
    EXPECT_NE(background(0, 1), highlight);
    EXPECT_TRUE(indicatorShown(*grid, 0)); // the indicator alone marks the current row
}
