#pragma once
// Server plumbing the benches share: the bench server's settings, a statement
// that throws on failure and a database made anew for one bench. Notices are
// silenced, since "drop ... if exists" and the schema's own notices would
// otherwise interleave with the figures.
#include <libpq-fe.h>

#include <string>

/// The whole text of a file (a schema or the demo data).
std::string benchFileText(const std::string& path);
/// One setting ("host", "port") of the bench server's conninfo, or empty.
std::string benchPgValue(const std::string& key);
/// The conninfo of database `name` on the bench server.
std::string benchPgConninfoFor(const std::string& name);
/// A connection whose notices are dropped; the caller checks its status.
PGconn* pgConnectQuietly(const std::string& conninfo);
/// Runs `sql` (one or more statements); throws with the server's message.
void pgExec(PGconn* conn, const std::string& sql);
/// Drops and creates database `name` on the bench server and connects to it.
PGconn* pgFreshDatabase(const std::string& name);
