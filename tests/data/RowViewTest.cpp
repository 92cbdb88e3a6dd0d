// Which held rows a data set shows, and in what order: sorting, restriction,
// filter, rows added by a reopen, rows inserted and deleted. No database.
#include "data/rows/RowView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace zemt::data;

namespace {

using Rows = std::vector<std::uint32_t>;

/// Held rows (group, name): 0 (2, в), 1 (1, а), 2 (2, б), 3 (null, г), 4 (1, д).
/// By group, ties in read order: 3 1 4 0 2.
struct Held {
    // Column 0 is an integer group and column 1 a string name. showRead then shows all five rows
    // in read order.
    Held() {
        store.reset({TFieldType::ftInteger, TFieldType::ftString});
        add(Variant(2), "в");
        add(Variant(1), "а");
        add(Variant(2), "б");
        // The default Variant is a null group. In the sorts below it comes before every number.
        add(Variant(), "г");
        add(Variant(1), "д");
        view.showRead(store.rowCount());
    }
    // Returns the index appendRow gave the row; the cases use 5, 6 and 7 for the rows they add.
    std::uint32_t add(const Variant& group, const char* name) {
        const std::uint32_t row = store.appendRow();
        store.set(row, 0, group);
        store.setText(row, 1, name);
        return row;
    }
    /// Adds rows as a reopen does: appended to the store, waiting to join.
    void addWaiting(const std::vector<std::pair<Variant, const char*>>& rows) {
        // Taking rowCount before appending makes first the index of the first new row (5 on the
        // fresh store). addWaitingRows gets that index, the count and the sort column.
        const std::uint32_t first = store.rowCount();
        for (const auto& [group, name] : rows)
            add(group, name);
        view.addWaitingRows(first, static_cast<std::uint32_t>(rows.size()), {kGroup});
    }
    // The filter keeps rows whose name differs. It captures this, so the Held must outlive the
    // filter.
    RowView::Filter nameIsNot(std::string name) const {
        return [this, name](std::uint32_t row) { return store.textAt(row, 1) != name; };
    }
    static constexpr int kGroup = 0;
    RowStore store;
    // The view is built from store, which is declared above and so already constructed.
    RowView view{store};
};

TEST(RowView, ShownRowsFollowSortRestrictionFilterAndChangedRows) {
    const std::vector<int> group{Held::kGroup};
    struct Case {
        const char* name;
        std::function<void(Held&)> steps;
        Rows shown;
        Rows order;
        // Expected waiting rows before order() is read; most cases expect none.
        std::size_t waiting = 0;
    };
    const Case cases[] = {
        {"read order", [](Held&) {}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"sorted, ties in read order",
         [&](Held& h) {
             // Sorting by name first gives 1 2 0 3 4. Sorting by group with ties in read order
             // then puts group 2 as 0 2, giving 3 1 4 0 2.
             h.view.sortKeepingTies({1});
             h.view.sortTiesInReadOrder(group);
         },
         {3, 1, 4, 0, 2},
         {3, 1, 4, 0, 2}},
        {"sorted, ties kept as they were",
         [&](Held& h) {
             // Keeping ties leaves group 2 in name order, 2 (б) before 0 (в), so the result is 3 1
             // 4 2 0.
             h.view.sortKeepingTies({1});
             h.view.sortKeepingTies(group);
         },
         {3, 1, 4, 2, 0},
         {3, 1, 4, 2, 0}},
        {"restricted, in the order",
         [&](Held& h) {
             h.view.sortTiesInReadOrder(group);
             // Only group-2 rows are shown, in the sorted order, and the order itself is
             // unchanged.
             h.view.restrict(group, {Variant(2)}, {});
         },
         {0, 2},
         {3, 1, 4, 0, 2}},
        {"null matches null",
         [&](Held& h) { h.view.restrict(group, {Variant()}, {}); },
         {3},
         {0, 1, 2, 3, 4}},
        {"a value the column cannot hold matches nothing, not null",
         [&](Held& h) { h.view.restrict(group, {Variant("два")}, {}); },
         {},
         {0, 1, 2, 3, 4}},
        {"filter alone",
         [&](Held& h) { h.view.rebuild(h.nameIsNot("б")); },
         {0, 1, 3, 4},
         {0, 1, 2, 3, 4}},
        {"restriction and filter",
         [&](Held& h) { h.view.restrict(group, {Variant(2)}, h.nameIsNot("в")); },
         {2},
         {0, 1, 2, 3, 4}},
        {"restriction lifted, filter kept",
         [&](Held& h) {
             h.view.restrict(group, {Variant(2)}, {});
             h.view.unrestrict(h.nameIsNot("а"));
         },
         {0, 2, 3, 4},
         {0, 1, 2, 3, 4}},
        {"inserted while restricted: after the row shown before it",
         [&](Held& h) {
             h.view.sortTiesInReadOrder(group);
             h.view.restrict(group, {Variant(2)}, {});
             // Shown position 1 lies between rows 0 and 2. Row 5 goes after row 0, the row shown
             // before it, so the order becomes 3 1 4 0 5 2.
             h.view.insertShown(h.add(Variant(2), "е"), 1);
         },
         {0, 5, 2},
         {3, 1, 4, 0, 5, 2}},
        {"inserted first while restricted: before the first row shown",
         [&](Held& h) {
             h.view.sortTiesInReadOrder(group);
             h.view.restrict(group, {Variant(1)}, {});
             // At position 0, row 5 is placed before row 1, the first row shown, giving 3 5 1 4 0
             // 2.
             h.view.insertShown(h.add(Variant(1), "е"), 0);
         },
         {5, 1, 4},
         {3, 5, 1, 4, 0, 2}},
        {"inserted into a restriction that shows nothing: last",
         [&](Held& h) {
             h.view.restrict(group, {Variant(7)}, {});
             // Group 7 shows no rows, so there is no neighbour to follow and row 5 is appended
             // last.
             h.view.insertShown(h.add(Variant(7), "е"), 0);
         },
         {5},
         {0, 1, 2, 3, 4, 5}},
        {"inserted with nothing selected: at its place",
         [&](Held& h) { h.view.insertShown(h.add(Variant(7), "е"), 2); },
         {0, 1, 5, 2, 3, 4},
         {0, 1, 5, 2, 3, 4}},
        {"deleted while restricted",
         [&](Held& h) {
             h.view.restrict(group, {Variant(2)}, {});
             // Erasing shown position 0 removes row 0 from both the shown rows and the order.
             h.view.eraseShown(0);
         },
         {2},
         {1, 2, 3, 4}},
        {"added rows wait while a restriction finds them through its index",
         [&](Held& h) {
             h.view.sortTiesInReadOrder(group);
             h.view.restrict(group, {Variant(1)}, {});
             h.addWaiting({{Variant(1), "е"}, {Variant(0), "ж"}});
             h.addWaiting({{Variant(1), "з"}});
             // Rows 5 (group 1), 6 (group 0) and 7 (group 1) are added. Restricting again finds 5
             // and 7, yet all three stay waiting.
             h.view.restrict(group, {Variant(1)}, {});
         },
         {1, 4, 5, 7},
         {3, 6, 1, 4, 5, 7, 0, 2},
         3},
        {"added rows join the order in its sort once every row is shown",
         [&](Held& h) {
             h.view.sortTiesInReadOrder(group);
             h.addWaiting({{Variant(2), "е"}, {Variant(0), "ж"}});
             // Rebuilding shows every row, so the waiting rows join: 6 (group 0) after the null
             // row, 5 (group 2) after 0 and 2.
             h.view.rebuild({});
         },
         {3, 6, 1, 4, 0, 2, 5},
         {3, 6, 1, 4, 0, 2, 5}},
        {"added rows join before held rows change, while their sort holds",
         [&](Held& h) {
             h.view.sortTiesInReadOrder(group);
             h.view.restrict(group, {Variant(0)}, {});
             h.addWaiting({{Variant(0), "ж"}});
             // Waiting row 5 joins here while its group is still 0. After the change to 9 it keeps
             // that place, right after row 3.
             h.view.rowsChanging();
             h.store.set(5, Held::kGroup, Variant(9));
             h.view.unrestrict({});
         },
         {3, 5, 1, 4, 0, 2},
         {3, 5, 1, 4, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held h;
        c.steps(h);
        // Each case gets a fresh Held, so no steps carry over between cases.
        EXPECT_EQ(h.view.shown(), c.shown);
        EXPECT_EQ(h.view.waitingCount(), c.waiting);
        // Reading order() makes waiting rows join, which is why the count below must then be zero.
        EXPECT_EQ(h.view.order(), c.order);
        EXPECT_EQ(h.view.waitingCount(), 0u);
    }
}

} // namespace
