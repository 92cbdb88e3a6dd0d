/*
 * Keeps a data set's view of one RowStore. order_ lists every held row in sort order. waiting_
 * holds rows a reopen appended; they are already sorted and merge into order_ only when the whole
 * order is needed. selected_ holds the rows a restriction and filter pick while selecting_ is set.
 * Restrictions are looked up through a RowIndex built over order_ for their columns, and anything
 * that reorders or changes held rows drops that index. Sorting and forgetSelection leave selected_
 * untouched, so rebuild must follow them.
 */
#include "data/rows/RowView.h"

#include <algorithm>
#include <numeric>

namespace zemt::data {

const std::vector<std::uint32_t>& RowView::order() {
    joinWaitingRows();
    return order_;
}

void RowView::showRead(std::uint32_t count) {
    order_.resize(count);
    // A fresh read shows rows 0 to count - 1 in read order.
    std::iota(order_.begin(), order_.end(), 0u);
    waiting_.clear();
    waitingSortColumns_.clear();
    index_.reset();
    restriction_.reset();
    selected_.clear();
    selecting_ = false;
}

void RowView::clear() {
    showRead(0);
    order_.shrink_to_fit();
    selected_.shrink_to_fit();
}

void RowView::reserveForAddedRows() {
    // Capacity grows by about a sixteenth plus 16, so 320 rows reserve room for 356.
    order_.reserve(order_.size() + order_.size() / 16 + 16);
}

void RowView::addWaitingRows(std::uint32_t first, std::uint32_t count,
                             std::vector<int> sortColumns) {
    waitingSortColumns_ = std::move(sortColumns);
    const auto sorted = [&](std::uint32_t a, std::uint32_t b) {
        return before(a, b, waitingSortColumns_);
    };
    // The new rows are sorted on their own and then merged with the rows already waiting.
    // inplace_merge needs both halves sorted by the same columns.
    const auto earlier = static_cast<std::ptrdiff_t>(waiting_.size());
    for (std::uint32_t r = first; r < first + count; ++r)
        waiting_.push_back(r);
    std::sort(waiting_.begin() + earlier, waiting_.end(), sorted);
    std::inplace_merge(waiting_.begin(), waiting_.begin() + earlier, waiting_.end(), sorted);
    // An existing index takes each new row too, so a restriction lookup finds them without joining
    // the order.
    if (index_)
        for (std::uint32_t r = first; r < first + count; ++r)
            index_->insert(r, sorted);
}

void RowView::forgetSelection() {
    restriction_.reset();
    selected_.clear();
    selecting_ = false;
}

void RowView::joinWaitingRows() {
    if (waiting_.empty())
        return;
    // order_ and waiting_ are each sorted by waitingSortColumns_, so one merge gives the full
    // order. before() breaks ties by row number, so appended rows land after equal held rows.
    const auto held = static_cast<std::ptrdiff_t>(order_.size());
    order_.insert(order_.end(), waiting_.begin(), waiting_.end());
    std::inplace_merge(
        order_.begin(), order_.begin() + held, order_.end(),
        [&](std::uint32_t a, std::uint32_t b) { return before(a, b, waitingSortColumns_); });
    waiting_.clear();
}

bool RowView::before(std::uint32_t a, std::uint32_t b, const std::vector<int>& columns) const {
    for (const int c : columns)
        if (const int cmp = rows_->compare(a, b, c); cmp != 0)
            return cmp < 0;
    // Ties fall back to row number, which is read order, so no two distinct rows compare equal.
    return a < b;
}

// ---- sorting, restriction, filter ---------------------------------------------

void RowView::sortTiesInReadOrder(const std::vector<int>& columns) {
    joinWaitingRows();
    // before() orders ties by row number, so an unstable sort still gives one fixed result.
    std::sort(order_.begin(), order_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return before(a, b, columns); });
    index_.reset();
}

void RowView::sortKeepingTies(const std::vector<int>& columns) {
    joinWaitingRows();
    // There is no row-number tie-break here, and stable_sort keeps equal rows in the places they
    // had.
    std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (const int c : columns)
            if (const int cmp = rows_->compare(a, b, c); cmp != 0)
                return cmp < 0;
        return false;
    });
    index_.reset();
}

void RowView::restrict(const std::vector<int>& columns, const std::vector<Variant>& values,
                       const Filter& filter) {
    Restriction restriction{columns, {}, false};
    for (size_t i = 0; i < columns.size(); ++i) {
        restriction.values.push_back(RowStore::convert(values[i], rows_->kind(columns[i])));
        // A non-null value that converts to null cannot equal any held value, so the restriction
        // matches nothing. A null value asks for null rows.
        restriction.matchesNothing |= restriction.values.back().isNull() && !values[i].isNull();
    }
    restriction_ = std::move(restriction);
    rebuild(filter);
}

void RowView::unrestrict(const Filter& filter) {
    restriction_.reset();
    rebuild(filter);
}

void RowView::rebuild(const Filter& filter) {
    // Nothing selects, so shown() falls back to the whole order, and the waiting rows must join it
    // first.
    if (!restriction_ && !filter) {
        joinWaitingRows();
        selected_.clear();
        selecting_ = false;
        return;
    }
    // Stays empty when the restriction matches nothing, which gives an empty selection.
    std::vector<std::uint32_t> rows;
    if (!restriction_) {
        // order() joins the waiting rows before the copy is taken.
        rows = order();
    } else if (!restriction_->matchesNothing) {
        // An index built for other columns is replaced. The waiting rows join first so the new
        // index covers every row.
        if (!index_ || index_->columns() != restriction_->columns) {
            joinWaitingRows();
            index_ = std::make_unique<RowIndex>(*rows_, order_, restriction_->columns);
        }
        rows = index_->lookup(restriction_->values);
    }
    if (filter)
        std::erase_if(rows, [&](std::uint32_t r) { return !filter(r); });
    selected_ = std::move(rows);
    selecting_ = true;
}

// ---- rows changed ----------------------------------------------------------------

void RowView::rowsChanging() {
    joinWaitingRows();
    // Held values or the set of rows are about to change, so index buckets could go stale.
    index_.reset();
}

void RowView::insertShown(std::uint32_t row, int position) {
    rowsChanging();
    if (selecting_) {
        // Keep the data set order: after the row shown before it.
        if (position > 0) {
            const std::uint32_t previous = selected_[static_cast<size_t>(position - 1)];
            order_.insert(std::find(order_.begin(), order_.end(), previous) + 1, row);
        } else if (!selected_.empty()) {
            order_.insert(std::find(order_.begin(), order_.end(), selected_.front()), row);
        } else {
            order_.push_back(row);
        }
        selected_.insert(selected_.begin() + position, row);
    } else {
        // Nothing selects, so the shown position is the position in order_.
        order_.insert(order_.begin() + position, row);
    }
}

void RowView::eraseShown(int position) {
    rowsChanging();
    // The row number is read before anything is erased. Finding it in order_ is linear in the
    // number of held rows.
    const std::uint32_t row = shown()[static_cast<size_t>(position)];
    order_.erase(std::find(order_.begin(), order_.end(), row));
    if (selecting_)
        selected_.erase(selected_.begin() + position);
}

} // namespace zemt::data
