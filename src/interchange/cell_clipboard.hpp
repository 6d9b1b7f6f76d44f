#pragma once
// Copy, cut and paste of cells, apart from the sheet view: the internal
// clipboard of copied cells with the text put on the system clipboard, and
// the writes a paste makes, from the internal clipboard (references moved,
// formats kept, repeated over a larger target, a cut moved) or from text
// (tab-separated, typed cell by cell).
//
// Copy and paste are bounded by what one action may write: a block of more
// cells is refused with a status text before anything is built, so a whole
// column or the whole grid never turns into millions of entries.

#include "actions/action_builders.hpp"
#include "base/expected.hpp"
#include "cell_text/currency.hpp"
#include "cell_text/number_format.hpp"
#include "doc/action_limits.hpp"
#include "formula/cell_value.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zellix {

// The most cells one copy holds and one paste writes.
inline constexpr std::uint64_t clipboard_cell_limit = action_limits::cells_per_action;

struct ClipboardCell {
    std::string raw;                               // empty for an empty cell
    NumberFormat format = NumberFormat::general(); // general when the cell has none

    friend bool operator==(const ClipboardCell&, const ClipboardCell&) = default;
};

struct CellClipboard {
    // Top to bottom, each row left to right, all of one length.
    std::vector<std::vector<ClipboardCell>> rows;
    // The exact text put on the system clipboard.
    std::string text;
    std::uint32_t source_col = 0;
    std::uint32_t source_row = 0;
    bool cut = false;
};

// An inclusive block of cells: c0 <= c1, r0 <= r1.
struct ClipboardArea {
    std::uint32_t c0 = 0;
    std::uint32_t r0 = 0;
    std::uint32_t c1 = 0;
    std::uint32_t r1 = 0;
};

// One cell as a copy reads it from the view's caches.
struct CopiedCell {
    std::string raw;
    NumberFormat format = NumberFormat::general();
    // The evaluated value; absent for a cell without one.
    std::optional<CellValue> value;
};

using CopiedCellReader = std::function<CopiedCell(std::uint32_t col, std::uint32_t row)>;

// The clipboard of a block: each cell's raw input and format, and the text
// of the values as shown (cells joined by tabs, rows by line feeds, a tab, line
// feed or carriage return inside a value turned into a space). A block of
// more than clipboard_cell_limit cells gives the status text that refuses it.
Expected<CellClipboard, std::string> copy_cells(ClipboardArea area, const CopiedCellReader& read, bool cut);

// The writes of a paste and the cell where the pasted block ends.
struct PastePlan {
    std::vector<CellEdit> writes;
    std::uint32_t last_col = 0;
    std::uint32_t last_row = 0;
};

// A paste of the internal clipboard over a target block (its top-left cell
// and its size, which repeats a copied block that divides it). A cut first
// clears its source cells outside the pasted block, then writes the block
// unchanged; a copy moves relative references by each repetition's distance
// from the source. No writes for an empty clipboard; the status text that
// refuses a paste of more than clipboard_cell_limit writes.
Expected<PastePlan, std::string> plan_clipboard_paste(const CellClipboard& clipboard, ClipboardArea target);

// A paste of text at a cell: carriage returns dropped, one final line feed
// dropped, lines down and tab-separated fields across; each field is
// written as pasted text (typed_cell_write with the currency).
// "Clipboard is empty" for a text with nothing left; the refusal of more
// than clipboard_cell_limit fields.
Expected<PastePlan, std::string> plan_text_paste(std::string_view text, std::uint32_t col, std::uint32_t row,
                                                 Currency currency);

} // namespace zellix
