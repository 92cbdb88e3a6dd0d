#pragma once
// The bulk insert that weighs a trigger's cost per written row: 10,000
// payments in one statement on a catalog of 1,000 students, timed and rolled
// back, so that every turn starts from the same table.
#include <libpq-fe.h>

#include <string>
#include <vector>

/// A fresh catalog `name` as the schema makes it, less whatever `dropped`
/// statements remove (the triggers under measure), vacuumed and analysed.
PGconn* bulkInsertCatalog(const std::string& name, const std::vector<std::string>& dropped);
/// The time of one bulk insert, in milliseconds.
double millisecondsOfBulkInsert(PGconn* conn);
