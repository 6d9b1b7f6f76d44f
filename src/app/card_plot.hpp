#pragma once
// The numbers a chart card plots and where they go in its plot area.

#include "doc/charts.hpp"
#include "formula/cell_map.hpp"
#include "varo_ui/geometry.hpp"

#include <cstddef>
#include <vector>

namespace zellix {

// The most values a chart card plots.
inline constexpr std::size_t most_plotted_values = 48;

// The finite numbers among the evaluated values of the chart's source range,
// row by row and left to right, at most most_plotted_values of them. Only
// stored cells are visited: a range over a whole column costs what the
// sheet stores, not its area.
std::vector<double> chart_values(const SheetValues& values, const Chart& chart);

// The height of each value in a plot `plot_height` high: the smallest at 0,
// the largest at the top, over a spread of at least 1.
std::vector<double> plot_heights(const std::vector<double>& values, double plot_height);

// Point k of a line chart: the points spread evenly across the plot, the
// first at its left edge (all there when there is only one).
varo_ui::Point chart_point(const varo_ui::Rect& plot, const std::vector<double>& heights, std::size_t k);

// Bar k of a column chart: one equal slot each, inset 2 on both sides
// (less in slots too narrow for that), at least 2 high.
varo_ui::Rect column_bar(const varo_ui::Rect& plot, const std::vector<double>& heights, std::size_t k);

} // namespace zellix
