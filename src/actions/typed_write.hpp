#pragma once
// The one rule by which a text that came from the user or a file becomes a
// cell write. Where the text came from decides what an empty text and a text
// with no format of its own do to the cell's stored format.

#include "actions/action_builders.hpp"
#include "cell_text/currency.hpp"

#include <cstdint>
#include <string_view>

namespace zellix {

// Where a typed text came from.
enum class WriteOrigin : std::uint8_t {
    // Typed into the editor and committed: an empty text clears the cell and
    // keeps its format; a text whose reading implies no format (general)
    // keeps the cell's format.
    Edit,
    // A field of pasted text: an empty field clears the cell and its format
    // (general); every other field sets the format its reading implies,
    // general included.
    Paste,
    // A cell's text read from a file: the text is kept as it came and only
    // the format is taken from its reading, none when that is general.
    Import,
};

// The write of `text` typed at (col, row) under the default currency, per
// the origin's rule; the text is read as parse_cell_input reads it.
CellEdit typed_cell_write(WriteOrigin origin, std::string_view text, std::uint32_t col, std::uint32_t row,
                          Currency currency);

} // namespace zellix
