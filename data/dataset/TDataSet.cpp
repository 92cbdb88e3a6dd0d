// Lifecycle, fields and notices of a data set.
#include "data/dataset/TDataSet.h"

#include "data/connection/Provider.h"
#include "data/connection/TADOConnection.h"
#include "data/dataset/DataSetInternals.h"
#include "data/dataset/TDataSource.h"
#include "data/dataset/Teardown.h"
#include "data/rows/RowView.h"
#include "data/values/ErrorText.h"
#include "data/values/Exceptions.h"
#include "data/values/Names.h"

#include <algorithm>
#include <unordered_map>

using namespace zemt::data;

// The view is built over *rows_. Later reads assign into *rows_ rather than replacing the pointer,
// so the view keeps seeing the current rows.
TDataSet::TDataSet(std::string name)
    : name_(std::move(name)), rows_(std::make_unique<RowStore>()),
      view_(std::make_unique<RowView>(*rows_)), target_(std::make_unique<UpdateTarget>()) {}

TDataSet::~TDataSet() {
    const Teardown teardown;
    closeForDestruction();
    // Data sources are told only after the rows are gone. The loop walks a copy, so the list may
    // change while sources detach.
    const auto sources = dataSources_;
    for (TDataSource* source : sources)
        source->detachDataSet();
}

void TDataSet::setConnection(TADOConnection* connection) {
    // Switching to a different connection is refused while open; setting the same one again is
    // allowed.
    if (connection != connection_)
        checkInactive();
    connection_ = connection;
}

std::string TDataSet::prefixed(const std::string& message) const {
    return name_.empty() ? message : name_ + ": " + message;
}

void TDataSet::checkActive() const {
    if (!Active())
        throwLayerError(name_, "Cannot perform this operation on a closed dataset");
}

void TDataSet::checkInactive() const {
    if (Active())
        throwLayerError(name_, "Cannot perform this operation on an open dataset");
}

TADOConnection& TDataSet::requireConnection() const {
    if (!connection_)
        throwLayerError(name_, "Missing Connection or ConnectionString");
    return *connection_;
}

// ---- open and close ------------------------------------------------------

void TDataSet::Open() {
    // Either only added rows are read onto retained ones, or all rows are read again. In both
    // cases afterRowsRead runs, and the view is rebuilt unless a selection restricts it. The
    // position starts at the first shown row, or at -1 with eof set when no row shows.
    if (Active())
        return;
    checkCanOpen();
    try {
        addedRowsOnly_ = reopenWithAddedRows();
        if (!addedRowsOnly_)
            readRows();
        afterRowsRead();
        // Nothing restricted the rows: every row is shown, through the filter.
        if (!view_->selecting())
            rebuildView();
    } catch (...) {
        // Closed means no fields and no rows, also when reading got halfway.
        dropRows();
        throw;
    }
    const bool empty = view_->shown().empty();
    currentRow_ = empty ? -1 : 0;
    bof_ = true;
    eof_ = empty;
    setState(TDataSetState::dsBrowse);
}

// The last read's row count and text sizes are passed on as expected sizes for this read. When
// loggedTable names a table, the read goes through queryTable, which also returns a change mark;
// otherwise it goes through query.
void TDataSet::readRows() {
    TADOConnection& connection = requireConnection();
    Provider& provider = connection.provider();
    QueryResult result;
    result.expected.rows = lastRowCount_;
    result.expected.textBytes = lastTextBytes_;
    const std::string table = loggedTable();
    ChangeMark mark;
    const bool read = table.empty() ? provider.query(selectText(), selectParameters(), result)
                                    : provider.queryTable(selectText(), table, result, mark);
    if (!read)
        throwLayerError(name_, "CommandText does not return a result set");
    *rows_ = std::move(result.rows);
    auto used = rows_->used();
    lastRowCount_ = used.rows;
    lastTextBytes_ = std::move(used.textBytes);
    view_->showRead(rows_->rowCount());
    // origin_ is filled only for table reads, so any other read leaves no read origin behind.
    origin_.reset();
    if (!table.empty()) {
        origin_ = std::make_unique<ReadOrigin>();
        origin_->mark = std::move(mark);
        origin_->columns = result.columns;
        origin_->statement = selectText();
        origin_->connection = &connection;
        origin_->connectionString = connection.ConnectionString();
        origin_->connects = connection.connectCount();
        // maxKey becomes the largest key held, so keys 3, 9 and 5 give 9; with no rows it stays at
        // the int64 minimum.
        if (origin_->mark.valid) {
            for (std::uint32_t r = 0; r < rows_->rowCount(); ++r)
                origin_->maxKey =
                    std::max(origin_->maxKey, rows_->intAt(r, origin_->mark.keyColumn));
            // Room for the rows later reopens add, so that the first of them
            // does not copy every held row.
            std::size_t textBytes = 0;
            for (const std::size_t bytes : lastTextBytes_)
                textBytes += bytes;
            // For example, 640 held rows with 6400 text bytes reserve room for 36 more rows and
            // 200 more bytes.
            rows_->makeRoom(rows_->rowCount() / 32 + 16, textBytes / 32);
            view_->reserveForAddedRows();
        }
    }
    adoptColumns(provider, result.columns);
}

// The data set is modifiable only when every column with a base table names the same table,
// compared by sameName. Each primary-key column is mapped to its held-row column; if any key
// column is missing from the result, keyColumns ends up empty. Columns without a base table, or
// every column when there is no single table, become read-only fields.
void TDataSet::adoptColumns(Provider& provider, const std::vector<ColumnInfo>& columns) {
    fieldsReplaced();
    fields_.clear();
    *target_ = UpdateTarget();

    // One base table for every column that has one, and a way to find its rows.
    std::string table;
    bool oneTable = true;
    for (const auto& column : columns) {
        if (column.baseTable.empty())
            continue;
        if (table.empty())
            table = column.baseTable;
        else if (!sameName(table, column.baseTable))
            oneTable = false;
    }
    if (!table.empty() && oneTable) {
        target_->modifiable = true;
        target_->table = table;
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            if (!columns[c].baseTable.empty()) {
                target_->columns.push_back(c);
                target_->names.push_back(columns[c].baseColumn);
            }
        for (const std::string& key : provider.primaryKey(table)) {
            int found = -1;
            for (size_t i = 0; i < target_->names.size() && found < 0; ++i)
                if (sameName(target_->names[i], key))
                    found = target_->columns[i];
            if (found < 0) {
                target_->keyColumns.clear();
                break;
            }
            target_->keyColumns.push_back(found);
        }
    }
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const ColumnInfo& info = columns[c];
        const bool readOnly = info.baseTable.empty() || !target_->modifiable;
        auto field = std::make_unique<TField>(this, info.name, info.type, info.size, readOnly);
        field->setOrigin(info.baseTable, info.baseColumn);
        field->setColumnIndex(c);
        fields_.push_back(std::move(field));
    }
}

void TDataSet::Close() {
    if (!Active())
        return;
    // The state is set to inactive before the rows are retained and dropped, and a single
    // deUpdateState notice follows once everything is cleared.
    beforeClose();
    pending_.reset();
    modified_ = false;
    state_ = TDataSetState::dsInactive;
    retainRows();
    dropRows();
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::closeForDestruction() {
    // No notices: the derived parts may be gone already.
    disableCount_ = 1;
    pending_.reset();
    modified_ = false;
    state_ = TDataSetState::dsInactive;
    dropRows();
    disableCount_ = 0;
}

// Leaves the state as it is; callers set it themselves.
void TDataSet::dropRows() {
    fieldsReplaced();
    fields_.clear();
    rows_->reset({});
    view_->clear();
    origin_.reset();
    *target_ = UpdateTarget();
    currentRow_ = -1;
    bof_ = eof_ = true;
}

void TDataSet::setState(TDataSetState state) {
    state_ = state;
    DataEvent(TDataEvent::deUpdateState);
}

// ---- fields --------------------------------------------------------------

TField* TDataSet::FindField(const std::string& name) const {
    for (const auto& field : fields_)
        if (sameName(field->FieldName(), name))
            return field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const std::string& name) const {
    TField* field = FindField(name);
    if (!field)
        throwLayerError(name_, fillIn("Field '%s' not found", name));
    return field;
}

int TDataSet::columnOf(const std::string& name) const {
    const TField* field = FindField(name);
    return field ? field->columnIndex() : -1;
}

// A field that is not found (Index below 0) is ignored. The target index is clamped, so with 5
// fields, index 9 moves the field to the last place, 4.
void TDataSet::moveField(TField* field, int newIndex) {
    const int from = field->Index();
    if (from < 0)
        return;
    newIndex = std::clamp(newIndex, 0, FieldCount() - 1);
    if (newIndex == from)
        return;
    auto owned = std::move(fields_[from]);
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + newIndex, std::move(owned));
    DataEvent(TDataEvent::deLayoutChange);
}

// ---- notices -------------------------------------------------------------

void TDataSet::DataEvent(TDataEvent event, const TDataEventInfo& info) {
    // While controls are disabled, notices are dropped; only a layout change is remembered, so
    // that EnableControls can send it.
    if (disableCount_ > 0) {
        if (event == TDataEvent::deLayoutChange)
            layoutChangedWhileDisabled_ = true;
        return;
    }
    // Walks a copy and checks that each source is still attached, because a handler may detach
    // sources during the loop.
    const auto sources = dataSources_;
    for (TDataSource* source : sources)
        if (std::find(dataSources_.begin(), dataSources_.end(), source) != dataSources_.end())
            source->dataEvent(event, info);
}

void TDataSet::fieldsReplaced() {
    // Controls that were not told hold the old fields: they must re-lay out.
    if (disableCount_ > 0)
        layoutChangedWhileDisabled_ = true;
}

void TDataSet::DisableControls() {
    // Calls nest, and only the outermost call records the state and resets the layout flag.
    if (disableCount_++ == 0) {
        disabledState_ = state_;
        layoutChangedWhileDisabled_ = false;
    }
}

void TDataSet::EnableControls() {
    // A call without a matching DisableControls does nothing. On the last enable, a state change
    // made while disabled is announced. A data set that was open when disabled and is open now
    // then gets one layout change if its fields were replaced or moved, or otherwise one data set
    // change.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    const bool wasOpen = disabledState_ != TDataSetState::dsInactive;
    if (state_ != disabledState_)
        DataEvent(TDataEvent::deUpdateState);
    if (wasOpen && Active())
        DataEvent(layoutChangedWhileDisabled_ ? TDataEvent::deLayoutChange
                                              : TDataEvent::deDataSetChange);
}

void TDataSet::addDataSource(TDataSource* source) {
    dataSources_.push_back(source);
}

void TDataSet::removeDataSource(TDataSource* source) {
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source),
                       dataSources_.end());
}

// ---- refresh -------------------------------------------------------------

void TDataSet::Refresh() {
    checkActive();
    // Rows are found again by their key. Without one a held row cannot be told
    // from another (by position it would take some other row's values), so the
    // refresh is refused before it settles or reads anything.
    if (target_->keyColumns.empty())
        throwLayerError(name_, "Cannot refresh rows that have no primary key");
    CheckBrowseMode();
    refreshHeldRows();
    DataEvent(TDataEvent::deDataSetChange);
}

// Fresh rows are hashed by their key values into a multimap. Each held row, in view order, hashes
// its own key the same way and takes all values from the first fresh row whose keys are equal, so
// a hash collision is caught. A statement that returns no rows, or a different column count,
// leaves the held rows untouched.
void TDataSet::refreshHeldRows() {
    // Rows are matched by primary key; rows no longer in the database keep
    // the values they had.
    heldRowsChanged();
    QueryResult fresh;
    if (!requireConnection().provider().query(selectText(), selectParameters(), fresh))
        return;
    if (fresh.rows.columnCount() != rows_->columnCount())
        return;
    const std::vector<int>& keys = target_->keyColumns;
    auto freshHash = [&](std::uint32_t row) {
        std::uint64_t h = 0;
        for (int c : keys)
            h = h * 0x100000001b3ULL ^
                fresh.rows.hashValue(c,
                                     RowStore::convert(fresh.rows.get(row, c), fresh.rows.kind(c)));
        return h;
    };
    std::unordered_multimap<std::uint64_t, std::uint32_t> byKey;
    for (std::uint32_t r = 0; r < fresh.rows.rowCount(); ++r)
        byKey.emplace(freshHash(r), r);
    for (const std::uint32_t row : view_->order()) {
        std::vector<Variant> key;
        std::uint64_t h = 0;
        for (int c : keys) {
            // Converting to the fresh column's kind lets a key compare even when one of the two
            // reads turned its column into text.
            key.push_back(RowStore::convert(rows_->get(row, c), fresh.rows.kind(c)));
            h = h * 0x100000001b3ULL ^ fresh.rows.hashValue(c, key.back());
        }
        auto [begin, end] = byKey.equal_range(h);
        for (auto it = begin; it != end; ++it) {
            bool same = true;
            for (size_t i = 0; i < keys.size() && same; ++i)
                same = fresh.rows.equals(it->second, keys[i], key[i]);
            if (!same)
                continue;
            for (int c = 0; c < rows_->columnCount(); ++c)
                rows_->set(row, c, fresh.rows.get(it->second, c));
            break;
        }
    }
}
