#pragma once
// A sheet read and evaluated for the search entries and identity lookups:
// its identity, its name and every stored cell as the search shows it.

#include "automerge/document.hpp"
#include "cell_text/result_format.hpp"
#include "doc/sheet_cells.hpp"
#include "formula/cell_map.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace zellix {

struct SheetSnapshot {
    std::string sheet_id;
    std::string name;                    // the stored name, possibly empty
    std::vector<CellDisplayEntry> cells; // one per stored cell, row by row, then by column
};

// The sheet at a position read with the default currency, evaluated, and
// each stored cell shown in its explicit or inferred format. None when the
// position holds no sheet. Never changes the document.
std::optional<SheetSnapshot> sheet_snapshot(const automerge::Document& doc, std::uint64_t index,
                                            std::uint8_t default_currency);

// The same for the sheet map `sheet` whose contents were read already.
SheetSnapshot sheet_snapshot_of(const automerge::Document& doc, const automerge::ObjId& sheet,
                                SheetContents contents);

// The snapshot of the next position in [next, end) that gives one; `next`
// moves past every position used. None when the positions run out.
template <std::input_iterator It, std::sentinel_for<It> End>
std::optional<SheetSnapshot> next_sheet_snapshot(const automerge::Document& doc, It& next, End end,
                                                 std::uint8_t default_currency)
{
    while (next != end) {
        const std::uint64_t index = *next;
        ++next;
        if (auto snapshot = sheet_snapshot(doc, index, default_currency)) {
            return snapshot;
        }
    }
    return std::nullopt;
}

// The first of the row-major `cells` at or after `cell`, searched forward
// from position `from` (at or before it) in steps that double, so that a
// walk over cells in order costs what separates them, not a search of all.
inline std::size_t row_major_position_from(const std::vector<CellDisplayEntry>& cells, std::size_t from,
                                           CellAddress cell) noexcept
{
    return first_not_before_from(cells.size(), from,
                                 [&](std::size_t i) { return row_major_less({cells[i].col, cells[i].row}, cell); });
}

// The same, where `guess` is likely the answer: taken when the cells around
// it show it is (two entries read instead of a search through the cells'
// memory), else searched for from `from`.
inline std::size_t row_major_position_guessed(const std::vector<CellDisplayEntry>& cells, std::size_t from,
                                              std::size_t guess, CellAddress cell) noexcept
{
    const auto before = [&](std::size_t i) { return row_major_less({cells[i].col, cells[i].row}, cell); };
    if (guess >= from && guess <= cells.size() && (guess == 0 || before(guess - 1))
        && (guess == cells.size() || !before(guess))) {
        return guess;
    }
    return row_major_position_from(cells, from, cell);
}

// One changed cell as a newer state holds it: its entry (none: no cell
// there) and where it stands among that state's cells in row-major order
// (its entry's position, or the next entry's when it has none).
struct PatchEntry {
    std::optional<CellDisplayEntry> entry;
    std::size_t position = 0;
};

// Brings a snapshot's cells (row-major) in line with a newer state at the
// `changed` cells (row-major, each once), given how to make that state's
// entry of one cell with its position there (asked in row-major order; the
// position is where the cell lands among the cells patched so far, and is
// checked before it is used) and,
// for changes too many to look up one by one, how to write all of its cells
// over the old ones (reusing their room, so that a change of every cell
// allocates nothing new).
template <typename EntryAt, typename RewriteAll>
void patch_snapshot_cells(std::vector<CellDisplayEntry>& cells, const std::vector<CellAddress>& changed,
                          EntryAt entry_at, RewriteAll rewrite_all)
{
    if (changed.size() > cells.size() / 8) {
        rewrite_all(cells); // one pass costs less than that many lookups
        return;
    }
    std::size_t position = 0;
    for (const CellAddress cell : changed) {
        PatchEntry patched = entry_at(cell);
        position = row_major_position_guessed(cells, position, patched.position, cell);
        const auto it = cells.begin() + static_cast<std::ptrdiff_t>(position);
        const bool present = it != cells.end() && it->col == cell.col && it->row == cell.row;
        if (!patched.entry) {
            if (present) {
                cells.erase(it);
            }
        } else if (present) {
            *it = std::move(*patched.entry);
        } else {
            cells.insert(it, std::move(*patched.entry));
        }
    }
}

} // namespace zellix
