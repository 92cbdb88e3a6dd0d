// The data module as created: nothing open or connected, bindings completed.
#include "data/module/Unit3.h"

#include <gtest/gtest.h>

namespace {

// The component names come back in declaration order. Creating the module neither connects nor
// opens anything.
TEST(DataModule, ComponentsInDeclarationOrderNothingOpenNothingConnected) {
    TDataModule3 module;
    EXPECT_EQ(
        module.componentNames(),
        (std::vector<std::string>{"ADOConnection1", "DataSource1", "ADOTable2", "DataSource2",
                                  "DataSource3", "ADOTable3", "ADOQuery1", "DataSource4",
                                  "DataSource5", "ADOQuery2", "ADOQuery3", "ADOQuery4", "ADOQuery5",
                                  "DataSource6", "DataSource7", "ADOTable1", "ADOQuery6"}));
    // A connect count of zero means creation never tried to connect, not even once and then
    // closed.
    EXPECT_FALSE(module.ADOConnection1->Connected());
    EXPECT_EQ(module.ADOConnection1->connectCount(), 0);
    EXPECT_FALSE(module.ADOConnection1->LoginPrompt());
    // Only these three data sets are checked for being inactive.
    for (TDataSet* set :
         {static_cast<TDataSet*>(module.ADOQuery1), static_cast<TDataSet*>(module.ADOQuery6),
          static_cast<TDataSet*>(module.ADOTable1)})
        EXPECT_FALSE(set->Active());
    for (TADOQuery* q : {module.ADOQuery1, module.ADOQuery2, module.ADOQuery3, module.ADOQuery4,
                         module.ADOQuery5, module.ADOQuery6}) {
        // Streaming the name makes a failure say which query it was.
        EXPECT_EQ(q->Parameters().Count(), 0) << q->Name();
        EXPECT_EQ(q->Connection(), module.ADOConnection1);
    }
    // The queries differ in cursor type: ADOQuery3 is keyset, ADOQuery1 static.
    EXPECT_EQ(module.ADOQuery3->CursorType(), TCursorType::ctKeyset);
    EXPECT_EQ(module.ADOQuery1->CursorType(), TCursorType::ctStatic);
}

TEST(DataModule, BindingsNamedBeforeTheModuleAreCompletedAtItsCreation) {
    // With no module yet, each binding below has to wait instead of running at once.
    ASSERT_EQ(DataModule3, nullptr);
    TDataSource* bound = nullptr;
    TDataSet* chartSet = nullptr;
    // The lower-case name still binds to DataSource1, so names are matched regardless of case.
    ModuleBindings::bindDataSource("datasource1", [&](TDataSource* s) { bound = s; });
    ModuleBindings::bindDataSet("ADOQuery6", [&](TDataSet* s) { chartSet = s; });
    // FAIL() fires if the cancelled binding is ever completed.
    const auto withdrawn =
        ModuleBindings::bindDataSource("DataSource2", [](TDataSource*) { FAIL(); });
    ModuleBindings::cancel(withdrawn);
    // Three bindings were made and one cancelled, so two are pending.
    EXPECT_EQ(ModuleBindings::pendingNames().size(), 2u);
    {
        TDataModule3 module;
        // The constructor sets the global module pointer and completes every pending binding.
        EXPECT_EQ(DataModule3, &module);
        EXPECT_EQ(bound, module.DataSource1);
        EXPECT_EQ(chartSet, module.ADOQuery6);
        EXPECT_TRUE(ModuleBindings::pendingNames().empty());
        TDataSource* late = nullptr; // once the module exists, at once
        ModuleBindings::bindDataSource("DataSource7", [&](TDataSource* s) { late = s; });
        EXPECT_EQ(late, module.DataSource7);
    }
    // Leaving scope destroys the module, which clears the global pointer again.
    EXPECT_EQ(DataModule3, nullptr);
}

} // namespace
