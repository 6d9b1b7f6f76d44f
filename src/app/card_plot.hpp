#pragma once
// The numbers a chart card plots and where they go in its plot area.

#include "doc/charts.hpp"
#include "formula/cell_map.hpp"
#include "varo_ui/geometry.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace zellix {

// The most values a chart card plots.
inline constexpr std::size_t most_plotted_values = 48;

// The finite numbers among the evaluated values of the chart's source range,
// row by row and left to right, at most most_plotted_values of them. Only
// stored cells are visited: a range over a whole column costs what the
// sheet stores, not its area.
std::vector<double> chart_values(const SheetValues& values, const Chart& chart);

// Where the values go in a plot: the height of each, and where zero lies.
struct PlotHeights {
    std::vector<double> values;
    // The height of zero when a value lies below it: the zero line, which
    // columns rise from or hang below. Absent when no value is negative;
    // columns then rise from the bottom.
    std::optional<double> zero;
};

// The heights of the values in a plot `plot_height` high, over a spread of
// at least 1. Without negative values the smallest lies at 0 and the largest
// at the top; with them the scale runs from the smallest value to the
// largest or zero, whichever is higher.
PlotHeights plot_heights(const std::vector<double>& values, double plot_height);

// Point k of a line chart: the points spread evenly across the plot, the
// first at its left edge (all there when there is only one).
varo_ui::Point chart_point(const varo_ui::Rect& plot, const PlotHeights& heights, std::size_t k);

// Bar k of a column chart: one equal slot each, inset 2 on both sides
// (less in slots too narrow for that), from the zero line (or the bottom)
// to the value, at least 2 high and within the plot.
varo_ui::Rect column_bar(const varo_ui::Rect& plot, const PlotHeights& heights, std::size_t k);

} // namespace zellix
