// The pending row: insert, edit, post, cancel, delete, settling.
#include "data/dataset/TDataSet.h"

#include "data/connection/Provider.h"
#include "data/connection/TADOConnection.h"
#include "data/dataset/DataSetInternals.h"
#include "data/rows/RowStore.h"
#include "data/rows/RowView.h"
#include "data/values/ErrorText.h"
#include "data/values/Exceptions.h"

#include <algorithm>

using namespace zemt::data;

namespace {

const char* const kRowNotFound =
    "Row cannot be located for updating. Some values may have been changed since it was last read";

bool editing(TDataSetState state) {
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

} // namespace

// The && stops before target_ is read, so a closed data set answers false without touching the
// update target.
bool TDataSet::CanModify() const {
    return Active() && target_->modifiable;
}

UpdateTarget& TDataSet::updateTarget() const {
    return *target_;
}

void TDataSet::UpdateRecord() {
    if (editing(state_))
        DataEvent(TDataEvent::deUpdateRecord);
}

// The deCheckBrowseMode notice goes out even in browse mode. UpdateRecord then lets controls write
// their typed values, which can set modified_, so the choice between Post and Cancel is made only
// after that.
void TDataSet::CheckBrowseMode() {
    checkActive();
    DataEvent(TDataEvent::deCheckBrowseMode);
    if (!editing(state_))
        return;
    UpdateRecord();
    if (modified_)
        Post();
    else
        Cancel();
}

void TDataSet::Insert() {
    startInsert(false);
}

void TDataSet::Append() {
    startInsert(true);
}

// Insert places the new row at max(currentRow_, 0), so an empty data set (current row -1) inserts
// at 0. Append uses RecordCount, so with 5 visible rows the new row takes position 5, after the
// last. The old Bof and Eof are kept in the pending row so Cancel can restore them.
void TDataSet::startInsert(bool atEnd) {
    checkActive();
    // A previous pending row is settled first; if its Post throws, no new row is started.
    CheckBrowseMode();
    if (!CanModify())
        throwLayerError(name_, "Cannot modify a read-only dataset");
    auto pending = std::make_unique<PendingRow>();
    pending->inserting = true;
    pending->position = atEnd ? RecordCount() : std::max(currentRow_, 0);
    pending->values.assign(static_cast<size_t>(rows_->columnCount()), Variant());
    pending->assigned.assign(static_cast<size_t>(rows_->columnCount()), false);
    pending->bof = bof_;
    pending->eof = eof_;
    pending_ = std::move(pending);
    currentRow_ = pending_->position;
    bof_ = false;
    eof_ = atEnd;
    state_ = TDataSetState::dsInsert;
    // The hook may assign default values through fields, which sets modified_. Resetting it
    // afterwards keeps an untouched new row unmodified, so CheckBrowseMode cancels it rather than
    // posting it.
    newRecordStarted();
    modified_ = false;
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
}

// Edit copies the current held row into the pending values with nothing marked assigned, so a
// later Post only sends columns a field actually set.
void TDataSet::Edit() {
    checkActive();
    if (editing(state_))
        return;
    if (!CanModify())
        throwLayerError(name_, "Cannot modify a read-only dataset");
    if (IsEmpty()) {
        Insert();
        return;
    }
    auto pending = std::make_unique<PendingRow>();
    pending->row = physicalRow(currentRow_);
    for (int c = 0; c < rows_->columnCount(); ++c)
        pending->values.push_back(rows_->get(pending->row, c));
    pending->assigned.assign(static_cast<size_t>(rows_->columnCount()), false);
    pending_ = std::move(pending);
    modified_ = false;
    setState(TDataSetState::dsEdit);
    DataEvent(TDataEvent::deRecordChange);
}

// Pending values are indexed by the field's column in the held rows, not by its place in the field
// order.
void TDataSet::assignFieldValue(TField& field, const Variant& value) {
    if (!editing(state_) || !pending_)
        throwLayerError(name_, "Dataset not in edit or insert mode");
    if (field.ReadOnly())
        throwLayerError(name_, fillIn("Field '%s' cannot be modified", field.FieldName()));
    const int column = field.columnIndex();
    pending_->values[column] = value;
    pending_->assigned[column] = true;
    modified_ = true;
    DataEvent(TDataEvent::deFieldChange, {.field = &field});
}

// For an insert, the current row goes back near where it was: a pending position of 5 with 5
// visible rows gives min(5, 4) = 4. Cancelling an edit leaves currentRow_ as it is, since the held
// row never changed.
void TDataSet::Cancel() {
    if (!Active() || !editing(state_))
        return;
    const bool inserting = pending_ && pending_->inserting;
    if (inserting) {
        const int n = RecordCount();
        currentRow_ = n == 0 ? -1 : std::min(pending_->position, n - 1);
        bof_ = n == 0 || pending_->bof;
        eof_ = n == 0 || pending_->eof;
    }
    pending_.reset();
    modified_ = false;
    setState(TDataSetState::dsBrowse);
    DataEvent(TDataEvent::deDataSetChange);
}

// If postInsert or postEdit throws, the reset below is skipped, so the row stays pending with its
// values and state.
void TDataSet::Post() {
    checkActive();
    if (!editing(state_))
        return;
    UpdateRecord();
    if (pending_->inserting)
        postInsert();
    else
        postEdit();
    pending_.reset();
    modified_ = false;
    setState(TDataSetState::dsBrowse);
    DataEvent(TDataEvent::deDataSetChange);
}

// RETURNING names every target column, assigned or not, so keys and defaults the database supplied
// come back. Only assigned columns are sent; with none assigned the statement uses DEFAULT VALUES.
void TDataSet::postInsert() {
    const UpdateTarget& target = *target_;
    Provider& provider = requireConnection().provider();
    std::string names, marks, returning;
    std::vector<Variant> params;
    for (size_t i = 0; i < target.columns.size(); ++i) {
        const int column = target.columns[i];
        const std::string quoted = provider.quoteName(target.names[i]);
        returning += (returning.empty() ? "" : ", ") + quoted;
        if (!pending_->assigned[column])
            continue;
        names += (names.empty() ? "" : ", ") + quoted;
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(pending_->values[column]);
    }
    std::string sql = "INSERT INTO " + provider.quoteName(target.table);
    sql += params.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")";
    sql += " RETURNING " + returning;
    QueryResult saved;
    provider.query(sql, params, saved);

    // The database's own row (keys and defaults it supplied) becomes the held row.
    heldRowsChanged();
    // The new row goes physically at the end of the held rows; its visible place is set by
    // insertShown below.
    const std::uint32_t row = rows_->appendRow();
    for (int c = 0; c < rows_->columnCount(); ++c)
        rows_->set(row, c, pending_->values[c]);
    // RETURNING lists columns in target.columns order, so result column i belongs to
    // target.columns[i]. With no single returned row, the pending values stay.
    if (saved.rows.rowCount() == 1)
        for (size_t i = 0; i < target.columns.size(); ++i)
            rows_->set(row, target.columns[i], saved.rows.get(0, static_cast<int>(i)));
    readBackSavedRow(row);

    const int position = pending_->position;
    view_->insertShown(row, position);
    currentRow_ = position;
}

// Only columns both assigned and different from the held value go into SET. With key k = 7 and
// column b changed from 3 to 4, the statement is "SET b = ? WHERE k = ? AND b = ?" with parameters
// [4, 7, 3].
void TDataSet::postEdit() {
    const UpdateTarget& target = *target_;
    const std::uint32_t row = pending_->row;
    std::string set;
    std::vector<Variant> params;
    Provider* provider = nullptr;
    // Optimistic locking: besides the key, each changed column must still hold
    // the value read, so that a change another workstation saved meanwhile is
    // refused instead of silently overwritten.
    std::string unchangedSince;
    std::vector<Variant> unchangedParams;
    for (size_t i = 0; i < target.columns.size(); ++i) {
        const int column = target.columns[i];
        const Variant original = rows_->get(row, column);
        if (!pending_->assigned[column] || pending_->values[column] == original)
            continue;
        // The provider is fetched only once a column is found to have changed; a Post with nothing
        // changed needs no connection. That is also why provider is non-null inside the params
        // check below.
        if (!provider)
            provider = &requireConnection().provider();
        const std::string name = provider->quoteName(target.names[i]);
        set += (set.empty() ? "" : ", ") + name + " = ?";
        params.push_back(pending_->values[column]);
        if (original.isNull()) {
            unchangedSince += " AND " + name + " IS NULL";
        } else {
            unchangedSince += " AND " + name + " = ?";
            unchangedParams.push_back(original);
        }
    }
    if (!params.empty()) {
        std::vector<Variant> whereParams;
        std::string where = rowCondition(row, whereParams);
        // Without keys, rowCondition already compares every column with its held value, so the
        // extra checks would only repeat it.
        if (!target.keyColumns.empty()) {
            where += unchangedSince;
            whereParams.insert(whereParams.end(), unchangedParams.begin(), unchangedParams.end());
        }
        const std::string table = provider->quoteName(target.table);
        std::string sql = "UPDATE " + table + " SET " + set + " WHERE " + where;
        params.insert(params.end(), whereParams.begin(), whereParams.end());
        // The WHERE text appears twice in this statement, so its parameters are appended a second
        // time, in placeholder order.
        if (target.keyColumns.empty()) {
            // Identified by all its values: only when exactly one row has them.
            sql += " AND (SELECT count(*) FROM " + table + " WHERE " + where + ") = 1";
            params.insert(params.end(), whereParams.begin(), whereParams.end());
        }
        if (provider->execute(sql, params) == 0)
            throwProviderError(kRowNotFound);
    }
    // The held row takes every assigned value even when no statement ran, because such values
    // equal what is held.
    heldRowsChanged();
    for (int c = 0; c < rows_->columnCount(); ++c)
        if (pending_->assigned[c])
            rows_->set(row, c, pending_->values[c]);
    if (!params.empty())
        readBackSavedRow(row);
}

// A catalog may store a value other than the one sent (a sum rounded to the
// kopeck), and a trigger may change the row after the statement reported it.
// The held row takes what is stored, so that the grid shows it and the next
// edit finds the row by the values it holds. The row is saved by now: a read
// that fails leaves the values as sent rather than undo a save that happened.
void TDataSet::readBackSavedRow(std::uint32_t row) {
    const UpdateTarget& target = *target_;
    // Without key columns the row cannot be selected unambiguously, so the values as sent are
    // kept.
    if (target.keyColumns.empty())
        return;
    Provider& provider = requireConnection().provider();
    std::string columns;
    for (const std::string& name : target.names)
        columns += (columns.empty() ? "" : ", ") + provider.quoteName(name);
    std::vector<Variant> params;
    const std::string where = rowCondition(row, params);
    QueryResult stored;
    try {
        provider.query("SELECT " + columns + " FROM " + provider.quoteName(target.table) +
                           " WHERE " + where,
                       params, stored);
    } catch (const EADOError&) {
        return;
    }
    // Zero rows or several rows mean the read is unreliable, so the sent values are kept.
    if (stored.rows.rowCount() != 1)
        return;
    for (size_t i = 0; i < target.columns.size(); ++i)
        rows_->set(row, target.columns[i], stored.rows.get(0, static_cast<int>(i)));
}

// Null values become "IS NULL" with no parameter, since "= ?" with a null matches nothing in SQL.
// With key columns only those are compared; otherwise every target column is. A key's name is
// found through its position in target.columns.
std::string TDataSet::rowCondition(std::uint32_t row, std::vector<Variant>& params) const {
    const UpdateTarget& target = *target_;
    Provider& provider = requireConnection().provider();
    std::string where;
    auto addColumn = [&](int column, const std::string& name) {
        where += where.empty() ? "" : " AND ";
        const Variant value = rows_->get(row, column);
        if (value.isNull()) {
            where += provider.quoteName(name) + " IS NULL";
        } else {
            where += provider.quoteName(name) + " = ?";
            params.push_back(value);
        }
    };
    if (!target.keyColumns.empty()) {
        for (const int key : target.keyColumns) {
            const auto at = std::find(target.columns.begin(), target.columns.end(), key);
            addColumn(key, target.names[static_cast<size_t>(at - target.columns.begin())]);
        }
    } else {
        for (size_t i = 0; i < target.columns.size(); ++i)
            addColumn(target.columns[i], target.names[i]);
    }
    return where;
}

void TDataSet::Delete() {
    checkActive();
    // A pending insert has no database row, so Delete only cancels it.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throwLayerError(name_, "Cannot perform this operation on an empty dataset");
    if (!CanModify())
        throwLayerError(name_, "Cannot modify a read-only dataset");
    DataEvent(TDataEvent::deCheckBrowseMode);
    // A pending edit is dropped unsaved, and the current row is then deleted.
    if (state_ == TDataSetState::dsEdit) {
        pending_.reset();
        modified_ = false;
        setState(TDataSetState::dsBrowse);
    }
    const UpdateTarget& target = *target_;
    const std::uint32_t row = physicalRow(currentRow_);
    std::vector<Variant> params;
    const std::string where = rowCondition(row, params);
    Provider& provider = requireConnection().provider();
    const std::string table = provider.quoteName(target.table);
    std::string sql = "DELETE FROM " + table + " WHERE " + where;
    if (target.keyColumns.empty()) {
        sql += " AND (SELECT count(*) FROM " + table + " WHERE " + where + ") = 1";
        // The parameters are copied first because inserting a vector's own range into itself is
        // undefined behaviour.
        const auto copy = params;
        params.insert(params.end(), copy.begin(), copy.end());
    }
    if (provider.execute(sql, params) == 0)
        throwProviderError(kRowNotFound);

    heldRowsChanged();
    // Deleting the last of 3 rows (index 2) leaves 2 rows with the current row at 1. Deleting the
    // only row gives -1, with Bof and Eof both true.
    view_->eraseShown(currentRow_);
    const int n = RecordCount();
    currentRow_ = std::min(currentRow_, n - 1);
    bof_ = eof_ = n == 0;
    DataEvent(TDataEvent::deDataSetChange);
}
