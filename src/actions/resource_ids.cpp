/*
 * Builds and parses the string identities of sheets, ranges, charts, comments and cells. Each id
 * is a kind prefix from resource_prefixes, then the sheet id, and for every kind but sheets a
 * colon and a second part. Cell ids carry the column and row in decimal, and
 * parse_cell_resource_id reads them back from the right. The address helpers pair such an id with
 * a verb, and cell_resource builds a whole Resource whose action reveals the cell.
 */
#include "actions/resource_ids.hpp"

#include "actions/action_specs.hpp"
#include "base/a1.hpp"

#include <charconv>
#include <utility>

namespace zellix {
namespace {

std::string joined(std::string_view prefix, std::string_view first, std::string_view second)
{
    std::string id;
    // Reserves the exact final length so the four appends need only one allocation.
    id.reserve(prefix.size() + first.size() + 1 + second.size());
    id.append(prefix).append(first).append(":").append(second);
    return id;
}

} // namespace

std::string sheet_resource_id(std::string_view sheet_id)
{
    return std::string(resource_prefixes::sheet).append(sheet_id);
}

std::string range_resource_id(std::string_view sheet_id, std::string_view selection)
{
    return joined(resource_prefixes::range, sheet_id, selection);
}

std::string chart_resource_id(std::string_view sheet_id, std::string_view chart_id)
{
    return joined(resource_prefixes::chart, sheet_id, chart_id);
}

std::string comment_resource_id(std::string_view sheet_id, std::string_view comment_id)
{
    return joined(resource_prefixes::comment, sheet_id, comment_id);
}

std::string cell_resource_id(std::string_view sheet_id, std::uint32_t col, std::uint32_t row)
{
    // The second part is col:row in decimal: sheet "s1", column 2 and row 5 give the cell prefix
    // followed by "s1:2:5".
    return joined(resource_prefixes::cell, sheet_id, std::to_string(col) + ":" + std::to_string(row));
}

std::string selection_text(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1)
{
    // A one-cell selection is written as a single A1 reference rather than as a range of one cell.
    if (c0 == c1 && r0 == r1) {
        return format_a1(c0, r0);
    }
    return format_a1(c0, r0) + ":" + format_a1(c1, r1);
}

ActionAddress action_address_for(std::string resource_id, std::string verb)
{
    return ActionAddress{std::move(resource_id), std::move(verb)};
}

ActionAddress open_sheet_address(std::string_view sheet_id)
{
    return action_address_for(sheet_resource_id(sheet_id), "open");
}

ActionAddress open_cell_address(std::string_view sheet_id, std::uint32_t col, std::uint32_t row)
{
    return action_address_for(cell_resource_id(sheet_id, col, row), "open");
}

std::optional<std::uint32_t> read_u32_decimal(std::string_view text) noexcept
{
    // One leading '+' is allowed; other signs, spaces and empty text are refused. from_chars
    // refuses values above 4294967295, so "4294967296" gives nullopt.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty() || !is_all_digits(text)) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<CellId> parse_cell_resource_id(std::string_view id) noexcept
{
    if (!id.starts_with(resource_prefixes::cell)) {
        return std::nullopt;
    }
    id.remove_prefix(resource_prefixes::cell.size());
    // Splitting from the right lets the sheet id itself contain colons: "a:b:3:4" after the prefix
    // gives sheet "a:b", column 3, row 4.
    const std::size_t last = id.rfind(':');
    // last == 0 leaves no room for a column part, and last - 1 would wrap around.
    if (last == std::string_view::npos || last == 0) {
        return std::nullopt;
    }
    const std::size_t middle = id.rfind(':', last - 1);
    if (middle == std::string_view::npos) {
        return std::nullopt;
    }
    const auto col = read_u32_decimal(id.substr(middle + 1, last - middle - 1));
    const auto row = read_u32_decimal(id.substr(last + 1));
    if (!col || !row) {
        return std::nullopt;
    }
    return CellId{id.substr(0, middle), *col, *row};
}

Resource cell_resource(std::string_view sheet_id, std::uint32_t col, std::uint32_t row)
{
    return Resource(cell_resource_id(sheet_id, col, row), std::string(resource_kinds::cell), format_a1(col, row))
        .with_action(operation_action_spec("open", "Open cell", operation_kinds::other,
                                           ZellixOperation::RevealCell{std::string(sheet_id), col, row}));
}

const Resource* find_range_resource(const std::vector<Resource>& resources, std::string_view id) noexcept
{
    // A linear scan that returns the first exact id match. The pointer stays valid only while the
    // vector is unchanged.
    for (const Resource& resource : resources) {
        if (resource.id == id) {
            return &resource;
        }
    }
    return nullptr;
}

} // namespace zellix
