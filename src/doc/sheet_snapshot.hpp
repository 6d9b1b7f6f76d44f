#pragma once
// A sheet read and evaluated for the search entries and identity lookups:
// its identity, its name and every stored cell as the search shows it.

#include "automerge/document.hpp"
#include "model/result_format.hpp"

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

} // namespace zellix
