#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "formula/cell_value.hpp"

namespace zellix {

// The longest text, in UTF-8 bytes, that a formula may produce: the same
// bound as a cell's stored text, so every computed text can be stored, copied
// and exported back. Any operator or function that would build a longer text
// gives #VALUE! instead, which keeps formulas such as A2=A1&A1 copied down a
// column from growing without bound.
inline constexpr std::size_t max_text_bytes = 32768;

// Whether a text of `a` bytes followed by one of `b` bytes stays within the
// bound (written so that it cannot overflow).
constexpr bool text_fits(std::size_t a, std::size_t b) noexcept
{
    return a <= max_text_bytes && b <= max_text_bytes - a;
}

// A computed text as a value: the text itself within the bound, else #VALUE!.
inline CellValue bounded_text(std::string s)
{
    if (s.size() > max_text_bytes) {
        return CellValue::error(ErrorKind::ValueError);
    }
    return CellValue::text(std::move(s));
}

} // namespace zellix
