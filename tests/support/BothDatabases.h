#pragma once
// Test suites run once per database, named for it: the suites' filters
// ("*SQLite*", "*PostgreSQL*") pick the instances by that name.
#include "tests/support/Catalogs.h"

#include <gtest/gtest.h>

namespace testsupport {

/// The name of a test instance on a database: "SQLite" or "PostgreSQL".
inline std::string dbName(const testing::TestParamInfo<Db>& info) {
    return nameOf(info.param);
}

} // namespace testsupport

/// Runs a suite parameterised by testsupport::Db on both databases.
#define INSTANTIATE_ON_BOTH_DATABASES(Prefix, Suite)                                               \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Prefix, Suite, testing::Values(testsupport::Db::SQLite, testsupport::Db::PostgreSQL),      \
        testsupport::dbName)
