// The field label, and binding by data-source name through the data module.
#include "controls/TDBText.h"
#include "controls/grid/TDBGrid.h"
#include "controls/navigator/TDBNavigator.h"
#include "data/module/Unit3.h"
#include "data/values/Exceptions.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/Catalogs.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace controlstest;

// The caption is empty while the set is closed or empty. It shows a value written into an inserted
// row, then follows the current record.
TEST(FieldLabel, TextFollowsTheCurrentRecordAndIsEmptyWhenClosedOrEmpty) {
    StudentData data(2);
    TDBText label;
    label.setObjectName("DBText1");
    label.setDataSource(&data.source);
    label.setDataField("Id_zach");
    EXPECT_EQ(label.Caption(), QString());

    data.setWhere("where 1=0");
    data.query.Open();
    EXPECT_EQ(label.Caption(), QString());
    data.query.Insert();
    // The label updates on the field write alone, while the row is still in insert state and not
    // yet posted.
    data.query.FieldByName("Id_zach")->setAsInteger(555);
    EXPECT_EQ(label.Caption(), "555"); // the value written so far into the new row
    data.query.Close();
    EXPECT_EQ(label.Caption(), QString());

    // An empty where clause brings back every row.
    data.setWhere("");
    data.query.Open();
    EXPECT_EQ(label.Caption(), "101");
    data.query.Next();
    EXPECT_EQ(label.Caption(), "102");
}

TEST(FieldLabel, ShowsAnAmpersandAsItself) {
    StudentData data(1);
    testsupport::execSqlite(data.path, "update student set Fname='Tom & Jerry'");
    TDBText label;
    label.setDataSource(&data.source);
    label.setDataField("Fname");
    data.query.Open();
    EXPECT_EQ(label.Caption(), "Tom & Jerry");
    // With PlainText the label does not read the caption as rich text, so the ampersand is shown
    // as it is.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(FieldLabel, OpeningWithoutTheLabelsFieldFailsWithTheLabelsName) {
    StudentData data(1);
    TDBText label;
    label.setObjectName("DBText3");
    label.setDataSource(&data.source);
    label.setDataField("id_room");
    try {
        // Open throws when a bound label names a field the query lacks, and the message starts
        // with the label's object name.
        data.query.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "DBText3: Field 'id_room' not found");
    }
    // After the failed open the label stays empty.
    EXPECT_EQ(label.Caption(), QString());
}

TEST(ModuleBinding, ControlsMadeBeforeTheModuleBindWhenItIsCreated) {
    const std::string path = testsupport::makeTempSqliteCatalog(true);
    TDBGrid grid;
    grid.setDataSourceName("DataSource1");
    TDBText label;
    // The name is given in lower case and still binds, so names are matched without regard to
    // case.
    label.setDataSourceName("datasource1");
    label.setDataField("Id_zach");
    TDBNavigator bar;
    bar.setDataSourceName("DataSource1");
    EXPECT_EQ(grid.DataSource(), nullptr);
    {
        TDataModule3 module;
        // Creating the module binds every control that was waiting for its data source name.
        EXPECT_EQ(grid.DataSource(), module.DataSource1);
        EXPECT_EQ(label.DataSource(), module.DataSource1);
        EXPECT_EQ(bar.DataSource(), module.DataSource1);
        // The module's connection is pointed at the temporary SQLite catalog before the query
        // opens.
        module.ADOConnection1->setConnectionString(testsupport::sqliteConnectionString(path));
        module.ADOQuery1->Open();
        EXPECT_EQ(grid.columnCount(), 5);
        EXPECT_FALSE(label.Caption().isEmpty());
        EXPECT_TRUE(bar.button(nbNext)->isEnabled());
    }
    // The module's data sources are gone; the controls show the closed look.
    EXPECT_EQ(grid.DataSource(), nullptr);
    EXPECT_EQ(grid.columnCount(), 1);
    EXPECT_EQ(label.Caption(), QString());
    EXPECT_FALSE(bar.button(nbNext)->isEnabled());
}
