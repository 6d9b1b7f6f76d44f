/*
 * Turns a sheet's stored contents into the table the exporters write. snapshot_sheet_for_export
 * evaluates the sheet and copies its explicit formats. Each formula cell without one gets the
 * format its formula implies. build_export_table then walks the raw cells and the completed
 * formats side by side in row-major order, and export_cell chooses each cell's text, formula and
 * error mark.
 */
#include "interchange/export_table.hpp"

#include "base/unicode_text.hpp"
#include "cell_text/format_index.hpp"
#include "cell_text/result_format.hpp"
#include "formula/evaluator.hpp"
#include "formula/number_text.hpp"
#include "formula/values.hpp"
#include "interchange/used_extent.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace zellix {

namespace {

bool is_formula(std::string_view raw) { return !raw.empty() && raw.front() == '='; }

// The checks run in order and the first match wins. Text-formatted plain text and empty formulas
// keep their raw text. Then any numeric value gives its general text. Then plain raw text is
// copied. Only formulas with a non-numeric or null value remain; they get the value's text, or the
// empty text for null.
TableCell export_cell(const std::string& raw, NumberFormat format, const CellValue* value)
{
    // A typed value stored as text is written as typed ("007", not 7), and
    // so is a formula with nothing after its "=", which peers cannot read.
    const bool empty_formula = is_formula(raw) && text::trim_white_space(std::string_view(raw).substr(1)).empty();
    if ((format.kind == NumberFormatKind::Text && !is_formula(raw)) || empty_formula) {
        return TableCell{raw, std::nullopt, format};
    }
    if (value != nullptr && value->is_number()) {
        return TableCell{format_number_general(value->as_number()),
                         is_formula(raw) ? std::optional<std::string>(raw) : std::nullopt, format};
    }
    if (!is_formula(raw)) {
        return TableCell{raw, std::nullopt, format};
    }
    return TableCell{value != nullptr ? value_to_text(*value) : std::string(), raw, format,
                     value != nullptr && value->is_error()};
}

} // namespace

SheetTable snapshot_sheet_for_export(const SheetContents& contents)
{
    const SheetValues values = evaluate_sheet_values(contents.raw);

    std::vector<CellFormatEntry> explicit_formats;
    std::vector<SheetFormats::Entry> completed;
    explicit_formats.reserve(contents.formats.size());
    completed.reserve(contents.formats.size());
    for (std::size_t i = 0; i < contents.formats.size(); ++i) {
        const CellAddress cell = contents.formats.key_at(i);
        explicit_formats.push_back({cell.col, cell.row, contents.formats.value_at(i)});
        completed.push_back({cell, contents.formats.value_at(i)});
    }
    const FormatIndex index(std::move(explicit_formats));
    for (std::size_t i = 0; i < contents.raw.size(); ++i) {
        const std::string& raw = contents.raw.value_at(i);
        const CellAddress cell = contents.raw.key_at(i);
        // A cell that has an explicit format keeps it, so no cell enters `completed` twice.
        if (!is_formula(raw) || contents.formats.contains(cell)) {
            continue;
        }
        // Inference reads the explicit formats only, never another formula's inferred one.
        const NumberFormat inferred = infer_formula_result_format(std::string_view(raw).substr(1), index);
        if (!inferred.is_none()) {
            completed.push_back({cell, inferred});
        }
    }
    return build_export_table(contents.name, contents.raw, SheetFormats::from_entries(std::move(completed)),
                              values);
}

SheetTable build_export_table(std::string name, const SheetCells& raws, const SheetFormats& formats,
                              const SheetValues& values)
{
    const UsedExtent extent = used_extent(raws);
    SheetTable table(std::move(name), extent.row_count(), extent.column_count());
    table.reserve(raws.size());
    // The values are keyed by exactly the cells they were computed from.
    const bool aligned_values = values.size() == raws.size();
    // Both maps are in row-major order: walk the formats beside the cells.
    std::size_t next_format = 0;
    for (std::size_t i = 0; i < raws.size(); ++i) {
        const CellAddress cell = raws.key_at(i);
        // Both sequences ascend, so this cursor only moves forward and the walk stays linear.
        // Example: formats at A1 and C1 with cells at B1 and C1. For B1 the cursor stops at C1
        // without a match, so B1 gets general; for C1 it matches.
        while (next_format < formats.size() && row_major_less(formats.key_at(next_format), cell)) {
            ++next_format;
        }
        const bool has_format = next_format < formats.size() && formats.key_at(next_format) == cell;
        const NumberFormat format = has_format ? formats.value_at(next_format) : NumberFormat::general();
        // With equal sizes the i-th value is taken as the i-th cell's. Otherwise each cell is
        // looked up, and a miss gives null, which export_cell handles.
        const CellValue* value = aligned_values ? &values.value_at(i) : values.find(cell);
        table.put_cell(cell.col, cell.row, export_cell(raws.value_at(i), format, value));
    }
    return table;
}

} // namespace zellix
