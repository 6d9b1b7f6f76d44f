#include "app/card_plot.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace zellix {

std::vector<double> chart_values(const SheetValues& values, const Chart& chart)
{
    const CellAddress first{std::min(chart.c0, chart.c1), std::min(chart.r0, chart.r1)};
    const CellAddress last{std::max(chart.c0, chart.c1), std::max(chart.r0, chart.r1)};
    const std::span<const CellAddress> keys = values.keys();
    // The first stored cell at or after `cell` in row-major order, from
    // `from` on: galloping, so that a short hop (the next row of a sheet
    // stored beside the range) costs a few steps, a long one a binary search.
    const auto seek = [&](std::size_t from, CellAddress cell) {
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
    };
    std::vector<double> out;
    std::size_t i = seek(0, first);
    while (i < keys.size() && out.size() < most_plotted_values) {
        const CellAddress cell = keys[i];
        if (cell.row > last.row) {
            break;
        }
        if (cell.col < first.col) {
            i = seek(i, {first.col, cell.row});
            continue;
        }
        if (cell.col > last.col) {
            if (cell.row == last.row) {
                break;
            }
            i = seek(i, {first.col, cell.row + 1});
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

std::vector<double> plot_heights(const std::vector<double>& values, double plot_height)
{
    if (values.empty()) {
        return {};
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double min = *low;
    const double max = *high;
    // Numbers far apart can overflow their difference; halves never do.
    const bool halve = !std::isfinite(max - min);
    const double scale = halve ? 0.5 : 1.0;
    const double range = std::max(max * scale - min * scale, scale);
    std::vector<double> heights;
    heights.reserve(values.size());
    for (const double v : values) {
        heights.push_back(std::clamp((v * scale - min * scale) / range, 0.0, 1.0) * plot_height);
    }
    return heights;
}

varo_ui::Point chart_point(const varo_ui::Rect& plot, const std::vector<double>& heights, std::size_t k)
{
    const double step = heights.size() >= 2 ? plot.width() / static_cast<double>(heights.size() - 1) : 0;
    return {plot.x0 + step * static_cast<double>(k), plot.y1 - heights[k]};
}

varo_ui::Rect column_bar(const varo_ui::Rect& plot, const std::vector<double>& heights, std::size_t k)
{
    const double slot = plot.width() / static_cast<double>(heights.size());
    const double inset = std::min(2.0, slot / 4);
    const double height = std::max(heights[k], 2.0);
    const double left = plot.x0 + slot * static_cast<double>(k);
    return {left + inset, plot.y1 - height, left + slot - inset, plot.y1};
}

} // namespace zellix
