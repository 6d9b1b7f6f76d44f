#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Pieces of compact JSON text, appended to a buffer.
namespace zellix::json_text {

// A JSON string: the quotation mark and the reverse solidus are escaped with
// a reverse solidus; control characters below U+0020 as \b \t \n \f \r or
// \u00XX (lower-case hex); everything else as its UTF-8 bytes. A byte
// sequence that is not UTF-8 is written as U+FFFD (one per maximal invalid
// subpart), so the text is always JSON that any reader accepts.
void append_string(std::string& out, std::string_view text);

// Decimal digits, no sign, no leading zeros.
void append_unsigned(std::string& out, std::uint64_t value);

// Length of the well-formed UTF-8 sequence at `pos` (1 to 4), or 0 when the
// bytes there are not one; `pos` must be below `text.size()`.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) noexcept;

} // namespace zellix::json_text
