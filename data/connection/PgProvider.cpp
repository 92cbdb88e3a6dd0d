/*
 * Runs SQL on a PostgreSQL server through libpq and turns its text-format results into RowStore
 * rows. connect opens the link when it is first needed. run rewrites '?' placeholders to $n, sends
 * any description still owed by describe, runs the statement with text parameters, and either
 * returns the PGresult or throws through fail. query hands results to readResult, which maps each
 * column's type OID to a field kind. loadTables finds which base table and column each result
 * column came from and caches that per table OID in tables_. primaryKey caches keys per table name
 * in keys_, and every new connect empties both caches.
 */
#include "data/connection/PgProvider.h"

#include "data/connection/PgConnectError.h"
#include "data/connection/PgConnectOptions.h"

#include "data/values/DateTimeText.h"
#include "data/values/ErrorText.h"

#include <cctype>
#include <charconv>
#include <libpq-fe.h>
#include <memory>
#include <utility>

namespace zemt::data {

namespace {

// Type OIDs of the built-in types (pg_type.h).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kMoney = 790,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kTimeTz = 1266,
    kNumeric = 1700,
    kVarchar = 1043,
    kBpchar = 1042
};

// Maps a column type OID to the field kind that readResult stores it as. Any OID not listed,
// including varchar, bpchar and money, is read as text.
TFieldType kindOfOid(Oid type) {
    switch (type) {
    case kBool:
        return TFieldType::ftBoolean;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return TFieldType::ftInteger;
    case kFloat4:
    case kFloat8:
        return TFieldType::ftFloat;
    case kNumeric:
        return TFieldType::ftBCD;
    case kDate:
        return TFieldType::ftDate;
    case kTime:
    case kTimeTz:
        return TFieldType::ftTime;
    case kTimestamp:
    case kTimestampTz:
        return TFieldType::ftDateTime;
    case kBytea:
        return TFieldType::ftBlob;
    default:
        return TFieldType::ftString;
    }
}

// Frees its result on scope exit, so a result is released even when a later step throws. PQclear
// accepts a null pointer, so a Result whose run threw is also fine.
struct Result {
    PGresult* res = nullptr;
    ~Result() { PQclear(res); }
};

// Installed as the notice processor so that server notices and warnings are dropped instead of
// being printed by libpq's default processor.
void ignoreNotice(void*, const char*) {}

// Null gives an empty string; otherwise the text up to the first newline, so "a\nb" gives "a".
std::string firstLine(const char* text) {
    std::string s = text ? text : "";
    const auto nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
}

} // namespace

// Copies the text between placeholder positions and writes $n for each one, counting from 1 in
// order, so "a=? and b=?" becomes "a=$1 and b=$2". Each position covers one character, which from
// = at + 1 steps over.
std::string numberedPlaceholders(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 8);
    std::size_t from = 0;
    int n = 0;
    for (const std::size_t at : placeholderPositions(sql)) {
        out.append(sql, from, at - from);
        out += '$' + std::to_string(++n);
        from = at + 1;
    }
    out.append(sql, from);
    return out;
}

namespace {

// True only when the first word, after leading blanks and opening parentheses, is select in any
// letter case. "( SELECT 1)" counts as a read; "with ..." and an empty text do not.
bool readsOnly(const std::string& sql) {
    const auto start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string::npos)
        return false;
    std::string word;
    for (auto i = start; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i])));
    return word == "select";
}

} // namespace

PgProvider::PgProvider(const ConnectionString& settings) : settings_(settings) {}

PgProvider::~PgProvider() {
    disconnect();
}

// Does nothing while connected. The fixed options are added after those taken from the connection
// string. Both arrays end in null, as PQconnectdbParams needs, and expand_dbname 0 keeps any value
// from being read as a whole connection string.
void PgProvider::connect() {
    if (conn_)
        return;
    PgConnectOptions options = pgConnectOptions(settings_);
    options.emplace_back("client_encoding", "UTF8");
    options.emplace_back("application_name", "ZEMT");
    options.emplace_back("options", "-c standard_conforming_strings=on -c DateStyle=ISO");
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : options) {
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn)
        throwProviderError("out of memory");
    // A handle that failed to connect must still be freed; the message is copied before PQfinish
    // frees the text it points into.
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = operatorConnectionMessage(PQerrorMessage(conn));
        PQfinish(conn);
        throwProviderError(message);
    }
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    conn_ = conn;
    // Cached table names and keys describe the catalog behind the earlier connection, so both
    // caches start empty.
    tables_.clear();
    keys_.clear();
}

// A description owed to the closed connection is dropped with it.
void PgProvider::disconnect() {
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    owedDescription_.clear();
}

// Prefers the server's primary message and falls back to the first line of the connection's error
// text. The result is cleared here, so callers must not clear it again. This method always throws.
void PgProvider::fail(PGresult* result) {
    std::string message;
    if (result) {
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        if (primary)
            message = primary;
    }
    if (message.empty())
        message = firstLine(PQerrorMessage(conn_));
    PQclear(result);
    // A connection the server dropped is forgotten, so that the next
    // operation connects again instead of failing for ever.
    if (PQstatus(conn_) != CONNECTION_OK) {
        message = operatorConnectionMessage(PQerrorMessage(conn_));
        disconnect();
    }
    throwProviderError(message);
}

// Null parameters go as SQL null. Integers are typed int4 or int8 by their range; every other
// parameter keeps type 0 and the server infers it. Booleans are sent as t or f, and other values
// are converted to text. texts keeps the strings alive while values points into them. The returned
// result is command-ok or tuples-ok and belongs to the caller.
PGresult* PgProvider::run(const std::string& sql, const std::vector<Variant>& params) {
    connect();
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    std::vector<Oid> types(params.size(), 0);
    for (size_t i = 0; i < params.size(); ++i) {
        const Variant& v = params[i];
        if (v.isNull()) {
            values[i] = nullptr;
            continue;
        }
        if (v.type() == VarType::Integer)
            types[i] = (v.intValue() >= INT32_MIN && v.intValue() <= INT32_MAX) ? kInt4 : kInt8;
        if (v.type() == VarType::Boolean)
            texts[i] = v.intValue() ? "t" : "f";
        else
            texts[i] = RowStore::convert(v, TFieldType::ftString).textValue();
        values[i] = texts[i].c_str();
    }
    const std::string statement = numberedPlaceholders(sql);
    // An owed description of different text is prepared first. Identical text is skipped, because
    // this statement's own parse describes it.
    settleDescription(statement);
    connect(); // the owed description may have found the connection dropped
    PGresult* res = PQexecParams(conn_, statement.c_str(), static_cast<int>(params.size()),
                                 types.data(), values.data(), nullptr, nullptr, 0);
    // A null result is treated as a fatal error, so fail reads the connection's error text
    // instead.
    const auto status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(res);
    return res;
}

long long PgProvider::execute(const std::string& sql, const std::vector<Variant>& params) {
    Result r;
    r.res = run(sql, params);
    const char* count = PQcmdTuples(r.res);
    // PQcmdTuples gives the affected row count as text, and an empty string for commands that
    // report none, which yields 0.
    return (count && *count) ? std::atoll(count) : 0;
}

// Gathers the OIDs of source tables not yet cached into an array literal such as {101,205}, then
// reads their names, kinds and live column names in one query. Each table is entered in tables_
// before the query, so a table that returns no rows is not asked about again.
void PgProvider::loadTables(PGresult* result) {
    std::string wanted;
    for (int c = 0; c < PQnfields(result); ++c) {
        const Oid table = PQftable(result, c);
        if (table != InvalidOid && !tables_.count(table)) {
            wanted += wanted.empty() ? "{" : ",";
            wanted += std::to_string(table);
            tables_[table]; // placeholder, filled below
        }
    }
    if (wanted.empty())
        return;
    wanted += "}";
    Result r;
    r.res = run("select c.oid::int8, c.relname, c.relkind, a.attnum, a.attname "
                "from pg_class c join pg_attribute a on a.attrelid = c.oid "
                "where c.oid = any(?::oid[]) and a.attnum > 0 and not a.attisdropped",
                {Variant(wanted)});
    for (int i = 0; i < PQntuples(r.res); ++i) {
        // The OID is selected as int8, so atoll reads it. Columns are keyed by attribute number,
        // the same number PQftablecol reports.
        TableInfo& info = tables_[static_cast<unsigned>(std::atoll(PQgetvalue(r.res, i, 0)))];
        const char kind = PQgetvalue(r.res, i, 2)[0];
        // Only ordinary tables are base tables: a view's rows cannot be written back.
        if (kind == 'r' || kind == 'p')
            info.name = PQgetvalue(r.res, i, 1);
        info.columns[std::atoi(PQgetvalue(r.res, i, 3))] = PQgetvalue(r.res, i, 4);
    }
}

// Returns false for a statement that succeeded without returning rows, and leaves out untouched.
bool PgProvider::query(const std::string& sql, const std::vector<Variant>& params,
                       QueryResult& out) {
    Result r;
    r.res = run(sql, params);
    if (PQresultStatus(r.res) != PGRES_TUPLES_OK)
        return false;
    readResult(r.res, out);
    return true;
}

// Values arrive as text and are parsed by column kind. A varchar or bpchar typmod includes 4
// header bytes, so varchar(20) reports mod 24 and gets size 20. Base table and column are set only
// for an ordinary table whose attribute is known.
void PgProvider::readResult(PGresult* result, QueryResult& out) {
    const struct { PGresult* res; } r{result};
    loadTables(r.res);
    const int n = PQnfields(r.res);
    out.columns.clear();
    std::vector<TFieldType> kinds;
    for (int c = 0; c < n; ++c) {
        ColumnInfo info;
        info.name = PQfname(r.res, c);
        const Oid type = PQftype(r.res, c);
        info.type = kindOfOid(type);
        const int mod = PQfmod(r.res, c);
        if ((type == kVarchar || type == kBpchar) && mod > 4)
            info.size = mod - 4;
        const Oid table = PQftable(r.res, c);
        if (table != InvalidOid) {
            const TableInfo& t = tables_[table];
            auto col = t.columns.find(PQftablecol(r.res, c));
            if (!t.name.empty() && col != t.columns.end()) {
                info.baseTable = t.name;
                info.baseColumn = col->second;
            }
        }
        out.columns.push_back(info);
        kinds.push_back(info.type);
    }
    RowStore& rows = out.rows;
    rows.reset(kinds);
    const int count = PQntuples(r.res);
    rows.reserve(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::uint32_t row = rows.appendRow();
        for (int c = 0; c < n; ++c) {
            if (PQgetisnull(r.res, i, c))
                continue;
            const char* text = PQgetvalue(r.res, i, c);
            const size_t length = static_cast<size_t>(PQgetlength(r.res, i, c));
            const std::string_view view(text, length);
            bool stored = true;
            switch (rows.kind(c)) {
            case TFieldType::ftInteger: {
                std::int64_t v = 0;
                // from_chars must read a valid number; if it does not, the value is marked as not
                // stored.
                stored = std::from_chars(text, text + length, v).ec == std::errc();
                if (stored)
                    rows.setInt(row, c, v);
                break;
            }
            case TFieldType::ftBoolean:
                rows.setInt(row, c, text[0] == 't' ? 1 : 0);
                break;
            case TFieldType::ftFloat:
            case TFieldType::ftBCD: {
                double v = 0;
                stored = std::from_chars(text, text + length, v).ec == std::errc();
                if (stored)
                    rows.setDouble(row, c, v);
                break;
            }
            case TFieldType::ftDate:
            case TFieldType::ftTime:
            case TFieldType::ftDateTime: {
                const auto kind = rows.kind(c);
                const auto v = kind == TFieldType::ftDate   ? parseIsoDate(view)
                               : kind == TFieldType::ftTime ? parseIsoTime(view)
                                                            : parseIsoDateTime(view);
                stored = v.has_value();
                if (stored)
                    rows.setInt(row, c, *v);
                break;
            }
            default:
                rows.setText(row, c, view);
                break;
            }
            // One value that fails to parse turns the whole column into text from here on.
            // convertColumn rewrites the earlier rows, this row is written as text, and the
            // reported column type follows.
            if (!stored) {
                // Values such as 'infinity' or 'NaN': keep the column as text.
                rows.convertColumn(c, TFieldType::ftString);
                out.columns[c].type = TFieldType::ftString;
                rows.setText(row, c, view);
            }
        }
    }
    rows.shrink();
}

// Results are cached per table text until the next connect, and a table without a primary key
// caches an empty list. quoteName's form of the name is cast to regclass. array_position orders
// the names by their place in the index, so a two-column key keeps its declared order.
std::vector<std::string> PgProvider::primaryKey(const std::string& table) {
    auto cached = keys_.find(table);
    if (cached != keys_.end())
        return cached->second;
    Result r;
    r.res = run("select a.attname from pg_index i "
                "join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey) "
                "where i.indrelid = ?::regclass and i.indisprimary "
                "order by array_position(i.indkey::int2[], a.attnum)",
                {Variant(quoteName(table))});
    std::vector<std::string> key;
    for (int i = 0; i < PQntuples(r.res); ++i)
        key.emplace_back(PQgetvalue(r.res, i, 0));
    keys_[table] = key;
    return key;
}

void PgProvider::describe(const std::string& sql) {
    // Connecting is the part an operator sees; the description of a read
    // waits for the next trip to the server, which almost always runs this
    // very text, so that a changed query costs no trip of its own on the
    // network. Nothing reads the description's answer.
    connect();
    // A later describe replaces any text still owed, so only the latest one is sent.
    owedDescription_ = numberedPlaceholders(sql);
    // A write's description goes at once: it finds a connection that died
    // quietly (a cable pulled) before the write is sent down it. A write
    // sent down a dead link may still arrive when the link comes back, after
    // the operator was told it failed and has typed it again.
    if (!readsOnly(owedDescription_))
        settleDescription({});
}

// The owed text is cleared before anything else, so it is sent at most once. The prepare uses the
// unnamed statement, and any failure goes unreported; only a connection found dropped is
// forgotten, so the connect that follows opens a new one.
void PgProvider::settleDescription(const std::string& nextStatement) {
    const std::string owed = std::exchange(owedDescription_, {});
    if (owed.empty() || owed == nextStatement)
        return;
    Result r;
    r.res = PQprepare(conn_, "", owed.c_str(), 0, nullptr);
    if (!r.res || PQresultStatus(r.res) != PGRES_COMMAND_OK) {
        if (PQstatus(conn_) != CONNECTION_OK)
            disconnect();
    }
}

} // namespace zemt::data
