#pragma once
// What a held primary button is doing to the sheet view, from the press to
// the release. One gesture at a time: a press starts one (replacing any
// left over), the release ends it, and pointer moves go to it alone.

#include "grid/grid_records.hpp"

#include <cstdint>
#include <variant>

namespace zellix {

// The axis of a header resize.
enum class ResizeAxis : std::uint8_t { column = 0, row = 1 };

// The axis of a scrollbar.
enum class ScrollAxis : std::uint8_t { horizontal = 0, vertical = 1 };

namespace gesture {

// The button is up, or its press started nothing the moves follow.
struct None {
    friend bool operator==(const None&, const None&) = default;
};

// A column's right border or a row's bottom border follows the pointer.
struct Resizing {
    ResizeAxis axis = ResizeAxis::column;
    std::uint32_t index = 0;
    double start_pos = 0;  // pointer x (columns) or y (rows) at the press
    double start_size = 0; // the size in screen units at the press

    friend bool operator==(const Resizing&, const Resizing&) = default;
};

// A scrollbar thumb follows the pointer.
struct ThumbDrag {
    ScrollAxis axis = ScrollAxis::horizontal;
    double start_pos = 0;    // pointer position along the axis at the press
    double start_scroll = 0; // the scroll offset along the axis at the press

    friend bool operator==(const ThumbDrag&, const ThumbDrag&) = default;
};

// The fill handle of `source` is dragged; (col, row) is the cell under the
// pointer last seen.
struct FillDrag {
    CellRange source;
    std::uint32_t col = 0;
    std::uint32_t row = 0;

    friend bool operator==(const FillDrag&, const FillDrag&) = default;
};

// The active corner of the current range follows the pointer.
struct Selecting {
    friend bool operator==(const Selecting&, const Selecting&) = default;
};

// The reference put into the formula being edited grows from the cell
// pressed to the cell under the pointer.
struct Pointing {
    std::uint32_t start_col = 0;
    std::uint32_t start_row = 0;

    friend bool operator==(const Pointing&, const Pointing&) = default;
};

// The editor's caret follows the pointer along the formula bar's text,
// selecting from where it was pressed. The application places the caret:
// the view does not know where the formula bar's characters lie.
struct CaretDrag {
    friend bool operator==(const CaretDrag&, const CaretDrag&) = default;
};

} // namespace gesture

using PointerGesture = std::variant<gesture::None, gesture::Resizing, gesture::ThumbDrag, gesture::FillDrag,
                                    gesture::Selecting, gesture::Pointing, gesture::CaretDrag>;

// Ends the gesture when it is a `Kind`, leaving any other one going.
template <class Kind>
void end_gesture_if(PointerGesture& gesture) noexcept
{
    if (std::holds_alternative<Kind>(gesture)) {
        gesture = gesture::None{};
    }
}

} // namespace zellix
