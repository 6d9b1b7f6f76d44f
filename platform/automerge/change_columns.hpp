#pragma once
// Decoding a document's change columns: one row of metadata per change, in
// the order the changes were applied.

#include "automerge/columns.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace automerge::detail {

struct ChangeRow {
    std::uint32_t actor = 0; // op-set actor index
    std::uint64_t seq = 0;
    std::uint64_t max_op = 0;
    std::int64_t time = 0;
    std::optional<std::string_view> message; // "" is kept apart from none
    std::uint32_t deps_begin = 0;            // into ChangeTable::deps
    std::uint32_t deps_count = 0;
    ByteSpan extra;
};

struct ChangeTable {
    std::vector<ChangeRow> rows;
    std::vector<std::uint32_t> deps; // indexes of earlier rows
};

// `actors` maps the document's actor indexes to the op set's; each change
// counts against `budget`, which bounds them.
Result<ChangeTable> decode_change_columns(const std::vector<RawColumn>& columns, std::span<const std::uint32_t> actors,
                                          std::uint64_t& budget);

} // namespace automerge::detail
