// What assistive technology reads: the grid as a table, the label's text,
// the navigator's buttons with their Russian names and enabled state.
#include "controls/TDBText.h"
#include "controls/grid/TDBGrid.h"
#include "controls/navigator/TDBNavigator.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/Catalogs.h"

#include <QAbstractButton>
#include <QAccessible>
#include <gtest/gtest.h>

using namespace controlstest;

TEST(Accessibility, AFilledGridReadsAsATableOfTitlesAndCells) {
    StudentData data(3);
    auto window = makeShownWindow();
    auto* grid = new TDBGrid(window.get());
    grid->setGeometry(0, 0, 460, 200);
    grid->setColumnList(QStringLiteral("Id_zach;Fname;Kurs"));
    grid->setDataSource(&data.source);
    grid->show();

    // Reads the grid the way assistive technology does, through Qt's accessibility interfaces.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    // Before the query opens, the table reports no rows but still takes its column titles from the
    // column list.
    EXPECT_EQ(table->rowCount(), 0); // closed: no data rows
    EXPECT_EQ(table->columnDescription(1), "Fname");

    // Open followed by Next makes the second record current, which the selection checks below
    // expect at row 1.
    data.query.Open();
    data.query.Next();
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 3);
    QStringList titles;
    for (int c = 0; c < 3; ++c)
        titles << table->columnDescription(c);
    EXPECT_EQ(titles, QStringList({"Id_zach", "Fname", "Kurs"}));

    // Holds the cell texts row by row; the index is r * 3 + c, so row 2, column 1 is index 7,
    // "Сидоров".
    const QStringList expected = {"101", QStringLiteral("Петров"),  "1",
                                  "102", QStringLiteral("Иванова"), "2",
                                  "103", QStringLiteral("Сидоров"), "3"};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            QAccessibleInterface* cell = table->cellAt(r, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->text(QAccessible::Name), expected[r * 3 + c]);
            QAccessibleTableCellInterface* info = cell->tableCellInterface();
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->rowIndex(), r);
            // Each cell must have exactly one header cell, and its name must be that column's
            // title.
            ASSERT_EQ(info->columnHeaderCells().size(), 1);
            EXPECT_EQ(info->columnHeaderCells()[0]->text(QAccessible::Name), titles[c]);
            // A cell must be a child of the table and must round-trip through indexOfChild, so a
            // reader can walk from table to cell and back.
            EXPECT_EQ(cell->parent(), iface);
            EXPECT_EQ(iface->child(iface->indexOfChild(cell)), cell);
        }
    }
    // The current cell is the selected one.
    ASSERT_EQ(table->selectedCellCount(), 1);
    EXPECT_EQ(table->selectedCells()[0], table->cellAt(1, 0));
    EXPECT_TRUE(table->cellAt(1, 0)->state().selected);
    EXPECT_EQ(iface->focusChild(), table->cellAt(1, 0));

    // Setting a cell's value edits it through the cell editor, as typing would.
    QAccessibleInterface* kurs = table->cellAt(2, 2);
    // Cell (2, 2) is the third record's Kurs; writing to it moves the data set there and starts
    // editing, so RecNo becomes 3.
    kurs->setText(QAccessible::Value, "5");
    EXPECT_EQ(data.query.RecNo(), 3);
    EXPECT_EQ(data.query.State(), TDataSetState::dsEdit);
    EXPECT_EQ(kurs->text(QAccessible::Value), "5");
    // Post writes the value to the SQLite file, and a direct query reads it back from there.
    data.query.Post();
    EXPECT_EQ(
        testsupport::queryScalarSqlite(data.path, "select Kurs from student where Id_zach=103"),
        "5");
    // A value the field refuses does not reach it.
    kurs->setText(QAccessible::Value, "abc");
    EXPECT_EQ(kurs->text(QAccessible::Value), "5");
    EXPECT_EQ(data.query.State(), TDataSetState::dsBrowse);
}

TEST(Accessibility, LabelAndNavigatorButtons) {
    StudentData data(1);
    TDBText label;
    label.setDataSource(&data.source);
    label.setDataField("Fname");
    TDBNavigator bar;
    bar.setDataSource(&data.source);
    // The query opens only after the label and navigator are bound, so both read its first record.
    data.query.Open();

    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(&label);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->role(), QAccessible::StaticText);
    EXPECT_EQ(text->text(QAccessible::Name), QStringLiteral("Петров"));

    const QStringList names = {QStringLiteral("Первая"),    QStringLiteral("Предыдущая"),
                               QStringLiteral("Следующая"), QStringLiteral("Последняя"),
                               QStringLiteral("Вставить"),  QStringLiteral("Удалить"),
                               QStringLiteral("Изменить"),  QStringLiteral("Сохранить"),
                               QStringLiteral("Отменить"),  QStringLiteral("Обновить")};
    // Buttons are looked up by TNavigateBtn index, in the same order as the names list.
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        QAbstractButton* button = bar.button(static_cast<TNavigateBtn>(i));
        QAccessibleInterface* b = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->role(), QAccessible::Button);
        EXPECT_EQ(b->text(QAccessible::Name), names[i]);
        EXPECT_TRUE(b->text(QAccessible::Description).isEmpty());
        // The accessible disabled flag must match the widget's own enabled state for every button.
        EXPECT_EQ(b->state().disabled, !button->isEnabled()) << i;
    }
    // With one record on the first row, Prior is disabled while Edit stays available.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(bar.button(nbPrior))->state().disabled);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(bar.button(nbEdit))->state().disabled);
}
