#pragma once
// What both spreadsheet reader targets do with a workbook: open it with
// small limits and read every sheet, checking what the ranges promise.

#include "spreadsheet_reader/spreadsheet_reader.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace fuzz_support {

inline void read_whole_workbook(std::span<const std::uint8_t> bytes, spreadsheet_reader::WorkbookKind kind)
{
    namespace sr = spreadsheet_reader;
    sr::Options options;
    options.limits.max_cells = 4096;
    options.limits.max_text_bytes = 1 << 20;
    options.limits.max_shared_text_bytes = 1 << 20;
    options.limits.max_entry_bytes = 8 << 20;
    options.limits.max_total_bytes = 16 << 20;
    options.shift_formula = [](std::string_view f, std::int64_t, std::int64_t) { return std::string(f); };
    auto workbook = sr::Workbook::open_bytes(bytes, kind, options);
    if (!workbook) {
        return;
    }
    for (std::size_t i = 0; i < workbook->sheet_names().size(); ++i) {
        auto cells = workbook->read_sheet(i);
        if (!cells) {
            continue;
        }
        // Every stored cell lies inside its range, in row-major order.
        const auto& values = cells->values;
        const sr::CellPosition* previous = nullptr;
        for (const auto& cell : values.stored()) {
            if (values.get(cell.at.row, cell.at.col) != &cell.value || (previous != nullptr && !(*previous < cell.at))) {
                std::abort();
            }
            previous = &cell.at;
        }
        for (const auto& cell : cells->formulas.stored()) {
            if (cells->formulas.get(cell.at.row, cell.at.col) == nullptr) {
                std::abort();
            }
        }
    }
}

} // namespace fuzz_support
