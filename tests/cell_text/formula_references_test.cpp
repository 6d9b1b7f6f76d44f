/*
 * Checks that formula_references finds cell and range references in text order. Each one carries a
 * normalised label, a start and end counted in characters, and zero-based corners.
 * reference_color_slots gives equal references the same slot, with slots numbered by first
 * appearance.
 */
#include "cell_text/formula_references.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zellix {
namespace {

// start is the first character and end is one past the last; in "=SUM(A1:B2)" the range spans 5 to
// 10. Labels drop "$", upper-case the letters and put the smaller corner first.
struct Expected {
    std::string label;
    std::uint64_t start;
    std::uint64_t end;
    std::uint32_t c0, r0, c1, r1;
};

TEST(FormulaReferences, CellsAndRangesInTextOrder)
{
    struct Case {
        std::string text;
        std::vector<Expected> refs;
    };
    const Case cases[] = {
        {"=SUM(A1:B2)+$C$3", {{"A1:B2", 5, 10, 0, 0, 1, 1}, {"C3", 12, 16, 2, 2, 2, 2}}},
        {"=A1 : B2", {{"A1:B2", 1, 8, 0, 0, 1, 1}}},
        {"B2:a1", {{"A1:B2", 0, 5, 0, 0, 1, 1}}},
        {"A1:A1", {{"A1:A1", 0, 5, 0, 0, 0, 0}}},
        {"$XFD$1048576", {{"XFD1048576", 0, 12, 16383, 1048575, 16383, 1048575}}},
        // A second corner that does not read leaves a cell reference; the scan goes on after it.
        {"A1:", {{"A1", 0, 2, 0, 0, 0, 0}}},
        {"A1:foo+C2", {{"A1", 0, 2, 0, 0, 0, 0}, {"C2", 7, 9, 2, 1, 2, 1}}},
        {"A1:B0", {{"A1", 0, 2, 0, 0, 0, 0}}},
        {"A1:B2:C3", {{"A1:B2", 0, 5, 0, 0, 1, 1}, {"C3", 6, 8, 2, 2, 2, 2}}},
        // Not references: function names, literals, exponents, text after a dot, row 0.
        {"SUM (A1)", {{"A1", 5, 7, 0, 0, 0, 0}}},
        {"\"A1\"&B1", {{"B1", 5, 7, 1, 0, 1, 0}}},
        {"1E5+A0+x.B3+B3B", {}},
        {"", {}},
        // Positions count characters, not bytes.
        {"=\"é\"&A1", {{"A1", 5, 7, 0, 0, 0, 0}}},
        {"=\"日本語\"&A1:B2", {{"A1:B2", 7, 12, 0, 0, 1, 1}}},
        {"€A1\u3000:\u3000B2", {{"A1:B2", 1, 8, 0, 0, 1, 1}}},
        {"\xE2\x82" "A1", {{"A1", 1, 3, 0, 0, 0, 0}}}, // a cut-off sequence is one character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<FormulaReference> refs = formula_references(c.text);
        ASSERT_EQ(refs.size(), c.refs.size());
        for (std::size_t i = 0; i < refs.size(); ++i) {
            const Expected& e = c.refs[i];
            EXPECT_EQ(refs[i], (FormulaReference{e.label, e.start, e.end, e.c0, e.r0, e.c1, e.r1}));
        }
    }
}

TEST(FormulaReferences, ColourSlotsFollowFirstAppearance)
{
    // "$A$1" is the same cell as "A1" and reuses slot 0, while each new reference takes the next
    // slot.
    EXPECT_EQ(reference_color_slots(formula_references("=A1+B2+$A$1+C3")), (std::vector<std::size_t>{0, 1, 0, 2}));
    // "B2:A1" and "a1:$B$2" both normalise to A1:B2, so they share slot 0, while A1 alone takes
    // slot 1.
    EXPECT_EQ(reference_color_slots(formula_references("=SUM(B2:A1)+A1+SUM(a1:$B$2)")),
              (std::vector<std::size_t>{0, 1, 0}));
    EXPECT_TRUE(reference_color_slots({}).empty());
}

} // namespace
} // namespace zellix
