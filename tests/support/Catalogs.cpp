/*
 * Builds and drives test catalogs on SQLite or PostgreSQL directly, without the program's data
 * layer. TestCatalog joins the shipped schema, which schemaText may rewrite to trim the change log
 * at another size, with seed rows, and loads the script either into a new SQLite file in a
 * temporary folder or into the test cluster's emptied public schema. Every PostgreSQL statement
 * goes through one cached libpq connection, which is reopened when the conninfo changes or the
 * server has dropped it, and reset after each statement. Cluster control runs the
 * tools/pg-test-cluster script, and drops the cached connection first because the server is about
 * to stop or move.
 */
#include "tests/support/Catalogs.h"
#include "tests/support/Commands.h"

#include "data/connection/ChangeLogContract.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// Every temporary folder the process makes. A single atexit handler, registered on first use,
// removes them at exit and ignores any error.
std::vector<fs::path>& tempFolders() {
    static std::vector<fs::path> folders;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit([] {
            std::error_code ignored;
            for (const auto& f : tempFolders())
                fs::remove_all(f, ignored);
        });
    }
    return folders;
}

fs::path makeTempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the path of the
    // folder it created.
    std::string pattern = (fs::temp_directory_path() / "zemt-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    tempFolders().push_back(pattern);
    return pattern;
}

// Throws rather than returning empty, so a PostgreSQL test on a machine without the cluster fails
// with a clear reason.
std::string requirePgConninfo() {
    std::string conninfo = testPgConninfo();
    if (conninfo.empty())
        throw std::runtime_error(
            "ZEMT_TEST_PG is not set: the PostgreSQL test cluster is not running");
    return conninfo;
}

/// A connection to the test cluster that reports its notices nowhere.
PGconn* connectPg(const std::string& conninfo) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("test cluster: " + msg);
    }
    // The empty processor discards server notices that libpq would otherwise print to standard
    // error.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return conn;
}

/// The one connection the process keeps to the test cluster: a test may run
/// hundreds of statements past the program, and a connection each would cost
/// a server process each. Replaced when ZEMT_TEST_PG names another cluster or
/// the server dropped it (a restart, a terminated session).
class CachedPg {
public:
    CachedPg() = default;
    CachedPg(const CachedPg&) = delete;
    CachedPg& operator=(const CachedPg&) = delete;
    ~CachedPg() { drop(); }

    // The connection is reopened when the conninfo differs from the one it was made with, for
    // example after OwnPostgres repoints ZEMT_TEST_PG, or when reading pending input shows that
    // the server has gone.
    PGconn* get(const std::string& conninfo) {
        // Reading what is waiting finds a connection the server has closed.
        if (conn_ &&
            (conninfo != conninfo_ || !PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK))
            drop();
        if (!conn_) {
            conn_ = connectPg(conninfo);
            conninfo_ = conninfo;
        }
        return conn_;
    }

    /// Leaves the session as a new one would be: no transaction left open,
    /// no setting, role or temporary table carried into the next call.
    void settle() {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            drop();
            return;
        }
        // A failed statement leaves the transaction aborted. Rolling back first lets discard all
        // run, because PostgreSQL refuses it inside a transaction block.
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "rollback"));
        PGresult* res = PQexec(conn_, "discard all");
        const bool clean = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        // When the session cannot be reset, the connection is dropped, so the next get opens a
        // fresh one.
        if (!clean)
            drop();
    }

    void drop() {
        if (conn_)
            PQfinish(conn_);
        conn_ = nullptr;
    }

private:
    // Owned here and freed only through drop, which also runs from the destructor.
    PGconn* conn_ = nullptr;
    std::string conninfo_;
};

CachedPg& cachedPg() {
    static CachedPg cached;
    return cached;
}

using PgResult = std::unique_ptr<PGresult, void (*)(PGresult*)>;

/// SQL text run on the kept connection; throws with the server's message.
PgResult runPostgres(const std::string& sql) {
    CachedPg& pg = cachedPg();
    PGconn* conn = pg.get(requirePgConninfo());
    // The error text is read before settle, because settle runs more statements on the same
    // connection, and those would replace PQerrorMessage.
    PgResult res(PQexec(conn, sql.c_str()), PQclear);
    const auto status = PQresultStatus(res.get());
    const std::string message = PQerrorMessage(conn);
    pg.settle();
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(message);
    return res;
}

/// Where the test cluster listens: what ZEMT_TEST_PG names and, where it
/// names nothing, the build's settings, which the suite's cluster uses too.
struct ClusterPlace {
    // Build-time values, used when the conninfo has no host= or port= word.
    std::string host = ZEMT_TEST_PG_SOCKET_DIR, port = ZEMT_TEST_PG_PORT;
};

// Splits the conninfo on whitespace, and a later host= or port= word overrides an earlier one. For
// example, "host=/tmp/pg port=5433 dbname=ZEMT" gives /tmp/pg and 5433.
ClusterPlace clusterPlace() {
    std::istringstream words(requirePgConninfo());
    std::string word;
    ClusterPlace place;
    while (words >> word) {
        if (word.rfind("host=", 0) == 0)
            place.host = word.substr(5);
        else if (word.rfind("port=", 0) == 0)
            place.port = word.substr(5);
    }
    return place;
}

// The default place is read from ZEMT_TEST_PG at each call, so it follows an OwnPostgres that is
// alive at that moment.
void runClusterScript(const std::string& action, const ClusterPlace& place = clusterPlace(),
                      const std::vector<std::string>& settings = {}) {
    // The server goes away or comes back elsewhere: the kept connection is of no use.
    cachedPg().drop();
    // The script gets its action, then host and port, then any server settings, and is run through
    // bash.
    std::vector<std::string> arguments{sourceFilePath("tools/pg-test-cluster"), action, place.host,
                                       place.port};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    runCommand("bash", arguments);
}

/// Replaces each of `count` occurrences of `from` by `to`; throws unless
/// there are exactly that many.
void replaceExactly(std::string& text, const std::string& from, const std::string& to,
                    std::size_t count) {
    std::size_t found = 0;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++found;
    }
    if (found != count)
        throw std::runtime_error("the schema trims the change log otherwise than the contract "
                                 "says: \"" +
                                 from + "\" is there " + std::to_string(found) + " times, not " +
                                 std::to_string(count));
}

// Seed rows are appended after the schema; Rows::None adds nothing.
std::string rowsText(Rows rows) {
    switch (rows) {
    case Rows::None:
        return "";
    case Rows::Few:
        return readSourceFile("tests/support/few-rows.sql");
    case Rows::Demo:
        return readSourceFile("db/demo/data.sql");
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

} // namespace

std::string nameOf(Db db) {
    return db == Db::SQLite ? "SQLite" : "PostgreSQL";
}

// SQLite can always run; PostgreSQL can run only when ZEMT_TEST_PG is set and not empty.
bool available(Db db) {
    return db == Db::SQLite || !testPgConninfo().empty();
}

std::string schemaText(Db db, long long changeLogSize) {
    namespace log = zemt::data::changelog;
    const auto number = [](long long n) { return std::to_string(n); };
    std::string schema =
        readSourceFile(db == Db::SQLite ? "db/sqlite/schema.sql" : "db/postgres/schema.sql");
    // A size of zero or below keeps the shipped schema exactly as it is, without checking it
    // against the contract.
    if (changeLogSize <= 0)
        return schema;
    const long long size = changeLogSize;
    if (db == Db::SQLite) {
        // Every trigger of every logged table trims the log as it writes.
        replaceExactly(schema, "seq <= last_insert_rowid() - " + number(log::kLogSize) + ";",
                       "seq <= last_insert_rowid() - " + number(size) + ";",
                       log::kLoggedTables.size() * log::kSqliteEvents.size());
        return schema;
    }
    // The insert function and the replicated-row function trim, once a step.
    const long long step = std::max(1LL, size * log::kTrimStep / log::kLogSize);
    // The two trimming functions each hold the bound once. The step test appears once in its
    // division form and once in its remainder form.
    replaceExactly(schema, "seq <= last - " + number(log::kLogSize) + ";",
                   "seq <= last - " + number(size) + ";", 2);
    replaceExactly(schema,
                   "last / " + number(log::kTrimStep) + " <> (last - added) / " +
                       number(log::kTrimStep),
                   "last / " + number(step) + " <> (last - added) / " + number(step), 1);
    replaceExactly(schema, "last % " + number(log::kTrimStep) + " = 0",
                   "last % " + number(step) + " = 0", 1);
    return schema;
}

TestCatalog::TestCatalog(Db db, const CatalogSetup& setup) : db_(db) {
    const std::string sql = schemaText(db, setup.changeLogSize) + rowsText(setup.rows);
    if (db == Db::SQLite) {
        path_ = (makeTempFolder() / "ZEMT.sqlite").string();
        execSqlite(path_, sql);
    } else {
        // Drops and recreates the public schema, so each catalog starts empty on the shared ZEMT
        // database.
        execPostgres("DROP SCHEMA public CASCADE; CREATE SCHEMA public;\n" + sql);
    }
}

// Only wraps an existing file through the private constructor; no schema or rows are written to
// it.
TestCatalog TestCatalog::sqliteFile(const std::string& path) {
    return TestCatalog(Db::SQLite, path);
}

std::string TestCatalog::connectionString() const {
    return db_ == Db::SQLite ? sqliteConnectionString(path_) : postgresConnectionString();
}

void TestCatalog::exec(const std::string& sql) const {
    db_ == Db::SQLite ? execSqlite(path_, sql) : execPostgres(sql);
}

std::string TestCatalog::scalar(const std::string& sql) const {
    return db_ == Db::SQLite ? queryScalarSqlite(path_, sql) : queryScalarPostgres(sql);
}

std::string sourceFilePath(const std::string& relativePath) {
    const char* root = std::getenv("ZEMT_SOURCE_DIR");
    // A non-empty ZEMT_SOURCE_DIR in the environment overrides the build-time source directory.
    return (fs::path(root && *root ? root : ZEMT_SOURCE_DIR) / relativePath).string();
}

std::string readSourceFile(const std::string& relativePath) {
    const std::string path = sourceFilePath(relativePath);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void execSqlite(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error(msg);
    }
    char* error = nullptr;
    sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    // sqlite3_exec runs every statement in the text in order and stops at the first error, whose
    // message is kept for the exception.
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string msg = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(msg);
}

// Returns "" both when there is no row and when the first column is NULL.
std::string queryScalarSqlite(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(msg);
    }
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// The temporary TestCatalog is discarded once its path is copied. The file stays in its temporary
// folder until the process exits.
std::string makeTempSqliteCatalog(bool withDemoData) {
    return TestCatalog(Db::SQLite, {withDemoData ? Rows::Demo : Rows::None}).path();
}

std::string sqliteConnectionString(const std::string& path) {
    return "Provider=SQLite;Data Source=" + path;
}

std::string testPgConninfo() {
    const char* conninfo = std::getenv("ZEMT_TEST_PG");
    return conninfo ? conninfo : "";
}

// Built from clusterPlace, so it follows ZEMT_TEST_PG in the same way runPostgres does.
std::string postgresConnectionString() {
    const ClusterPlace place = clusterPlace();
    return "Provider=PostgreSQL;Integrated Security=SSPI;Persist Security Info=False;"
           "Initial Catalog=ZEMT;Data Source=" +
           place.host + ";Port=" + place.port;
}

void execPostgres(const std::string& sql) {
    runPostgres(sql);
}

std::string queryScalarPostgres(const std::string& sql) {
    const PgResult res = runPostgres(sql);
    if (PQntuples(res.get()) > 0 && !PQgetisnull(res.get(), 0, 0))
        return PQgetvalue(res.get(), 0, 0);
    return "";
}

void savePostgres() {
    runClusterScript("save");
}
void restorePostgres() {
    runClusterScript("restore");
}

// The own cluster takes the shared host folder with "-own" added and the next port, so 5432
// becomes 5433. ZEMT_TEST_PG is saved, then pointed at the new cluster, so every helper here
// addresses it until destruction.
OwnPostgres::OwnPostgres(const std::vector<std::string>& settings) {
    const ClusterPlace shared = clusterPlace();
    host_ = shared.host + "-own";
    port_ = std::to_string(std::stoi(shared.port) + 1);
    previous_ = testPgConninfo();
    runClusterScript("start", {host_, port_}, settings);
    setenv("ZEMT_TEST_PG", conninfo().c_str(), 1);
}

// The environment is restored before the stop. A failed stop is swallowed, so the destructor never
// throws.
OwnPostgres::~OwnPostgres() {
    setenv("ZEMT_TEST_PG", previous_.c_str(), 1);
    try {
        runClusterScript("stop", {host_, port_});
    } catch (const std::exception&) {
        // Nothing more to undo: the next start clears the folder again.
    }
}

std::string OwnPostgres::conninfo(const std::string& database) const {
    return "host=" + host_ + " port=" + port_ + " dbname=" + database;
}

void haltPostgres() {
    runClusterScript("halt");
}
void resumePostgres() {
    runClusterScript("resume");
}

// A temporary catalog is built only for what its constructor does to the cluster.
void resetPostgresCatalog(bool withDemoData) {
    TestCatalog(Db::PostgreSQL, {withDemoData ? Rows::Demo : Rows::None});
}

} // namespace testsupport
