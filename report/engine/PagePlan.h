#pragma once
// Where the pages of a report break, worked out from band heights alone: no
// data, no painting. The generator fills the planned places afterwards.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace report {

/// The heights that decide the breaks, in millimetres. Every page has the
/// same headers and footers, so every page offers the same body.
struct PageRules {
    double top = 0;    ///< where the body begins, below the page's headers
    double bottom = 0; ///< where it ends, above the page's footers
    double row = 0;    ///< a data row
    /// The heading over a data row's details, where the layout has one.
    std::optional<double> detailHeader;
    double detail = 0; ///< one detail row
    /// Printed once after the last data row, where the layout has it.
    std::optional<double> summary;
};

/// One band put on a page.
struct PlannedBand {
    enum class Part : std::uint8_t { Row, DetailHeader, Detail, Summary };
    Part part = Part::Row;
    /// Row: repeated at the top of a page because its details go on there.
    bool continued = false;
    std::uint32_t block = 0;  ///< Row, DetailHeader, Detail: the data row, from 0
    std::uint32_t detail = 0; ///< Detail: which of the row's details, from 0
    double y = 0;             ///< the band's top on its page
    bool operator==(const PlannedBand&) const = default;
};

struct PlannedPage {
    std::vector<PlannedBand> bands;
};

/// The pages for data rows that have `detailCounts[i]` details each: at
/// least one page, also when there is nothing to print.
///
/// A data row and its details stay on one page when they fit on one. A
/// longer block starts where at least its first detail fits under the row,
/// and each page it goes on to repeats the row, marked as continued, and the
/// heading. A band taller than a whole page still goes on a fresh page once,
/// rather than asking for new pages forever.
std::vector<PlannedPage> planPages(const PageRules& rules,
                                   const std::vector<std::uint32_t>& detailCounts);

/// The same pages, each handed to `onPage` as soon as it is full, so that a
/// long report never holds its whole plan (a million payments plan to more
/// than a million bands).
void planPages(const PageRules& rules, const std::vector<std::uint32_t>& detailCounts,
               const std::function<void(const PlannedPage&)>& onPage);

} // namespace report
