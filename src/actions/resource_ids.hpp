#pragma once
// The ids of the resources the program lists, the "open" addresses that
// point at them from outside the tree (search results), and the resource
// of one cell that resolution and search hand out.
//
//   "zellix.workbook"
//   "zellix.sheet:{sheet_id}"
//   "zellix.range:{sheet_id}:{selection}"       e.g. zellix.range:s:B2:D5
//   "zellix.chart:{sheet_id}:{chart_id}"
//   "zellix.comment:{sheet_id}:{comment_id}"
//   "zellix.cell:{sheet_id}:{col}:{row}"        0-based decimal numbers

#include "varo_actions/action_address.hpp"
#include "varo_actions/resource.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zellix {

using varo_actions::ActionAddress;
using varo_actions::resource::ActionSpec;
using varo_actions::resource::Resource;

namespace resource_kinds {
inline constexpr std::string_view workbook = "zellix.workbook";
inline constexpr std::string_view sheet = "zellix.sheet";
inline constexpr std::string_view range = "zellix.range";
inline constexpr std::string_view chart = "zellix.chart";
inline constexpr std::string_view comment = "zellix.comment";
inline constexpr std::string_view cell = "zellix.cell";
} // namespace resource_kinds

// The workbook resource's id, which is also its kind.
inline constexpr std::string_view workbook_resource_id = "zellix.workbook";

// The id prefixes, colon included.
namespace resource_prefixes {
inline constexpr std::string_view sheet = "zellix.sheet:";
inline constexpr std::string_view range = "zellix.range:";
inline constexpr std::string_view chart = "zellix.chart:";
inline constexpr std::string_view comment = "zellix.comment:";
inline constexpr std::string_view cell = "zellix.cell:";
} // namespace resource_prefixes

std::string sheet_resource_id(std::string_view sheet_id);
std::string range_resource_id(std::string_view sheet_id, std::string_view selection);
std::string chart_resource_id(std::string_view sheet_id, std::string_view chart_id);
std::string comment_resource_id(std::string_view sheet_id, std::string_view comment_id);
std::string cell_resource_id(std::string_view sheet_id, std::uint32_t col, std::uint32_t row);

// The A1 text of a selection's bounds: "C4" for one cell, else "B2:D5".
std::string selection_text(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1);

ActionAddress action_address_for(std::string resource_id, std::string verb);
ActionAddress open_sheet_address(std::string_view sheet_id);
ActionAddress open_cell_address(std::string_view sheet_id, std::uint32_t col, std::uint32_t row);

// A 32-bit unsigned decimal number: an optional "+", then ASCII digits only
// (leading zeros allowed, no white space), within 32 bits.
std::optional<std::uint32_t> read_u32_decimal(std::string_view text) noexcept;

// A cell id read back: the sheet identity is everything between the prefix
// and the last two ":"-separated parts, so an identity may itself hold
// ":"; the column and row each read_u32_decimal. Nothing here checks the
// grid's bounds or the sheet.
struct CellId {
    std::string_view sheet_id;
    std::uint32_t col = 0;
    std::uint32_t row = 0;
};
std::optional<CellId> parse_cell_resource_id(std::string_view id) noexcept;

// The "zellix.cell" resource labelled with the cell's A1 name, with its one
// action "open" ("Open cell"), which reveals the cell.
Resource cell_resource(std::string_view sheet_id, std::uint32_t col, std::uint32_t row);

// The first resource of the list whose id is exactly `id`.
const Resource* find_range_resource(const std::vector<Resource>& resources, std::string_view id) noexcept;

} // namespace zellix
