#include "grid/fitted_widths.hpp"

#include "grid/grid_view.hpp"
#include "model/value_display.hpp"

#include <algorithm>
#include <string>

namespace zellix {

using namespace grid_metrics;

namespace {

// The text a cell shows, as the fit measures it; empty when it shows none.
std::string shown_text(const GridView& view, std::size_t value_index)
{
    const CellAddress cell = view.values->key_at(value_index);
    const CellValue& value = view.values->value_at(value_index);
    if (value.is_empty()) {
        return {};
    }
    if (view.formula_view) {
        const std::string* raw = view.raw_inputs->find(cell);
        return raw != nullptr ? *raw : std::string();
    }
    const NumberFormat* format = view.formats->find(cell);
    return format_value(value, format != nullptr ? *format : NumberFormat::general());
}

double measured_width(const GridView& view, std::size_t value_index,
                      const varo_ui::text_render::TextRenderer& text, double text_size)
{
    const std::string shown = shown_text(view, value_index);
    return shown.empty() ? 0.0 : text.measure(shown, text_size);
}

void measure_everything(GridView& view, const varo_ui::text_render::TextRenderer& text, double text_size)
{
    FitState& fit = view.fit;
    fit.columns.clear();
    for (std::size_t i = 0; i < view.values->size(); ++i) {
        const double width = measured_width(view, i, text, text_size);
        if (width <= 0) {
            continue;
        }
        const CellAddress cell = view.values->key_at(i);
        ColumnTextWidths& column = fit.columns[cell.col];
        column.by_row[cell.row] = width;
        column.widest = std::max(column.widest, width);
    }
}

void measure_again(GridView& view, CellAddress cell, const varo_ui::text_render::TextRenderer& text, double text_size)
{
    const std::size_t index = view.values->index_of(cell);
    const double width = index < view.values->size() ? measured_width(view, index, text, text_size) : 0.0;
    auto found = view.fit.columns.find(cell.col);
    if (found == view.fit.columns.end()) {
        if (width > 0) {
            ColumnTextWidths& column = view.fit.columns[cell.col];
            column.by_row[cell.row] = width;
            column.widest = width;
        }
        return;
    }
    ColumnTextWidths& column = found->second;
    double old_width = 0;
    if (const auto row = column.by_row.find(cell.row); row != column.by_row.end()) {
        old_width = row->second;
        if (width > 0) {
            row->second = width;
        } else {
            column.by_row.erase(row);
        }
    } else if (width > 0) {
        column.by_row[cell.row] = width;
    }
    if (width >= column.widest) {
        column.widest = width;
    } else if (old_width >= column.widest) {
        // The widest text got narrower or went: look at the column again.
        column.widest = 0;
        for (const auto& [row, kept] : column.by_row) {
            column.widest = std::max(column.widest, kept);
        }
    }
    if (column.by_row.empty()) {
        view.fit.columns.erase(found);
    }
}

} // namespace

void fit_column_widths(GridView& view, const varo_ui::text_render::TextRenderer& text, double text_size)
{
    FitState& fit = view.fit;
    const void* shaper = text.shaper().get();
    if (fit.measure_all || fit.measured_size != text_size || fit.measured_formula_view != view.formula_view
        || fit.measured_with != shaper) {
        measure_everything(view, text, text_size);
    } else {
        for (const CellAddress cell : fit.changed) {
            measure_again(view, cell, text, text_size);
        }
    }
    fit.measure_all = false;
    fit.changed.clear();
    fit.measured_size = text_size;
    fit.measured_formula_view = view.formula_view;
    fit.measured_with = shaper;

    const double s = view.scale;
    view.fitted_widths.clear();
    for (const auto& [col, column] : fit.columns) {
        if (view.column_widths.contains(col) || column.widest <= 0) {
            continue;
        }
        const double padding = 12 * s; // 6s of space on each side
        const double width =
            std::clamp(column.widest + padding, default_column_width * s, widest_fitted_column * s);
        if (width > default_column_width * s) {
            view.fitted_widths[col] = width;
        }
    }
    relayout_grid(view);
    view.layout_dirty = false;
}

} // namespace zellix
