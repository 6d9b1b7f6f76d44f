#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace spreadsheet_reader {

// The eight error kinds a cell may hold.
enum class CellError : std::uint8_t {
    Div0,
    NA,
    Name,
    Null,
    Num,
    Ref,
    Value,
    GettingData,
};

// "Div0", "NA", "Name", "Null", "Num", "Ref", "Value", "GettingData".
std::string_view cell_error_name(CellError kind) noexcept;

// What one cell holds.
struct Nothing {
    friend bool operator==(Nothing, Nothing) = default;
};
struct Integer {
    std::int64_t value = 0;
    friend bool operator==(const Integer&, const Integer&) = default;
};
struct Float {
    double value = 0;
    friend bool operator==(const Float&, const Float&) = default;
};
struct Text {
    std::string value;
    friend bool operator==(const Text&, const Text&) = default;
};
struct Boolean {
    bool value = false;
    friend bool operator==(const Boolean&, const Boolean&) = default;
};
// A date, a time or both, as a serial counting days since 1899-12-30 (the
// fraction is the time of day). `time_only` is set when the cell shows a
// time of day and no date: a time format, or a time value.
struct DateTime {
    double serial = 0;
    bool time_only = false;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};
// A date or date-time the reader could not turn into a serial, as written.
struct DateTimeIso {
    std::string text;
    friend bool operator==(const DateTimeIso&, const DateTimeIso&) = default;
};
// A duration the reader could not turn into a serial, as written ("PT36H").
struct DurationIso {
    std::string text;
    friend bool operator==(const DurationIso&, const DurationIso&) = default;
};
struct ErrorCell {
    CellError kind = CellError::Value;
    friend bool operator==(const ErrorCell&, const ErrorCell&) = default;
};

using Cell = std::variant<Nothing, Integer, Float, Text, Boolean, DateTime, DateTimeIso, DurationIso, ErrorCell>;

// A zero-based cell position.
struct CellPosition {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
    friend auto operator<=>(const CellPosition&, const CellPosition&) = default; // row-major
};

template <typename T>
struct PlacedCell {
    CellPosition at;
    T value;
};

// The used cells of a sheet as a dense rectangle, stored sparsely: only the
// cells that hold something are kept, in row-major order, so a sheet whose
// one cell lies far from A1 costs one cell. Every position inside the
// rectangle reads as a cell (the blank value where nothing is stored);
// positions outside read as nothing.
template <typename T>
class CellRange {
public:
    CellRange() = default;
    // `cells` must be sorted row-major without repeated positions.
    explicit CellRange(std::vector<PlacedCell<T>> cells) : cells_(std::move(cells))
    {
        for (const PlacedCell<T>& c : cells_) {
            first_col_ = std::min(first_col_, c.at.col);
            last_col_ = std::max(last_col_, c.at.col);
        }
    }

    bool empty() const noexcept { return cells_.empty(); }
    // The first (row, column) and the last, both inclusive; nothing when empty.
    std::optional<CellPosition> start() const
    {
        if (cells_.empty()) {
            return std::nullopt;
        }
        return CellPosition{cells_.front().at.row, first_col_};
    }
    std::optional<CellPosition> end() const
    {
        if (cells_.empty()) {
            return std::nullopt;
        }
        return CellPosition{cells_.back().at.row, last_col_};
    }
    // Rows and columns of the rectangle (0 when empty).
    std::uint32_t height() const noexcept { return cells_.empty() ? 0 : cells_.back().at.row - cells_.front().at.row + 1; }
    std::uint32_t width() const noexcept { return cells_.empty() ? 0 : last_col_ - first_col_ + 1; }

    // The cell at an absolute position: nullptr outside the rectangle, the
    // blank value inside it where nothing is stored.
    const T* get(std::uint32_t row, std::uint32_t col) const
    {
        if (cells_.empty() || row < cells_.front().at.row || row > cells_.back().at.row || col < first_col_ ||
            col > last_col_) {
            return nullptr;
        }
        const CellPosition at{row, col};
        const auto it = std::lower_bound(cells_.begin(), cells_.end(), at,
                                         [](const PlacedCell<T>& c, const CellPosition& p) { return c.at < p; });
        if (it != cells_.end() && it->at == at) {
            return &it->value;
        }
        static const T blank{};
        return &blank;
    }

    // The stored cells, row-major: a pass costs what is stored, not the area.
    std::span<const PlacedCell<T>> stored() const noexcept { return cells_; }
    // Hands the stored cells over, leaving the range empty.
    std::vector<PlacedCell<T>> take_stored() && { return std::move(cells_); }

private:
    std::vector<PlacedCell<T>> cells_;
    std::uint32_t first_col_ = UINT32_MAX;
    std::uint32_t last_col_ = 0;
};

// Cell values and formula texts ("" where a cell has none).
using ValueRange = CellRange<Cell>;
using FormulaRange = CellRange<std::string>;

// One sheet as read: its values and its formulas, each its own range.
struct SheetCells {
    ValueRange values;
    FormulaRange formulas;
};

} // namespace spreadsheet_reader
