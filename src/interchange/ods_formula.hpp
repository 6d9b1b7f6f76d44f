#pragma once

#include <string>
#include <string_view>

namespace zellix {

// A cell's formula ("=" included) in OpenDocument's formula notation, as the
// table:formula attribute carries it before escaping: "of:=" and the body
// with every reference bracketed ("[.A1]", "[.A1:.B2]", without "$" marks,
// ranges from top-left to bottom-right) and ";" between function arguments.
// String literals are copied unchanged.
std::string ods_formula(std::string_view formula);

} // namespace zellix
