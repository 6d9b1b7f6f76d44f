#include "app/status_line.hpp"

#include "base/unicode_text.hpp"
#include "cell_text/value_display.hpp"
#include "grid/grid_selection.hpp"

namespace zellix {

std::optional<std::string> selection_summary(const WorkbookView& view, const GridView& grid, NumberFormat active_format)
{
    if (!view.evaluation || !view.evaluation->values) {
        return std::nullopt;
    }
    const SheetValues& values = *view.evaluation->values;
    double sum = 0;
    std::uint64_t count = 0;
    const auto add = [&](const CellValue& value) {
        if (value.is_number()) {
            sum += value.as_number();
            ++count;
        }
    };
    // Whichever is fewer is walked: the selected cells, or the evaluated ones.
    const std::uint64_t selected = selected_cell_count(grid);
    if (selected <= values.size()) {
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
    if (count < 2) {
        return std::nullopt;
    }
    const NumberFormatKind kind = active_format.kind;
    const bool numeric =
        kind == NumberFormatKind::Number || kind == NumberFormatKind::Currency || kind == NumberFormatKind::Percent;
    const NumberFormat shown{numeric ? kind : NumberFormatKind::Number, active_format.parameter};
    const double mean = sum / static_cast<double>(count);
    return "Sum " + format_value(CellValue::number(sum), shown) + "    Avg " + format_value(CellValue::number(mean), shown)
        + "    Count " + std::to_string(count);
}

std::optional<std::string> status_line_text(const WorkbookView& view, const GridView& grid,
                                            std::string_view status_message, NumberFormat active_format)
{
    const std::optional<std::string> summary = selection_summary(view, grid, active_format);
    const std::string message(text::trim_white_space(status_message));
    if (message.empty() || message == "Ready") {
        if (summary) {
            return summary;
        }
        if (active_format.kind == NumberFormatKind::General && active_format.parameter == 0) {
            return std::string();
        }
        // A cell without a format of its own is named as general.
        return number_format_display_name(active_format.is_none() ? NumberFormat::general() : active_format);
    }
    if (!summary) {
        return message;
    }
    return message + "    ·    " + *summary;
}

} // namespace zellix
