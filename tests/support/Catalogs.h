#pragma once
// Fixtures that make a real ZEMT catalog for a test, on either database.
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

/// The two databases a catalog can live in.
enum class Db { SQLite, PostgreSQL };

/// "SQLite" or "PostgreSQL": how test names and filters tell the two apart.
std::string nameOf(Db db);

/// Whether tests on the database can run here: PostgreSQL needs the test cluster.
bool available(Db db);

/// What a new test catalog holds besides the schema.
enum class Rows {
    None, ///< no rows
    Few,  ///< ten rows (tests/support/few-rows.sql): students 20571 and 20572 as in the demo
    Demo, ///< the demo catalog's 1,200 rows (db/demo/data.sql)
};

struct CatalogSetup {
    Rows rows = Rows::Demo;
    /// Entries the change log keeps; 0 keeps the shipped size.
    long long changeLogSize = 0;
};

/// The shipped schema of a database, with the change log trimmed at another
/// size when one is given. Throws std::runtime_error when it is and the
/// schema does not trim the log where and as the change-log contract says.
std::string schemaText(Db db, long long changeLogSize = 0);

/// A catalog of a test's, on either database, and SQL run on it directly,
/// bypassing the program's data layer (as another workstation would).
class TestCatalog {
public:
    /// A fresh catalog: a new SQLite file in a temporary folder, or the test
    /// cluster's ZEMT database emptied and made anew.
    explicit TestCatalog(Db db, const CatalogSetup& setup = {});
    /// An SQLite catalog file made elsewhere.
    static TestCatalog sqliteFile(const std::string& path);

    Db db() const { return db_; }
    /// The SQLite file; empty for PostgreSQL.
    const std::string& path() const { return path_; }
    /// The connection string the program uses for it.
    std::string connectionString() const;
    void exec(const std::string& sql) const;
    /// First column of the first row, as text ("" for null or no row).
    std::string scalar(const std::string& sql) const;

private:
    TestCatalog(Db db, std::string path) : db_(db), path_(std::move(path)) {}
    Db db_;
    std::string path_;
};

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
/// PostgreSQL's runs on one connection kept for the process, which each call
/// finds as a new session would.
void execSqlite(const std::string& path, const std::string& sql);
void execPostgres(const std::string& sql);

/// First column of the first row of a query, as text ("" for null or no row).
std::string queryScalarSqlite(const std::string& path, const std::string& sql);
std::string queryScalarPostgres(const std::string& sql);

} // namespace testsupport
