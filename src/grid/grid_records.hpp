#pragma once
// The small records of the sheet view: ranges of cells, the selection, the
// in-cell editor, and what the view hands back to the application (edited
// cells, a finished fill drag).

#include "varo_text_edit/edit_core.hpp"

#include <cstdint>
#include <string>

namespace zellix {

// An anchor cell and an active cell, in any order; a single cell has both
// corners equal. The active cell moves with the keyboard and gets the editor.
struct SelectionRange {
    std::uint32_t anchor_col = 0;
    std::uint32_t anchor_row = 0;
    std::uint32_t active_col = 0;
    std::uint32_t active_row = 0;

    static SelectionRange cell(std::uint32_t col, std::uint32_t row) { return {col, row, col, row}; }

    friend bool operator==(const SelectionRange&, const SelectionRange&) = default;
};

// A normalised inclusive rectangle: c0 <= c1 and r0 <= r1.
struct CellRange {
    std::uint32_t c0 = 0;
    std::uint32_t r0 = 0;
    std::uint32_t c1 = 0;
    std::uint32_t r1 = 0;

    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// The rectangle a selection range covers.
CellRange normalized_range(const SelectionRange& range) noexcept;

// The in-cell editor: the edited text, the caret and selection over it (byte
// offsets kept by the platform's editing core) and the edited cell.
struct CellEditor {
    std::string text;
    varo_ui::text_edit::EditCore core;
    std::uint32_t col = 0;
    std::uint32_t row = 0;
};

// One edited cell handed to the application: the text as the user left it.
struct PendingCellEdit {
    std::string raw;
    std::uint32_t col = 0;
    std::uint32_t row = 0;

    friend bool operator==(const PendingCellEdit&, const PendingCellEdit&) = default;
};

// A finished fill-handle drag: what was dragged and where it goes.
struct PendingFill {
    CellRange source;
    CellRange target;

    friend bool operator==(const PendingFill&, const PendingFill&) = default;
};

// The cell under a screen point, when one is.
struct GridHit {
    std::uint32_t found = 0; // 1 when a cell lies under the point
    std::uint32_t col = 0;
    std::uint32_t row = 0;

    friend bool operator==(const GridHit&, const GridHit&) = default;
};

} // namespace zellix
