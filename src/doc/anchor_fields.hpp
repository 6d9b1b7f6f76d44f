#pragma once
// The corners "c0", "r0", "c1", "r1" of a chart's or comment's entry map,
// gathered while its fields are visited in one pass.

#include "automerge/document.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zellix {

struct AnchorFields {
    std::optional<std::uint32_t> c0;
    std::optional<std::uint32_t> r0;
    std::optional<std::uint32_t> c1;
    std::optional<std::uint32_t> r1;

    // Reads the value when `key` names a corner (a number in 0 to
    // 4294967295, else none); false for any other key.
    bool take(std::string_view key, const automerge::ValueView& value);
    // Every corner was read.
    bool complete() const { return c0 && r0 && c1 && r1; }
};

} // namespace zellix
