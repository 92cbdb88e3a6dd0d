// Moving through the held rows, reading them, restricting and filtering them.
#include "data/dataset/TDataSet.h"

#include "data/dataset/DataSetInternals.h"
#include "data/rows/Restriction.h"
#include "data/rows/RowStore.h"
#include "data/rows/RowView.h"
#include "data/values/ErrorText.h"
#include "data/values/Exceptions.h"
#include "data/values/Names.h"

#include <algorithm>

using namespace zemt::data;

// ---- rows as shown ---------------------------------------------------------

int TDataSet::RecordCount() const {
    // Counts only the rows the view shows. An insert that is not yet posted has no held row, so it
    // is left out here and rowCount adds it.
    return Active() ? static_cast<int>(view_->shown().size()) : 0;
}

int TDataSet::rowCount() const {
    if (!Active())
        return 0;
    // An unposted insert counts as one extra row: with 5 shown rows and an insert pending,
    // rowCount is 6 and positions run from 0 to 5.
    return RecordCount() + (pending_ && pending_->inserting ? 1 : 0);
}

bool TDataSet::IsEmpty() const {
    return rowCount() == 0;
}

int TDataSet::RecNo() const {
    // RecNo is one-based. It is 0 when the data set is inactive or there is no current row
    // (currentRow_ of -1).
    return Active() && currentRow_ >= 0 ? currentRow_ + 1 : 0;
}

void TDataSet::setRecNo(int recNo) {
    checkActive();
    CheckBrowseMode();
    const int n = rowCount();
    if (n == 0)
        return;
    // A number out of range is clamped rather than refused, then turned into a relative move, so
    // MoveBy sets bof_ and eof_ and sends the scroll event. With 4 rows and current row 1, recNo 9
    // clamps to 4 and calls MoveBy(2). A recNo equal to the current one gives MoveBy(0), which
    // changes nothing.
    MoveBy(std::clamp(recNo, 1, n) - 1 - currentRow_);
}

std::uint32_t TDataSet::physicalRow(int row) const {
    // Positions past a pending insert are one higher than their index in shown(), since the
    // inserted row has no held row yet. With an insert at position 2, row 3 reads shown()[2].
    // rowValue and currentValue answer the pending current row from pending_ before reaching here.
    if (pending_ && pending_->inserting && row > pending_->position)
        --row;
    return view_->shown()[static_cast<size_t>(row)];
}

Variant TDataSet::heldValue(std::uint32_t row, int column) const {
    return rows_->get(row, column);
}

Variant TDataSet::rowValue(int row, int fieldIndex) const {
    // An inactive data set, or any row or field out of range, gives a null Variant rather than
    // throwing.
    if (!Active() || row < 0 || row >= rowCount() || fieldIndex < 0 || fieldIndex >= FieldCount())
        return Variant();
    const int column = fields_[fieldIndex]->columnIndex();
    // While an edit or insert is pending, the current row shows its unposted values, not the held
    // ones.
    if (pending_ && row == currentRow_)
        return pending_->values[column];
    return heldValue(physicalRow(row), column);
}

std::string TDataSet::rowDisplayText(int row, int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= FieldCount())
        return {};
    // The text follows the field's type, so the same held value can read differently in different
    // fields.
    return formatDisplayText(fields_[fieldIndex]->DataType(), rowValue(row, fieldIndex));
}

Variant TDataSet::currentValue(const TField& field) const {
    if (!Active() || currentRow_ < 0)
        return Variant();
    // While an edit or insert is pending, the field reads its unposted value.
    if (pending_)
        return pending_->values[field.columnIndex()];
    return heldValue(physicalRow(currentRow_), field.columnIndex());
}

// ---- moving ----------------------------------------------------------------

void TDataSet::First() {
    checkActive();
    CheckBrowseMode();
    const int n = rowCount();
    // An empty set has no current row (-1) and is at both ends at once.
    currentRow_ = n > 0 ? 0 : -1;
    bof_ = true;
    eof_ = n == 0;
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::Last() {
    checkActive();
    CheckBrowseMode();
    const int n = rowCount();
    // With no rows, n - 1 is -1, which means no current row, and both bof_ and eof_ are set.
    currentRow_ = n - 1;
    eof_ = true;
    bof_ = n == 0;
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance) {
    checkActive();
    CheckBrowseMode();
    // A move toward an end already reached does nothing and sends no event. A distance of 0 also
    // returns here.
    if (!((distance > 0 && !eof_) || (distance < 0 && !bof_)))
        return 0;
    // Both flags are cleared first, so a move that stays inside the range leaves neither set.
    bof_ = eof_ = false;
    const int n = rowCount();
    if (n == 0) {
        bof_ = eof_ = true;
        return 0;
    }
    long target = static_cast<long>(currentRow_) + distance;
    // Overshooting stops at the last or first row and sets that end's flag. With 10 rows and
    // current row 8, MoveBy(5) gives target 13, which is clamped to 9; eof_ is set and the call
    // returns 1.
    if (target >= n) {
        target = n - 1;
        eof_ = true;
    } else if (target < 0) {
        target = 0;
        bof_ = true;
    }
    const int moved = static_cast<int>(target) - currentRow_;
    currentRow_ = static_cast<int>(target);
    // The event carries the distance actually moved, which can be less than the distance asked
    // for.
    DataEvent(TDataEvent::deDataSetScroll, {.distance = moved});
    return moved;
}

// ---- bookmarks -------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const {
    // A row being inserted has no held row yet, so it gets an empty bookmark. Otherwise the
    // bookmark is the held row number, not the shown position.
    if (!Active() || currentRow_ < 0 || (pending_ && pending_->inserting))
        return TBookmark();
    return TBookmark(physicalRow(currentRow_));
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    if (bookmark.empty() || !Active())
        return false;
    const auto& rows = view_->shown();
    // A bookmark is valid only while its held row is among the shown rows. The search is linear in
    // the number of shown rows.
    return std::find(rows.begin(), rows.end(), bookmark.row_) != rows.end();
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    // An empty bookmark is ignored before the active and browse-mode checks run.
    if (bookmark.empty())
        return;
    checkActive();
    CheckBrowseMode();
    const auto& rows = view_->shown();
    const auto it = std::find(rows.begin(), rows.end(), bookmark.row_);
    // A row that a restriction or filter hides cannot be reached and throws.
    if (it == rows.end())
        throwLayerError(name_, "Record not found");
    currentRow_ = static_cast<int>(it - rows.begin());
    // Both end flags are cleared, even when the bookmarked row is the first or last one.
    bof_ = eof_ = false;
    DataEvent(TDataEvent::deDataSetChange);
}

// ---- sorting, restriction, filter --------------------------------------------

void TDataSet::sortHeldRows(const std::string& columnNames) {
    std::vector<int> columns;
    // Every name must be a field. An unknown name throws before the origin or the order changes.
    for (const std::string& name : splitNames(columnNames)) {
        const int column = columnOf(name);
        if (column < 0)
            throwLayerError(name_, fillIn("Field '%s' not found", name));
        columns.push_back(column);
    }
    if (origin_) {
        // Held rows kept from an earlier read are in this order already.
        if (origin_->sortedBy == columnNames)
            return;
        // The names are recorded before sorting, so a later call with the same names returns
        // early.
        origin_->sortedBy = columnNames;
        if (origin_->pristine) {
            // Ties in the order the rows were read, as a fresh read sorts them,
            // whatever order came before.
            view_->sortTiesInReadOrder(columns);
            return;
        }
    }
    // Without an origin, or once held rows have changed, the sort is stable and ties keep their
    // current order. An empty name list leaves the order as it is.
    if (!columns.empty())
        view_->sortKeepingTies(columns);
}

void TDataSet::restrictRows(const std::vector<int>& columns, const std::vector<Variant>& values) {
    view_->restrict(columns, values, activeFilter());
}

void TDataSet::clearRestriction() {
    view_->unrestrict(activeFilter());
}

void TDataSet::rebuildView() {
    view_->rebuild(activeFilter());
}

std::function<bool(std::uint32_t)> TDataSet::activeFilter() const {
    // An empty function means no filter, which lets RowView skip filtering entirely.
    if (!filtered_ || filter_.empty())
        return {};
    // The function captures this, so it is usable only while this data set lives.
    return [this](std::uint32_t row) { return rowPassesFilter(row); };
}

void TDataSet::reapplyVisibleRows() {
    // Rebuilding the shown rows invalidates the position, so the cursor goes back to the first
    // row.
    rebuildView();
    if (!Active())
        return;
    const int n = rowCount();
    currentRow_ = n > 0 ? 0 : -1;
    bof_ = true;
    eof_ = n == 0;
    DataEvent(TDataEvent::deDataSetChange);
}

bool TDataSet::rowPassesFilter(std::uint32_t row) const {
    // The filter text is parsed again for every row tested.
    const auto terms = parseRestriction(filter_);
    // Text that does not parse lets every row through.
    if (!terms)
        return true;
    for (const ParsedTerm& term : *terms) {
        const TField* field = FindField(term.column);
        // A term that names no field rejects every row.
        if (!field)
            return false;
        const int column = field->columnIndex();
        // A term without a value matches only null.
        if (!term.value) {
            if (!rows_->isNull(row, column))
                return false;
            continue;
        }
        if (rows_->isNull(row, column))
            return false;
        // A term matches when it equals the field's display text, or when, converted to the
        // column's kind, it equals the held value. The row fails only if both tests fail.
        if (formatDisplayText(field->DataType(), rows_->get(row, column)) != *term.value &&
            RowStore::convert(Variant(*term.value), rows_->kind(column)) != rows_->get(row, column))
            return false;
    }
    return true;
}

void TDataSet::setFilter(const std::string& text) {
    // Setting the same text again does nothing, even in a case where a different text would throw.
    if (text == filter_)
        return;
    if (refusesFilter() && !text.empty())
        throwLayerError(name_, "Filter property cannot be used for detail tables");
    // Unparseable text is refused before filter_ changes, so the old filter stays in force.
    if (!text.empty() && !parseRestriction(text))
        throwLayerError(name_, "Arguments are of the wrong type, are out of acceptable range, "
                               "or are in conflict with one another");
    filter_ = text;
    // The new text takes effect at once only while filtering is on. Otherwise it is stored for
    // setFiltered.
    if (filtered_ && Active()) {
        CheckBrowseMode();
        reapplyVisibleRows();
    }
}

void TDataSet::setFiltered(bool filtered) {
    if (filtered == filtered_)
        return;
    filtered_ = filtered;
    // Switching filtering on or off with an empty filter changes nothing shown, so nothing is
    // rebuilt.
    if (Active() && !filter_.empty()) {
        CheckBrowseMode();
        reapplyVisibleRows();
    }
}
