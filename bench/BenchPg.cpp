/*
 * Helpers for benches that talk to a PostgreSQL server: reading a file whole, picking one setting
 * out of the bench conninfo, connections that drop notices, statements that throw on failure, and
 * a database rebuilt from scratch for one bench.
 */
#include "bench/BenchPg.h"
#include "bench/BenchMain.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

std::string benchFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string benchPgValue(const std::string& key) {
    const std::string info = benchPgConninfo();
    const auto at = info.find(key + "=");
    if (at == std::string::npos)
        return {};
    const auto from = at + key.size() + 1;
    // When the key is the last setting, find returns npos and substr stops at the end of the text:
    // in "host=db port=5432", "port" gives from 13 and then "5432".
    return info.substr(from, info.find(' ', from) - from);
}

std::string benchPgConninfoFor(const std::string& name) {
    return "host=" + benchPgValue("host") + " port=" + benchPgValue("port") + " dbname=" + name;
}

PGconn* pgConnectQuietly(const std::string& conninfo) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return conn;
}

void pgExec(PGconn* conn, const std::string& sql) {
    PGresult* res = PQexec(conn, sql.c_str());
    const auto status = PQresultStatus(res);
    // The message is copied before PQclear frees the result it belongs to.
    const std::string error = PQresultErrorMessage(res);
    PQclear(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(error);
}

PGconn* pgFreshDatabase(const std::string& name) {
    PGconn* admin = pgConnectQuietly(benchPgConninfo());
    pgExec(admin, "drop database if exists " + name);
    // Built from template0, so that the UTF8 encoding is accepted whatever the encoding of
    // template1 is.
    pgExec(admin, "create database " + name + " template template0 encoding 'UTF8'");
    PQfinish(admin);
    PGconn* conn = pgConnectQuietly(benchPgConninfoFor(name));
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    return conn;
}
