/*
 * Places bands on pages by height alone. PagePlanner keeps the current page and its y, and each
 * placeBlock puts one data row, its heading and its details, starting new pages as they fill. Each
 * finished page goes to the callback. planPages drives the planner over every block, then places
 * the summary, and finish hands over the last page.
 */
#include "report/engine/PagePlan.h"

namespace report {

namespace {

// A tolerance for sums of heights, so that a band ending exactly at the bottom still fits.
constexpr double kEpsilon = 1e-9;

using Part = PlannedBand::Part;

/// Fills pages top to bottom, one band after another.
class PagePlanner {
public:
    PagePlanner(const PageRules& rules, const std::function<void(const PlannedPage&)>& onPage)
        : m_rules(rules), m_onPage(onPage) {
        // The first page is begun at once, so a page is handed over even with no block and no
        // summary.
        newPage();
    }

    void placeBlock(std::uint32_t block, std::uint32_t count) {
        // The heading is counted only when details follow it.
        const double header = count == 0 ? 0 : m_rules.detailHeader.value_or(0);
        const double whole = m_rules.row + header + m_rules.detail * double(count);
        const double firstPart = m_rules.row + header + (count == 0 ? 0 : m_rules.detail);
        const bool fitsOnAPage = whole <= m_rules.bottom - m_rules.top + kEpsilon;
        // Moves to a fresh page when the whole block would fit on one page but not here, or when
        // not even the row and one detail fit here. Take a body from 20 to 280, row 10, heading 5
        // and detail 6: three details need 33, so at y 260 the block moves to a new page. Fifty
        // details need 315, more than a page, so at y 250 the block starts here, because the first
        // 21 fit.
        if (!fits(whole) && (fitsOnAPage || !fits(firstPart)))
            ensureRoom(whole);
        place({Part::Row, false, block, 0, 0}, m_rules.row);
        if (count == 0)
            return;
        placeDetailHeader(block);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The atTop check means a detail taller than the body goes on the fresh page instead
            // of breaking again.
            if (!fits(m_rules.detail) && !atTop()) {
                newPage();
                place({Part::Row, true, block, 0, 0}, m_rules.row);
                placeDetailHeader(block);
            }
            place({Part::Detail, false, block, i, 0}, m_rules.detail);
        }
    }

    void placeSummary() {
        if (m_rules.summary)
            place({Part::Summary, false, 0, 0, 0}, *m_rules.summary);
    }

    /// Hands over the last page, which nothing more will fill.
    void finish() { m_onPage(m_page); }

private:
    void newPage() {
        // The page in hand is passed on only once a page has been begun.
        if (m_started)
            m_onPage(m_page);
        m_started = true;
        m_page.bands.clear();
        m_y = m_rules.top;
    }
    bool fits(double height) const { return m_y + height <= m_rules.bottom + kEpsilon; }
    bool atTop() const { return m_y <= m_rules.top + kEpsilon; }
    // At the top of a page a band is placed even when it is too tall, so an oversized band never
    // asks for new pages forever.
    void ensureRoom(double height) {
        if (!fits(height) && !atTop())
            newPage();
    }
    void place(PlannedBand band, double height) {
        ensureRoom(height);
        band.y = m_y;
        m_page.bands.push_back(band);
        m_y += height;
    }
    void placeDetailHeader(std::uint32_t block) {
        if (m_rules.detailHeader)
            place({Part::DetailHeader, false, block, 0, 0}, *m_rules.detailHeader);
    }

    // These are references to the caller's rules and callback, so the planner is valid only while
    // planPages runs.
    const PageRules& m_rules;
    const std::function<void(const PlannedPage&)>& m_onPage;
    PlannedPage m_page;
    bool m_started = false;
    double m_y = 0;
};

} // namespace

void planPages(const PageRules& rules, const std::vector<std::uint32_t>& detailCounts,
               const std::function<void(const PlannedPage&)>& onPage) {
    PagePlanner planner(rules, onPage);
    for (std::uint32_t block = 0; block < detailCounts.size(); ++block)
        planner.placeBlock(block, detailCounts[block]);
    planner.placeSummary();
    planner.finish();
}

std::vector<PlannedPage> planPages(const PageRules& rules,
                                   const std::vector<std::uint32_t>& detailCounts) {
    std::vector<PlannedPage> pages;
    planPages(rules, detailCounts, [&pages](const PlannedPage& page) { pages.push_back(page); });
    return pages;
}

} // namespace report
