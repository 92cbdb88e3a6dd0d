// Where report pages break, from band heights alone.
#include "report/engine/PagePlan.h"

#include <gtest/gtest.h>
#include <string>

using namespace report;

namespace {

using Part = PlannedBand::Part;

double heightOf(const PageRules& rules, const PlannedBand& band) {
    switch (band.part) {
    case Part::Row:
        return rules.row;
    case Part::DetailHeader:
        return *rules.detailHeader;
    case Part::Detail:
        return rules.detail;
    case Part::Summary:
        return *rules.summary;
    }
    return 0;
}

/// "R1" a data row, "R1+" the same repeated as continued, "H1" its heading,
/// "D1.0" its first detail, "S" the summary; pages separated by " | ".
std::string describe(const std::vector<PlannedPage>& pages) {
    std::string out;
    for (const PlannedPage& page : pages) {
        if (&page != &pages.front())
            out += " |";
        for (const PlannedBand& band : page.bands) {
            const std::string block = std::to_string(band.block);
            switch (band.part) {
            case Part::Row:
                out += " R" + block + (band.continued ? "+" : "");
                break;
            case Part::DetailHeader:
                out += " H" + block;
                break;
            case Part::Detail:
                out += " D" + block + "." + std::to_string(band.detail);
                break;
            case Part::Summary:
                out += " S";
                break;
            }
        }
    }
    return out.empty() ? out : out.substr(1);
}

} // namespace

// A body of 40 mm (10 to 50): four rows of 10, or a row, its heading and
// five details of 5.
TEST(PagePlan, BreaksBetweenBlocksAndRepeatsContinuedRows) {
    PageRules plain;
    plain.top = 10;
    plain.bottom = 50;
    plain.row = 10;
    plain.detailHeader = 5;
    plain.detail = 5;
    PageRules withSummary = plain;
    withSummary.summary = 10;
    PageRules noHeading = plain;
    noHeading.detailHeader.reset();
    PageRules tallRow = plain;
    tallRow.row = 45;
    PageRules tallSummary = withSummary;
    tallSummary.summary = 60;
    // Three rows of 0.1 fill 0.3 exactly only up to rounding.
    PageRules tenths;
    tenths.bottom = 0.3;
    tenths.row = 0.1;

    struct Case {
        const char* what;
        PageRules rules;
        std::vector<std::uint32_t> details;
        std::string pages;
    };
    const Case cases[] = {
        {"nothing to print: one blank page", plain, {}, ""},
        {"nothing but the summary", withSummary, {}, "S"},
        {"exact fit", plain, {0, 0, 0, 0}, "R0 R1 R2 R3"},
        {"exact fit up to rounding", tenths, {0, 0, 0}, "R0 R1 R2"},
        {"one over", plain, {0, 0, 0, 0, 0}, "R0 R1 R2 R3 | R4"},
        {"a block that fits a page is not split",
         plain,
         {0, 0, 4},
         "R0 R1 | R2 H2 D2.0 D2.1 D2.2 D2.3"},
        {"continuation repeats the row and its heading",
         plain,
         {9},
         "R0 H0 D0.0 D0.1 D0.2 D0.3 D0.4 | R0+ H0 D0.5 D0.6 D0.7 D0.8"},
        {"a long block starts where its first detail fits",
         plain,
         {0, 9},
         "R0 R1 H1 D1.0 D1.1 D1.2 | R1+ H1 D1.3 D1.4 D1.5 D1.6 D1.7 | R1+ H1 D1.8"},
        {"a long block whose first detail does not fit",
         plain,
         {0, 0, 0, 9},
         "R0 R1 R2 | R3 H3 D3.0 D3.1 D3.2 D3.3 D3.4 | R3+ H3 D3.5 D3.6 D3.7 D3.8"},
        {"continuation without a heading",
         noHeading,
         {7},
         "R0 D0.0 D0.1 D0.2 D0.3 D0.4 D0.5 | R0+ D0.6"},
        {"a row taller than a page goes on a page of its own", tallRow, {0, 0}, "R0 | R1"},
        {"summary that fits", withSummary, {0, 0, 0}, "R0 R1 R2 S"},
        {"summary that does not fit", withSummary, {0, 0, 0, 0}, "R0 R1 R2 R3 | S"},
        {"summary taller than a page", tallSummary, {0}, "R0 | S"},
    };
    for (const Case& c : cases) {
        const std::vector<PlannedPage> pages = planPages(c.rules, c.details);
        EXPECT_EQ(describe(pages), c.pages) << c.what;
        // Bands follow one another from the top of the body, and none runs
        // past its bottom unless it is taller than the whole body.
        for (const PlannedPage& page : pages) {
            double y = c.rules.top;
            for (const PlannedBand& band : page.bands) {
                EXPECT_DOUBLE_EQ(band.y, y) << c.what;
                y += heightOf(c.rules, band);
                if (&band != &page.bands.front()) {
                    EXPECT_LE(y, c.rules.bottom + 1e-9) << c.what;
                }
            }
        }
    }
}
