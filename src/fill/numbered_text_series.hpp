#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "fill/fill_series.hpp"

// Fills of texts that end in a number: "Item 1", "Q01", "a9".
namespace zellix {

// Sources whose texts all end in ASCII digits behind one common prefix
// count on: the numbers continue as a series (a single one by one), each
// written after the prefix, zero-filled to the fewest digits any source
// has. Results take the formats of the sources in turn. Nothing when a
// text does not end in digits, the digits do not read as a finite number,
// or the prefixes differ.
std::optional<std::vector<FilledCell>> fill_numbered_text_series(std::span<const FillSource> sources,
                                                                 std::size_t target_count);

} // namespace zellix
