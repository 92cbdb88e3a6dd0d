#pragma once
// State a data set keeps beside its held rows: the pending row and what an
// insert, update or delete writes to.
#include "data/connection/ChangeMark.h"
#include "data/connection/Provider.h"
#include "data/rows/RowStore.h"
#include "data/rows/RowView.h"
#include "data/values/Variant.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace zemt::data {

/// The row being edited or inserted, held until it is saved or dropped.
struct PendingRow {
    bool inserting = false;
    int position = 0;            ///< shown row of the new row (inserting)
    std::uint32_t row = 0;       ///< held row being edited (editing)
    std::vector<Variant> values; ///< per held-row column
    std::vector<bool> assigned;  ///< per held-row column: given a value
    bool bof = true, eof = true; ///< flags before the insert started
};

/// Where saved rows go: one base table and how its rows are identified.
struct UpdateTarget {
    bool modifiable = false;
    std::string table;
    std::vector<int> columns;       ///< held-row columns that come from the table
    std::vector<std::string> names; ///< their base column names (parallel)
    std::vector<int> keyColumns;    ///< held-row columns of the primary key; empty: all values
};

/// How the held rows of a table were read, so that they can be kept after
/// Close and brought up to date by the next Open.
struct ReadOrigin {
    ChangeMark mark;                 ///< where the table's change log stood
    std::vector<ColumnInfo> columns; ///< as the read described them
    std::string statement;           ///< the statement that read them
    const void* connection = nullptr;
    std::string connectionString;
    /// The connection's connect count at the read. A catalog file replaced
    /// behind the same connection string is only opened by a new connect,
    /// and a copy of the same scripts has a log that looks alike: rows kept
    /// from another connect are never trusted.
    int connects = 0;
    std::string sortedBy; ///< index columns the held order is sorted by; empty: read order
    std::int64_t maxKey = std::numeric_limits<std::int64_t>::min();
    bool pristine = true; ///< held rows and order are still exactly what the reads gave
};

/// The held rows of a closed table, kept for its next Open: their order,
/// index and waiting rows with them, their selection forgotten.
struct RetainedRows {
    ReadOrigin origin;
    std::unique_ptr<RowStore> rows;
    std::unique_ptr<RowView> view; ///< of *rows
};

} // namespace zemt::data
