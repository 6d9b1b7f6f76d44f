#include "app/card_plot.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace zellix {

namespace {

// The first stored cell at or after `cell` in row-major order, from `from`
// on: galloping, so that a short hop (the next row of a sheet stored beside
// the range) costs a few steps, a long one a binary search.
std::size_t first_at_or_after(std::span<const CellAddress> keys, std::size_t from, CellAddress cell)
{
    std::size_t low = from;
    std::size_t step = 1;
    while (low + step < keys.size() && row_major_less(keys[low + step], cell)) {
        low += step;
        step *= 2;
    }
    const std::size_t high = std::min(low + step, keys.size());
    return static_cast<std::size_t>(std::lower_bound(keys.begin() + static_cast<std::ptrdiff_t>(low),
                                                     keys.begin() + static_cast<std::ptrdiff_t>(high), cell,
                                                     row_major_less)
                                    - keys.begin());
}

} // namespace

std::vector<double> chart_values(const SheetValues& values, const Chart& chart)
{
    const CellAddress first{std::min(chart.c0, chart.c1), std::min(chart.r0, chart.r1)};
    const CellAddress last{std::max(chart.c0, chart.c1), std::max(chart.r0, chart.r1)};
    const std::span<const CellAddress> keys = values.keys();
    std::vector<double> out;
    std::size_t i = first_at_or_after(keys, 0, first);
    while (i < keys.size() && out.size() < most_plotted_values) {
        const CellAddress cell = keys[i];
        if (cell.row > last.row) {
            break;
        }
        if (cell.col < first.col) {
            i = first_at_or_after(keys, i, {first.col, cell.row});
            continue;
        }
        if (cell.col > last.col) {
            if (cell.row == last.row) {
                break;
            }
            i = first_at_or_after(keys, i, {first.col, cell.row + 1});
            continue;
        }
        const CellValue& value = values.value_at(i);
        if (value.is_number() && std::isfinite(value.as_number())) {
            out.push_back(value.as_number());
        }
        ++i;
    }
    return out;
}

PlotHeights plot_heights(const std::vector<double>& values, double plot_height)
{
    if (values.empty()) {
        return {};
    }
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    // Values below zero put zero on the scale, so that columns and lines
    // show which side of it each value lies.
    const bool signed_scale = *lowest < 0;
    const double min = *lowest;
    const double max = signed_scale ? std::max(*highest, 0.0) : *highest;
    // Numbers far apart can overflow their difference; halves never do.
    const bool halve = !std::isfinite(max - min);
    const double scale = halve ? 0.5 : 1.0;
    const double range = std::max(max * scale - min * scale, scale);
    const auto height = [&](double v) { return std::clamp((v * scale - min * scale) / range, 0.0, 1.0) * plot_height; };
    PlotHeights out;
    out.values.reserve(values.size());
    for (const double v : values) {
        out.values.push_back(height(v));
    }
    if (signed_scale) {
        out.zero = height(0);
    }
    return out;
}

varo_ui::Point chart_point(const varo_ui::Rect& plot, const PlotHeights& heights, std::size_t k)
{
    const std::size_t n = heights.values.size();
    const double step = n >= 2 ? plot.width() / static_cast<double>(n - 1) : 0;
    return {plot.x0 + step * static_cast<double>(k), plot.y1 - heights.values[k]};
}

varo_ui::Rect column_bar(const varo_ui::Rect& plot, const PlotHeights& heights, std::size_t k)
{
    const double slot = plot.width() / static_cast<double>(heights.values.size());
    const double inset = std::min(2.0, slot / 4);
    const double left = plot.x0 + slot * static_cast<double>(k);
    const double base = heights.zero.value_or(0);
    const double value = heights.values[k];
    // From the base to the value, at least 2 high, within the plot.
    double top = std::min(std::max(value, base + 2), plot.height());
    double bottom = base;
    if (value < base) {
        top = base;
        bottom = std::max(std::min(value, base - 2), 0.0);
    }
    return {left + inset, plot.y1 - top, left + slot - inset, plot.y1 - bottom};
}

} // namespace zellix
