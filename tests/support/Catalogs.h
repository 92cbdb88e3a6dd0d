#pragma once
// Fixtures that make a real ZEMT catalog for a test, on either database.
#include <string>
#include <vector>

namespace testsupport {

/// Path and text of a file below the source tree (e.g. "db/sqlite/schema.sql").
std::string sourceFilePath(const std::string& relativePath);
std::string readSourceFile(const std::string& relativePath);

/// A fresh SQLite catalog file in a temporary folder, with the schema and,
/// when withDemoData, the demo rows. The folder is removed at process exit.
std::string makeTempSqliteCatalog(bool withDemoData = true);

/// "Provider=SQLite;Data Source=<path>" for a catalog file.
std::string sqliteConnectionString(const std::string& path);

/// The test cluster's libpq conninfo, or empty when the tests run without it.
std::string testPgConninfo();

/// The connection string the program uses for the test cluster.
std::string postgresConnectionString();

/// Drops everything in the test cluster's ZEMT database and loads the schema
/// and, when withDemoData, the demo rows. Throws std::runtime_error on failure.
void resetPostgresCatalog(bool withDemoData = true);

/// Stops the test cluster's server, keeping its data, and starts it again:
/// what a server restart looks like to the program.
void haltPostgres();
void resumePostgres();

/// Makes a cold copy of the test cluster's data folder (the server stops
/// meanwhile), and puts that copy back, starting the server on it: what a
/// file-level restore looks like to the program.
void savePostgres();
void restorePostgres();

/// A throwaway cluster of the test's own beside the test cluster (on the next
/// port), for a test that stops, restores or reconfigures its server. While
/// it lives the functions above and ZEMT_TEST_PG name it; its end stops it.
class OwnPostgres {
public:
    /// settings: server settings such as "wal_level=logical".
    explicit OwnPostgres(const std::vector<std::string>& settings = {});
    ~OwnPostgres();
    OwnPostgres(const OwnPostgres&) = delete;
    OwnPostgres& operator=(const OwnPostgres&) = delete;
    /// The libpq conninfo of one of its databases.
    std::string conninfo(const std::string& database = "ZEMT") const;

private:
    std::string host_, port_, previous_;
};

/// Runs SQL text on a catalog directly, bypassing the program's data layer.
void execSqlite(const std::string& path, const std::string& sql);
void execPostgres(const std::string& sql);

/// First column of the first row of a query, as text ("" for null or no row).
std::string queryScalarSqlite(const std::string& path, const std::string& sql);
std::string queryScalarPostgres(const std::string& sql);

} // namespace testsupport
