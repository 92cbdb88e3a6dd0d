#pragma once
// A fresh catalog on either database for each test, and a connection of the
// data layer to it. PostgreSQL cases skip when the test cluster is absent.
#include "data/connection/TADOConnection.h"
#include "data/dataset/TADOQuery.h"
#include "data/dataset/TADOTable.h"
#include "data/dataset/TDataSource.h"
#include "data/values/Exceptions.h"
#include "data/values/FormatSettings.h"
#include "tests/support/BothDatabases.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

using testsupport::Db;
using testsupport::dbName;

class DbTest : public testing::TestWithParam<Db> {
protected:
    void SetUp() override {
        FormatSettings() = TFormatSettings{'.', "%d.%m.%Y", "%H:%M:%S"};
        if (!testsupport::available(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster";
        makeCatalog(catalogSetup());
    }

    /// What each test's catalog holds: the demo rows, unless a suite needs less.
    virtual testsupport::CatalogSetup catalogSetup() const { return {}; }

    /// A fresh catalog, and a new connection of the data layer to it.
    void makeCatalog(const testsupport::CatalogSetup& setup) {
        connection.reset();
        catalog.emplace(GetParam(), setup);
        path = catalog->path();
        connectionString = catalog->connectionString();
        connection = std::make_unique<TADOConnection>("ADOConnection1");
        connection->setConnectionString(connectionString);
    }

    bool pg() const { return GetParam() == Db::PostgreSQL; }

    /// Runs SQL directly on the catalog, as another workstation would.
    void exec(const std::string& sql) { catalog->exec(sql); }
    std::string scalar(const std::string& sql) { return catalog->scalar(sql); }

    std::unique_ptr<TADOQuery> query(const std::string& sql, const std::string& name = "Q") {
        auto q = std::make_unique<TADOQuery>(name);
        q->setConnection(connection.get());
        q->SQL().setText(sql);
        return q;
    }
    std::unique_ptr<TADOTable> table(const std::string& tableName, const std::string& name = "T") {
        auto t = std::make_unique<TADOTable>(name);
        t->setConnection(connection.get());
        t->setTableName(tableName);
        return t;
    }

    std::optional<testsupport::TestCatalog> catalog;
    std::string path; ///< the SQLite catalog's file
    std::string connectionString;
    std::unique_ptr<TADOConnection> connection;
};

/// The message of the exception a call throws ("" when it throws none).
template <class E = Exception> std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

#define INSTANTIATE_DB_TEST(Suite) INSTANTIATE_ON_BOTH_DATABASES(Db, Suite)
