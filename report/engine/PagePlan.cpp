#include "report/engine/PagePlan.h"

namespace report {

namespace {

constexpr double kEpsilon = 1e-9;

using Part = PlannedBand::Part;

/// Fills pages top to bottom, one band after another.
class PagePlanner {
public:
    explicit PagePlanner(const PageRules& rules) : m_rules(rules) { newPage(); }

    void placeBlock(std::uint32_t block, std::uint32_t count) {
        const double header = count == 0 ? 0 : m_rules.detailHeader.value_or(0);
        const double whole = m_rules.row + header + m_rules.detail * double(count);
        const double firstPart = m_rules.row + header + (count == 0 ? 0 : m_rules.detail);
        const bool fitsOnAPage = whole <= m_rules.bottom - m_rules.top + kEpsilon;
        if (!fits(whole) && (fitsOnAPage || !fits(firstPart)))
            ensureRoom(whole);
        place({Part::Row, false, block, 0, 0}, m_rules.row);
        if (count == 0)
            return;
        placeDetailHeader(block);
        for (std::uint32_t i = 0; i < count; ++i) {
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

    std::vector<PlannedPage> take() { return std::move(m_pages); }

private:
    void newPage() {
        m_pages.emplace_back();
        m_y = m_rules.top;
    }
    bool fits(double height) const { return m_y + height <= m_rules.bottom + kEpsilon; }
    bool atTop() const { return m_y <= m_rules.top + kEpsilon; }
    void ensureRoom(double height) {
        if (!fits(height) && !atTop())
            newPage();
    }
    void place(PlannedBand band, double height) {
        ensureRoom(height);
        band.y = m_y;
        m_pages.back().bands.push_back(band);
        m_y += height;
    }
    void placeDetailHeader(std::uint32_t block) {
        if (m_rules.detailHeader)
            place({Part::DetailHeader, false, block, 0, 0}, *m_rules.detailHeader);
    }

    const PageRules& m_rules;
    std::vector<PlannedPage> m_pages;
    double m_y = 0;
};

} // namespace

std::vector<PlannedPage> planPages(const PageRules& rules,
                                   const std::vector<std::uint32_t>& detailCounts) {
    PagePlanner planner(rules);
    for (std::uint32_t block = 0; block < detailCounts.size(); ++block)
        planner.placeBlock(block, detailCounts[block]);
    planner.placeSummary();
    return planner.take();
}

} // namespace report
