/*
 * Collects one sheet's cells into two lists, values and formulas, while charging each stored cell
 * to a CellBudget shared by the whole workbook. put stores single cells. put_block expands a
 * repeated cell after checking its whole extent and cost. finish sorts both lists and drops
 * earlier duplicates. The caller charges text through charge_text as it reads it; only the extra
 * copies put_block makes are charged here.
 */
#include "spreadsheet_reader/sheet_builder.hpp"

#include <algorithm>

namespace spreadsheet_reader::detail {

namespace {

// Products past 2^64 clamp to UINT64_MAX instead of wrapping: 2^32 rows by 2^32 columns gives
// UINT64_MAX, which then fails any cell budget smaller than that.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b)
{
    if (a != 0 && b > UINT64_MAX / a) {
        return UINT64_MAX;
    }
    return a * b;
}

// Counts the bytes a cell holds as text; any other kind of cell counts 0.
std::uint64_t text_size(const Cell& value)
{
    if (const auto* t = std::get_if<Text>(&value)) {
        return t->value.size();
    }
    if (const auto* t = std::get_if<DateTimeIso>(&value)) {
        return t->text.size();
    }
    if (const auto* t = std::get_if<DurationIso>(&value)) {
        return t->text.size();
    }
    return 0;
}

// Orders cells by position, one cell per position. adjacent_find looks for the first pair that is
// not strictly increasing. stable_sort keeps file order among equal positions, so the later cell
// overwrites the earlier: (0,1)A, (0,0)B, (0,1)C becomes (0,0)B, (0,1)C.
template <typename T>
std::vector<PlacedCell<T>> sorted_last_wins(std::vector<PlacedCell<T>> cells)
{
    // Files list their cells in order, once each: nothing to do then.
    if (std::adjacent_find(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return !(a.at < b.at); }) ==
        cells.end()) {
        return cells;
    }
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    std::vector<PlacedCell<T>> out;
    out.reserve(cells.size());
    for (auto& c : cells) {
        if (!out.empty() && out.back().at == c.at) {
            out.back() = std::move(c);
        } else {
            out.push_back(std::move(c));
        }
    }
    return out;
}

} // namespace

std::string too_many_cells_message(const Limits& limits)
{
    return "the workbook contains more than " + std::to_string(limits.max_cells) + " populated cells";
}

std::string too_much_text_message(const Limits& limits)
{
    // Shown in whole MiB, rounded down: the default 32 << 20 prints as 32.
    return "the workbook holds more than " + std::to_string(limits.max_text_bytes >> 20) + " MiB of cell text";
}

SheetBuilder::SheetBuilder(std::string sheet_name, const Limits& limits, CellBudget& budget)
    : sheet_name_(std::move(sheet_name)), limits_(limits), budget_(budget)
{
    values_.reserve(1024);
}

Status SheetBuilder::charge_text(std::uint64_t bytes)
{
    // Compares the request against the room left instead of adding it to the total, so a huge
    // request cannot wrap. The min keeps the subtraction from wrapping if the total has already
    // passed the limit. With a limit of 100 and 90 used, 10 bytes pass and 11 are refused.
    if (bytes > limits_.max_text_bytes - std::min(budget_.text_bytes, limits_.max_text_bytes)) {
        return ReadError{too_much_text_message(limits_)};
    }
    budget_.text_bytes += bytes;
    return {};
}

Status SheetBuilder::charge_cells(std::uint64_t count)
{
    // The same room check as charge_text, counted in cells.
    if (count > limits_.max_cells - std::min(budget_.cells, limits_.max_cells)) {
        return ReadError{too_many_cells_message(limits_)};
    }
    budget_.cells += count;
    return {};
}

Status SheetBuilder::check_position(std::uint64_t row, std::uint64_t col) const
{
    // Rows and columns count from zero, so a row equal to grid_rows is already outside.
    if (row >= limits_.grid_rows || col >= limits_.grid_cols) {
        return ReadError{"sheet '" + sheet_name_ + "' has a cell beyond the " + std::to_string(limits_.grid_rows) +
                         " rows and " + std::to_string(limits_.grid_cols) + " columns of a sheet"};
    }
    return {};
}

Status SheetBuilder::put(std::uint64_t row, std::uint64_t col, Cell value, std::string formula)
{
    const bool has_value = !std::holds_alternative<Nothing>(value);
    if (!has_value && formula.empty()) {
        return {};
    }
    if (Status st = check_position(row, col); !st) {
        return st;
    }
    // A cell with both a value and a formula costs one cell, though it lands in both lists.
    if (Status st = charge_cells(1); !st) {
        return st;
    }
    // check_position has bounded both numbers below 32-bit grid sizes, so the narrowing keeps
    // their values.
    const CellPosition at{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)};
    if (has_value) {
        values_.push_back({at, std::move(value)});
    }
    if (!formula.empty()) {
        formulas_.push_back({at, std::move(formula)});
    }
    return {};
}

Status SheetBuilder::put_block(std::uint64_t row, std::uint64_t col, std::uint64_t rows, std::uint64_t cols,
                               const Cell& value, const std::string& formula)
{
    if (rows == 0 || cols == 0 || (std::holds_alternative<Nothing>(value) && formula.empty())) {
        return {};
    }
    if (Status st = check_position(row, col); !st) {
        return st;
    }
    // With both corners inside the grid, every cell of the block is inside it too.
    if (Status st = check_position(row + rows - 1, col + cols - 1); !st) {
        return st;
    }
    // A 3 by 2 block of text "abc" with formula "A1" counts 6 cells and charges 5 × (3 + 2) = 25
    // more text bytes.
    const std::uint64_t count = saturating_mul(rows, cols);
    if (Status st = charge_cells(count); !st) {
        return st;
    }
    // The first copy's text was charged while it was read.
    if (Status st = charge_text(saturating_mul(count - 1, text_size(value) + formula.size())); !st) {
        return st;
    }
    budget_.cells -= count; // put() below charges each cell again
    for (std::uint64_t r = 0; r < rows; ++r) {
        for (std::uint64_t c = 0; c < cols; ++c) {
            if (Status st = put(row + r, col + c, value, formula); !st) {
                return st;
            }
        }
    }
    return {};
}

SheetCells SheetBuilder::finish()
{
    // Moves both lists out, so the builder holds nothing afterwards and serves one sheet.
    return SheetCells{ValueRange(sorted_last_wins(std::move(values_))),
                      FormulaRange(sorted_last_wins(std::move(formulas_)))};
}

} // namespace spreadsheet_reader::detail
