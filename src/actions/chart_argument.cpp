/*
 * Parses the chart edit text into a PutChart. The text is split at "|" into trimmed parts. The
 * middle part must name a known chart kind, and the last must read as one A1 cell or two. Each
 * axis of the two corners is then sorted on its own.
 */
#include "actions/chart_argument.hpp"

#include "base/a1.hpp"
#include "base/unicode_text.hpp"

#include <algorithm>
#include <vector>

namespace zellix {
namespace {

std::vector<std::string_view> split_trimmed(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    while (true) {
        // When find gives npos, substr(0, npos) takes the rest as the last part. So "a||b" gives
        // three parts with an empty middle one, and "" gives one empty part.
        const std::size_t at = text.find(separator);
        parts.push_back(text::trim_white_space(text.substr(0, at)));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

std::optional<std::string> chart_kind(std::string_view part)
{
    // The part is lower-cased first, so "Line" and "COLUMN" both pass and the stored kind is
    // always lower case.
    std::string kind = text::ascii_lower(part);
    if (kind == "column" || kind == "line") {
        return kind;
    }
    return std::nullopt;
}

struct CellRange {
    A1Address first;
    A1Address last;
};

std::optional<CellRange> cell_range(std::string_view part)
{
    const std::size_t colon = part.find(':');
    const std::optional<A1Address> first = parse_a1(part.substr(0, colon));
    // Without a colon the single cell is both corners, so "B3" is the range B3:B3.
    const std::optional<A1Address> last =
        colon == std::string_view::npos ? first : parse_a1(part.substr(colon + 1));
    if (!first || !last) {
        return std::nullopt;
    }
    return CellRange{*first, *last};
}

} // namespace

std::optional<ZellixAction::PutChart> parse_chart_argument(std::uint64_t sheet, std::string_view sheet_id,
                                                            std::string_view chart_id, std::string_view text)
{
    const std::vector<std::string_view> parts = split_trimmed(text, '|');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    std::optional<std::string> kind = chart_kind(parts[1]);
    const std::optional<CellRange> range = cell_range(parts[2]);
    if (!kind || !range) {
        return std::nullopt;
    }
    // Columns and rows are ordered separately, so B1:A5 becomes A1:B5.
    return ZellixAction::PutChart{
        sheet,
        std::string(sheet_id),
        std::string(chart_id),
        std::string(parts[0]),
        std::move(*kind),
        std::min(range->first.col, range->last.col),
        std::min(range->first.row, range->last.row),
        std::max(range->first.col, range->last.col),
        std::max(range->first.row, range->last.row),
    };
}

} // namespace zellix
