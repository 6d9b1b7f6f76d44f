/*
 * Builds the status bubble's text from the status message and the sum, mean and count of the
 * numbers in the grid's selection, read from the view's evaluated values. selection_summary does
 * the counting and formatting. status_line_text decides how the message, that summary and the
 * active cell's format name combine.
 */
#include "app/status_line.hpp"

#include "base/unicode_text.hpp"
#include "cell_text/value_display.hpp"
#include "grid/grid_selection.hpp"

namespace zellix {

namespace {

// The sum and count of the numbers among the selected cells' values.
struct NumberSum {
    double sum = 0;
    std::uint64_t count = 0;
};

// Every selected cell counts once, however the ranges overlap; whichever is
// fewer is walked: the selected cells, or the evaluated ones.
NumberSum selected_numbers(const SheetValues& values, const GridView& grid)
{
    NumberSum total;
    const auto add = [&](const CellValue& value) {
        if (value.is_number()) {
            total.sum += value.as_number();
            ++total.count;
        }
    };
    const std::uint64_t selected = selected_cell_count(grid);
    // The smaller side is walked. A million-cell selection over 50 evaluated values tests those 50
    // for selection instead of listing a million cells.
    if (selected <= values.size()) {
        // When the selected cells cannot be listed, nothing is summed from this branch.
        for (const CellAddress cell : selected_cells(grid, selected).value_or(std::vector<CellAddress>{})) {
            if (const CellValue* value = values.find(cell)) {
                add(*value);
            }
        }
    } else {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const CellAddress cell = values.keys()[i];
            if (cell_selected(grid, cell.col, cell.row)) {
                add(values.value_at(i));
            }
        }
    }
    return total;
}

} // namespace

std::optional<std::string> selection_summary(const WorkbookView& view, const GridView& grid, NumberFormat active_format)
{
    if (!view.evaluation || !view.evaluation->values) {
        return std::nullopt;
    }
    const NumberSum total = selected_numbers(*view.evaluation->values, grid);
    // A single number gives no summary; at least two are needed.
    if (total.count < 2) {
        return std::nullopt;
    }
    const NumberFormatKind kind = active_format.kind;
    const bool numeric =
        kind == NumberFormatKind::Number || kind == NumberFormatKind::Currency || kind == NumberFormatKind::Percent;
    // Any other kind, such as a date, is shown as Number, and the format's parameter is kept.
    const NumberFormat shown{numeric ? kind : NumberFormatKind::Number, active_format.parameter};
    const double mean = total.sum / static_cast<double>(total.count);
    return "Sum " + format_value(CellValue::number(total.sum), shown) + "    Avg "
        + format_value(CellValue::number(mean), shown) + "    Count " + std::to_string(total.count);
}

std::optional<std::string> status_line_text(const WorkbookView& view, const GridView& grid,
                                            std::string_view status_message, NumberFormat active_format)
{
    const std::optional<std::string> summary = selection_summary(view, grid, active_format);
    const std::string message(text::trim_white_space(status_message));
    // "Ready" counts as no message, and surrounding white space is ignored.
    if (message.empty() || message == "Ready") {
        if (summary) {
            return summary;
        }
        // Only general with parameter 0 gives the empty line; a general format with another
        // parameter is shown by name.
        if (active_format.kind == NumberFormatKind::General && active_format.parameter == 0) {
            return std::string();
        }
        // A cell without a format of its own is named as general.
        return number_format_display_name(active_format.is_none() ? NumberFormat::general() : active_format);
    }
    if (!summary) {
        return message;
    }
    // Both are shown, with the message first and a dot separator between.
    return message + "    ·    " + *summary;
}

} // namespace zellix
