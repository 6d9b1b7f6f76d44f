/*
 * Maps the view's content coordinates to screen rectangles and back: column and row sizes, edge
 * positions, the cell area inside headers and scrollbars, scrollbar thumbs, the fill handle and
 * hit testing. Sizes come from user-set values scaled by view.scale, then fitted column widths,
 * then defaults. Positions come from the laid-out column_edges and row_edges, extended past their
 * end with default sizes. cell_rect takes its position from the edges and its size from the size
 * lookups, so the two agree only while the edges were laid out from those same sizes.
 */
#include "grid/grid_view.hpp"

#include <algorithm>

namespace zellix {

using namespace grid_metrics;
using varo_ui::Rect;

// A user's width is stored unscaled and multiplied by view.scale. A fitted width is returned as
// stored, with no scale applied. Any other column gets the scaled default.
double column_width(const GridView& view, std::uint32_t col)
{
    if (const auto set = view.column_widths.find(col); set != view.column_widths.end()) {
        return set->second * view.scale;
    }
    if (const auto fitted = view.fitted_widths.find(col); fitted != view.fitted_widths.end()) {
        return fitted->second;
    }
    return default_column_width * view.scale;
}

double row_height(const GridView& view, std::uint32_t row)
{
    if (const auto set = view.row_heights.find(row); set != view.row_heights.end()) {
        return set->second * view.scale;
    }
    return default_row_height * view.scale;
}

namespace {

// The edge of index `at`, or beyond the laid-out ones the last edge plus
// default sizes.
double edge_at(const std::vector<double>& edges, std::uint32_t extent, std::uint32_t at, double default_size)
{
    if (at < edges.size()) {
        return edges[at];
    }
    const double last = edges.empty() ? 0.0 : edges.back();
    // Counts past the laid-out span from `extent`, matching edges that hold extent + 1 entries.
    // For example, with extent 10, index 12 lies at edges[10] plus two default sizes.
    return last + (static_cast<double>(at) - static_cast<double>(extent)) * default_size;
}

double last_edge(const std::vector<double>& edges) { return edges.empty() ? 0.0 : edges.back(); }

// Indexes first .. end of the edges' spans seen through a window of `length`
// starting at `offset`: a span cut by either border counts, one starting
// exactly at the far border does not.
std::vector<std::uint32_t> visible_spans(const std::vector<double>& edges, std::uint32_t extent, double offset,
                                         double length)
{
    // upper_bound finds the first edge past the offset, so the span just before it holds the
    // offset. lower_bound counts the edges lying before the far border, which is the number of
    // spans starting inside the window.
    const auto first = static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), offset) - edges.begin());
    const auto last =
        static_cast<std::size_t>(std::lower_bound(edges.begin(), edges.end(), offset + length) - edges.begin());
    // With edges 0, 100, 200, 300, offset 100 and length 100, first is 2, so begin is span 1. last
    // is 2, so end is 2, and span 2 (starting exactly at 200) is left out. Both ends are clamped
    // to extent.
    const std::size_t begin = std::min<std::size_t>(extent, first == 0 ? 0 : first - 1);
    const std::size_t end = std::min<std::size_t>(extent, last);
    std::vector<std::uint32_t> out;
    for (std::size_t i = begin; i < end; ++i) {
        out.push_back(static_cast<std::uint32_t>(i));
    }
    return out;
}

// The span [edges[i], edges[i + 1]) holding `content`, for i below the extent.
std::optional<std::uint32_t> span_at(const std::vector<double>& edges, std::uint32_t extent, double content)
{
    const auto after = static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), content) - edges.begin());
    // A point before the first edge, at or past the last edge, or in a span at or beyond the
    // extent lies in no span.
    if (after == 0 || after >= edges.size() || after - 1 >= extent) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(after - 1);
}

} // namespace

double column_x(const GridView& view, std::uint32_t col)
{
    return edge_at(view.column_edges, view.extent_cols, col, default_column_width * view.scale);
}

double row_y(const GridView& view, std::uint32_t row)
{
    return edge_at(view.row_edges, view.extent_rows, row, default_row_height * view.scale);
}

Rect grid_content_rect(const GridView& view)
{
    const Rect& g = view.grid_rect;
    const double s = view.scale;
    // Headers take the left and top, scrollbars the right and bottom, all scaled.
    return {g.x0 + header_width * s, g.y0 + header_height * s, g.x1 - scrollbar_size * s, g.y1 - scrollbar_size * s};
}

bool grid_has_room(const GridView& view)
{
    return view.grid_rect.width() > header_width * view.scale && view.grid_rect.height() > header_height * view.scale;
}

Rect cell_rect(const GridView& view, std::uint32_t col, std::uint32_t row)
{
    const Rect& g = view.grid_rect;
    // Content position plus the grid origin and the scaled headers, minus the scroll. The size
    // comes from the size lookups, so a cell past the laid-out edges still gets a rect.
    const double x0 = column_x(view, col) + g.x0 + header_width * view.scale - view.scroll_x;
    const double y0 = row_y(view, row) + g.y0 + header_height * view.scale - view.scroll_y;
    return {x0, y0, x0 + column_width(view, col), y0 + row_height(view, row)};
}

double max_scroll_x(const GridView& view)
{
    // Content shorter than the cell area gives zero.
    return std::max(last_edge(view.column_edges) - grid_content_rect(view).width(), 0.0);
}

double max_scroll_y(const GridView& view)
{
    return std::max(last_edge(view.row_edges) - grid_content_rect(view).height(), 0.0);
}

Rect vertical_scrollbar_track(const GridView& view)
{
    const Rect cells = grid_content_rect(view);
    return {cells.x1, cells.y0, view.grid_rect.x1, cells.y1};
}

Rect horizontal_scrollbar_track(const GridView& view)
{
    const Rect cells = grid_content_rect(view);
    return {cells.x0, cells.y1, cells.x1, view.grid_rect.y1};
}

Rect scrollbar_thumb(const GridView& view, ScrollAxis axis)
{
    const bool vertical = axis == ScrollAxis::vertical;
    const Rect track = vertical ? vertical_scrollbar_track(view) : horizontal_scrollbar_track(view);
    const Rect cells = grid_content_rect(view);
    const double track_length = vertical ? track.height() : track.width();
    const double view_length = vertical ? cells.height() : cells.width();
    const double content = last_edge(vertical ? view.row_edges : view.column_edges);
    const double scroll = vertical ? view.scroll_y : view.scroll_x;
    // The thumb's share of the track matches the visible share of the content, at least
    // shortest_thumb scaled and at most the whole track. Content 2000, view 500 and track 500 give
    // 125.
    const double length = content <= view_length
        ? track_length
        : std::min(std::max(view_length * track_length / content, shortest_thumb * view.scale), track_length);
    const double range = std::max(content - view_length, 0.0);
    // Scroll 0 .. range maps onto 0 .. track minus thumb. Scroll 750 of range 1500 puts that
    // 125-long thumb 187.5 into the track.
    const double offset = range > 0 ? scroll * (track_length - length) / range : 0.0;
    if (vertical) {
        return {track.x0 + thumb_inset, track.y0 + offset, track.x1 - thumb_inset, track.y0 + offset + length};
    }
    return {track.x0 + offset, track.y0 + thumb_inset, track.x0 + offset + length, track.y1 - thumb_inset};
}

std::optional<Rect> fill_handle_rect(const GridView& view)
{
    // No handle while an editor is open or several ranges are selected.
    if (view.editor || !view.saved_ranges.empty()) {
        return std::nullopt;
    }
    const CellRange range = normalized_range(view.current_range);
    const Rect corner_cell = cell_rect(view, range.c1, range.r1);
    const double x = corner_cell.x1;
    const double y = corner_cell.y1;
    const Rect cells = grid_content_rect(view);
    const double reach = fill_handle_reach * view.scale;
    // The handle is centered on the bottom-right corner of the normalized current range. It stays
    // while that corner lies within the scaled reach of the cell area, so it still shows just past
    // an edge.
    if (x < cells.x0 - reach || x > cells.x1 + reach || y < cells.y0 - reach || y > cells.y1 + reach) {
        return std::nullopt;
    }
    const double half = fill_handle_side * view.scale / 2;
    return Rect{x - half, y - half, x + half, y + half};
}

std::vector<std::uint32_t> visible_columns(const GridView& view)
{
    return visible_spans(view.column_edges, view.extent_cols, view.scroll_x, grid_content_rect(view).width());
}

std::vector<std::uint32_t> visible_rows(const GridView& view)
{
    return visible_spans(view.row_edges, view.extent_rows, view.scroll_y, grid_content_rect(view).height());
}

GridHit hit_test_cell(const GridView& view, double x, double y)
{
    const Rect cells = grid_content_rect(view);
    if (!cells.contains({x, y})) {
        return {};
    }
    // Scroll turns window coordinates into content coordinates; a point beyond the laid-out spans
    // finds nothing.
    const auto col = span_at(view.column_edges, view.extent_cols, view.scroll_x + (x - cells.x0));
    const auto row = span_at(view.row_edges, view.extent_rows, view.scroll_y + (y - cells.y0));
    if (!col || !row) {
        return {};
    }
    // Callers test `found` against 0; a returned {} means no cell.
    return {1, *col, *row};
}

} // namespace zellix
