/*
 * Tests parse_chart_argument, which reads "title | type | range" into a PutChart for the given
 * sheet index, sheet id and chart id, or returns nullopt. The title is trimmed and may be empty.
 * The type must be "line" or "column" in any ASCII case. The range may use "$" and inner spaces, a
 * single cell gives a one-cell range, and reversed corners are swapped so the start comes first.
 */
#include "actions/chart_argument.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zellix {
namespace {

struct ChartCase {
    std::string text;
    std::optional<ZellixAction::PutChart> expected;
};

ZellixAction::PutChart chart(std::string title, std::string kind, std::uint32_t c0, std::uint32_t r0,
                             std::uint32_t c1, std::uint32_t r1)
{
    return ZellixAction::PutChart{7, "s", "c", std::move(title), std::move(kind), c0, r0, c1, r1};
}

TEST(ParseChartArgument, ReadsTitleTypeAndRange)
{
    const std::vector<ChartCase> cases{
        {"  Sales | LINE | b5:a1  ", chart("Sales", "line", 0, 0, 1, 4)},
        {"T|column|C3", chart("T", "column", 2, 2, 2, 2)},
        {"|Column|$A$1:$C$10", chart("", "column", 0, 0, 2, 9)},
        {"\xe2\x80\x83Q1 totals\t|line| A1 : B2 ", chart("Q1 totals", "line", 0, 0, 1, 1)},
        {"T|pie|A1", std::nullopt},
        {"T|line", std::nullopt},
        {"T|line|A1|x", std::nullopt},
        {"T|line|A1:", std::nullopt},
        {"T|line|:A1", std::nullopt},
        {"T|line|A0", std::nullopt},
        {"T|line|A1:B2:C3", std::nullopt},
        {"T|LİNE|A1", std::nullopt},
        {"T||A1", std::nullopt},
        {"", std::nullopt},
    };
    for (const ChartCase& c : cases) {
        EXPECT_EQ(parse_chart_argument(7, "s", "c", c.text), c.expected) << c.text;
    }
}

} // namespace
} // namespace zellix
