/*
 * Turns pointer presses and drags on the scrollbars and header borders into scroll offsets and
 * column or row sizes. Each press handler tests whether the point hits its area and, if so, stores
 * a gesture in view.gesture: ThumbDrag with the press position and the scroll at that moment, or
 * Resizing with the index, press position and starting size. The matching drag handler then reads
 * that gesture and computes the new value from the total movement since the press. AxisGeometry
 * reduces either scrollbar to one coordinate so both axes share the same arithmetic.
 */
#include "grid/grid_view.hpp"

#include <algorithm>
#include <cmath>

namespace zellix {

using namespace grid_metrics;
using varo_ui::Rect;

namespace {

// Either scrollbar seen along its own axis: the start and length of its track and thumb, and the
// largest scroll offset, in the same coordinate as the pointer.
struct AxisGeometry {
    double track_start = 0;
    double track_length = 0;
    double thumb_start = 0;
    double thumb_length = 0;
    double scroll_range = 0;
};

AxisGeometry axis_geometry(const GridView& view, ScrollAxis axis)
{
    const bool vertical = axis == ScrollAxis::vertical;
    const Rect track = vertical ? vertical_scrollbar_track(view) : horizontal_scrollbar_track(view);
    const Rect thumb = scrollbar_thumb(view, axis);
    AxisGeometry out;
    out.track_start = vertical ? track.y0 : track.x0;
    out.track_length = vertical ? track.height() : track.width();
    out.thumb_start = vertical ? thumb.y0 : thumb.x0;
    out.thumb_length = vertical ? thumb.height() : thumb.width();
    out.scroll_range = vertical ? max_scroll_y(view) : max_scroll_x(view);
    return out;
}

// Returns a reference, so callers write the view's scroll offset on the chosen axis directly.
double& scroll_of(GridView& view, ScrollAxis axis) { return axis == ScrollAxis::vertical ? view.scroll_y : view.scroll_x; }

double along(ScrollAxis axis, double x, double y) { return axis == ScrollAxis::vertical ? y : x; }

} // namespace

bool scrollbar_press(GridView& view, double x, double y)
{
    // A point inside both tracks counts as horizontal.
    const bool horizontal = horizontal_scrollbar_track(view).contains({x, y});
    if (!horizontal && !vertical_scrollbar_track(view).contains({x, y})) {
        return false;
    }
    const ScrollAxis axis = horizontal ? ScrollAxis::horizontal : ScrollAxis::vertical;
    const AxisGeometry g = axis_geometry(view, axis);
    const double p = along(axis, x, y);
    if (p < g.thumb_start || p > g.thumb_start + g.thumb_length) {
        // Puts the thumb's centre under the pointer.
        const double position = (p - g.track_start - g.thumb_length / 2) / std::max(g.track_length - g.thumb_length, 1.0);
        scroll_of(view, axis) = std::clamp(g.scroll_range * position, 0.0, g.scroll_range);
    }
    // The gesture keeps the press position and the scroll after any jump, so a drag from here
    // moves the thumb from where it now lies.
    view.gesture = gesture::ThumbDrag{axis, p, scroll_of(view, axis)};
    view.needs_redraw = true;
    return true;
}

void scrollbar_drag(GridView& view, const gesture::ThumbDrag& drag, double x, double y)
{
    const ScrollAxis axis = drag.axis;
    const AxisGeometry g = axis_geometry(view, axis);
    const double moved = along(axis, x, y) - drag.start_pos;
    // Recomputed from the total movement since the press, so skipped or repeated pointer events
    // cause no drift; each unit of pointer movement scrolls scroll_range divided by the thumb's
    // free travel.
    scroll_of(view, axis) = drag.start_scroll + g.scroll_range * moved / std::max(g.track_length - g.thumb_length, 1.0);
    // A non-finite result resets to 0 before clamp_scroll runs.
    if (!std::isfinite(scroll_of(view, axis))) {
        scroll_of(view, axis) = 0;
    }
    clamp_scroll(view);
    view.needs_redraw = true;
}

namespace {

// The first border (a span's far edge, on screen: `origin` plus the edge)
// within `grab` of `p`, checking no border past the first one beyond `limit`.
std::optional<std::uint32_t> border_near(const std::vector<double>& edges, std::uint32_t extent, double origin,
                                         double p, double grab, double limit)
{
    // edges holds running positions with edges[0] at the start of span 0, so span i's far edge is
    // edges[i + 1]; fewer than two entries mean there is no span.
    if (edges.size() < 2) {
        return std::nullopt;
    }
    // Far edges are edges[1 ..]; the first at least p - grab is the nearest
    // candidate from the left, the one a walk from column 0 would meet first.
    const auto it = std::lower_bound(edges.begin() + 1, edges.end(), p - grab - origin);
    if (it == edges.end()) {
        return std::nullopt;
    }
    // Example: edges {0, 100, 180, 260}, origin 50, p 232 and grab 4 give the search value 178,
    // which finds 180 at position 2, so span 1; its border at 230 is 2 away from p, within grab,
    // so 1 is returned.
    const auto index = static_cast<std::size_t>(it - edges.begin()) - 1;
    // Spans at or past the laid-out extent are ignored.
    if (index >= extent) {
        return std::nullopt;
    }
    if (index > 0 && origin + edges[index] > limit) {
        return std::nullopt; // the walk stopped at an earlier border beyond the grid
    }
    if (std::abs(p - (origin + *it)) > grab) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(index);
}

} // namespace

bool header_resize_press(GridView& view, double x, double y)
{
    const Rect& g = view.grid_rect;
    const double s = view.scale;
    const double header_x = g.x0 + header_width * s;
    const double header_y = g.y0 + header_height * s;
    // The corner square fits neither test, so a press there resizes nothing.
    const bool in_column_header = y >= g.y0 && y < header_y && x >= header_x;
    const bool in_row_header = x >= g.x0 && x < header_x && y >= header_y;
    if (!in_column_header && !in_row_header) {
        return false;
    }
    const ResizeAxis axis = in_column_header ? ResizeAxis::column : ResizeAxis::row;
    const bool columns = axis == ResizeAxis::column;
    const double p = columns ? x : y;
    const auto found = columns
        ? border_near(view.column_edges, view.extent_cols, header_x - view.scroll_x, p, border_grab * s, g.x1)
        : border_near(view.row_edges, view.extent_rows, header_y - view.scroll_y, p, border_grab * s, g.y1);
    if (!found) {
        return false;
    }
    // The starting size is taken in screen units; resize_drag adds the pointer's movement to it
    // and divides by the scale before storing.
    view.gesture =
        gesture::Resizing{axis, *found, p, columns ? column_width(view, *found) : row_height(view, *found)};
    return true;
}

void resize_drag(GridView& view, const gesture::Resizing& resize, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    const double s = view.scale;
    switch (resize.axis) {
    case ResizeAxis::column: {
        // Example: scale 2, a start width of 160 and a drag of 30 give 190, stored as 95; the
        // width never goes below narrowest_column scaled.
        const double width = std::max(resize.start_size + (x - resize.start_pos), narrowest_column * s);
        view.column_widths[resize.index] = width / s;
        break;
    }
    case ResizeAxis::row: {
        const double height = std::max(resize.start_size + (y - resize.start_pos), lowest_row * s);
        view.row_heights[resize.index] = height / s;
        break;
    }
    }
    // relayout_grid runs after every size change, before the redraw is flagged.
    relayout_grid(view);
    view.needs_redraw = true;
}

} // namespace zellix
