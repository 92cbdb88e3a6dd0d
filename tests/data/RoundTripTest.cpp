// Round trips the data layer makes to the server, counted by the relay
// (tools/pg-relay) between the program and the test cluster.
#include "data/connection/TADOConnection.h"
#include "data/dataset/TADOQuery.h"
#include "tests/support/Catalogs.h"
#include "tests/support/PgRelay.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class RoundTrips : public testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::available(testsupport::Db::PostgreSQL))
            GTEST_SKIP() << "no PostgreSQL test cluster";
        // A few rows: what is counted is trips, not rows.
        testsupport::TestCatalog(testsupport::Db::PostgreSQL, {testsupport::Rows::Few});
        relay = std::make_unique<testsupport::PgRelay>(
            testsupport::serverSocketOf(testsupport::testPgConninfo()), 0.0);
        connection.setConnectionString(relay->connectionString("ZEMT"));
        query.setConnection(&connection);
        // The student table's columns and key are read once per connection.
        TADOQuery warmUp("warmUp");
        warmUp.setConnection(&connection);
        warmUp.SQL().setText("select * from student");
        warmUp.Open();
    }

    /// Trips and statements the step makes, on a connection already made.
    testsupport::RelayCounts countsOf(const std::function<void()>& step) {
        connection.Open();
        relay->reset();
        step();
        return relay->counts();
    }

    std::unique_ptr<testsupport::PgRelay> relay;
    TADOConnection connection{"ADOConnection1"};
    TADOQuery query{"ADOQuery1"};
};

// A replaced query is described by the server when it runs: its text costs
// no trip of its own. A replaced write is described first, so that a
// connection that died quietly is found before the write goes down it. The
// first change of a text still connects, as the connection's first need.
TEST_F(RoundTrips, ReplacedStatementRunsInOneTrip) {

    struct Case {
        const char* name;
        int trips;
        std::function<void(TADOQuery&)> step;
    };
    const Case cases[] = {
        {"search", 1,
         [](TADOQuery& q) {
             q.SQL().setText("select * from student where Id_zach = 20571");
             q.Open();
             EXPECT_EQ(q.RecordCount(), 1);
         }},
        {"whole table", 1,
         [](TADOQuery& q) {
             q.SQL().setText("select * from student");
             q.Open();
             EXPECT_GT(q.RecordCount(), 1);
         }},
        {"payment", 2,
         [](TADOQuery& q) {
             q.SQL().setText("insert into platej(Id_zach, Kashier_fname, Month_oplat, Summ)"
                             " values (20571, 'касса', 'март', 500)");
             EXPECT_EQ(q.ExecSQL(), 1);
         }},
        {"parameters", 1,
         [](TADOQuery& q) {
             q.SQL().setText("select * from student where Id_zach = :D1");
             q.Parameters().FindParam("D1")->setValue(Variant(20571));
             q.Open();
             EXPECT_EQ(q.RecordCount(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        query.Close();
        const auto counts = countsOf([&] { c.step(query); });
        EXPECT_EQ(counts.trips, c.trips);
        EXPECT_EQ(counts.statements, 1);
    }
    connection.Close();
    relay->reset();
    query.SQL().setText("select * from Room");
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(relay->counts().connections, 1);
}

} // namespace
