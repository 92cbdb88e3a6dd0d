#pragma once
// Which held rows a data set shows, and in what order: the order of every
// held row, the rows a restriction and a filter select from it, the index
// that finds a restriction's rows, and rows a reopen added that have not
// joined the order yet.
#include "data/rows/RowIndex.h"
#include "data/rows/RowStore.h"
#include "data/values/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zemt::data {

/// The rows of one RowStore as a data set shows them.
///
/// What always holds:
/// - Every held row that was not deleted is listed exactly once: in the
///   order, or among the waiting rows.
/// - Waiting rows are sorted as the order is (by their sort columns, ties by
///   row number) and are in the index already. They join the order, in that
///   sort, whenever something needs the whole order: reading order(),
///   sorting, showing or filtering every row, building an index, changing
///   held rows. Only a restriction looked up through an index that
///   holds them lets them wait.
/// - The index, when there is one, holds the ordered and the waiting rows
///   by the restriction's columns, each bucket in the order.
/// - shown() is the order while nothing selects; otherwise the rows of the
///   order that pass the restriction and the filter, in the order, as of the
///   last restrict(), unrestrict() or rebuild(). Sorting leaves a selection
///   to be rebuilt.
class RowView {
public:
    /// Tells whether a held row passes the data set's filter; empty: no filter.
    using Filter = std::function<bool(std::uint32_t)>;

    explicit RowView(const RowStore& rows) : rows_(&rows) {}

    // ---- what is shown -----------------------------------------------------

    /// The shown rows, in the data set's order.
    const std::vector<std::uint32_t>& shown() const { return selecting_ ? selected_ : order_; }
    /// A restriction or a filter picks the shown rows.
    bool selecting() const { return selecting_; }
    /// Every held row in the data set's order, the waiting ones joined first.
    const std::vector<std::uint32_t>& order();
    /// Rows added by a reopen that wait to join the order.
    std::size_t waitingCount() const { return waiting_.size(); }

    // ---- reading and keeping ------------------------------------------------

    /// A fresh read of count rows: shown in read order, nothing selected,
    /// no index, nothing waiting.
    void showRead(std::uint32_t count);
    /// No rows at all; gives the memory back.
    void clear();
    /// Room in the order for rows that later reopens add.
    void reserveForAddedRows();
    /// Rows first..first+count-1, just appended to the store, wait to join
    /// the order, which is sorted by these columns (ties by row number).
    void addWaitingRows(std::uint32_t first, std::uint32_t count, std::vector<int> sortColumns);
    /// Drops restriction and selection, keeping order, waiting rows and
    /// index for the next open; shown() is valid again after rebuild().
    void forgetSelection();

    // ---- sorting, restriction, filter ---------------------------------------

    /// Sorts the order by these columns, ties in read order.
    void sortTiesInReadOrder(const std::vector<int>& columns);
    /// Sorts the order by these columns, ties as they were.
    void sortKeepingTies(const std::vector<int>& columns);
    /// Shows the rows whose columns equal the values (null matches null),
    /// that also pass the filter.
    void restrict(const std::vector<int>& columns, const std::vector<Variant>& values,
                  const Filter& filter);
    /// Shows every row that passes the filter.
    void unrestrict(const Filter& filter);
    /// Selects the shown rows again, as the restriction and this filter say.
    void rebuild(const Filter& filter);

    // ---- rows changed --------------------------------------------------------

    /// A new held row goes in at this shown position; in the order it
    /// follows the shown row before it.
    void insertShown(std::uint32_t row, int position);
    /// The row at this shown position is gone.
    void eraseShown(int position);
    /// Held rows are about to change (values set, rows added or deleted):
    /// the waiting rows join the order while their sort still holds, and
    /// the index, which would no longer fit, is dropped.
    void rowsChanging();

private:
    /// A value the column's kind cannot hold matches no row at all.
    struct Restriction {
        std::vector<int> columns;
        std::vector<Variant> values; ///< converted to the columns' kinds
        bool matchesNothing = false;
    };

    bool before(std::uint32_t a, std::uint32_t b, const std::vector<int>& columns) const;
    void joinWaitingRows();

    const RowStore* rows_;
    std::vector<std::uint32_t> order_;
    std::vector<std::uint32_t> waiting_;
    std::vector<int> waitingSortColumns_;
    std::unique_ptr<RowIndex> index_;
    std::optional<Restriction> restriction_;
    std::vector<std::uint32_t> selected_;
    bool selecting_ = false;
};

} // namespace zemt::data
