#pragma once
// The sheet view: where the headers, cells and scrollbars lie on screen, how
// wide each column and how tall each row is, how far the view is scrolled,
// which cell lies under a point, the selection and the in-cell editor, and
// the active sheet's cell caches the view draws from. The view never touches
// the workbook document.
//
// Sizes are in unscaled units multiplied by `scale`. Screen units are the
// scene's coordinates; content units measure along the whole laid-out sheet
// before scrolling (a cell's content position is its screen position minus
// the cell area's origin plus the scroll offset). "Inside" tests are
// half-open: x0 <= x < x1 and y0 <= y < y1.
//
//   corner               G.x0 .. G.x0 + 56s,  G.y0 .. G.y0 + 28s
//   column header band   x from G.x0 + 56s,   y from G.y0 to G.y0 + 28s
//   row header band      x from G.x0 to G.x0 + 56s, y from G.y0 + 28s
//   cell area            G.x0 + 56s, G.y0 + 28s, G.x1 - 16s, G.y1 - 16s
//   vertical track       cell.x1, cell.y0, G.x1, cell.y1
//   horizontal track     cell.x0, cell.y1, cell.x1, G.y1
// where G is `grid_rect` and s is `scale`.

#include "doc/sheet_cells.hpp"
#include "formula/cell_map.hpp"
#include "grid/fitted_widths.hpp"
#include "grid/grid_records.hpp"
#include "grid/pointer_gesture.hpp"
#include "varo_ui/geometry.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zellix {

namespace grid_metrics {
inline constexpr double header_width = 56;
inline constexpr double header_height = 28;
inline constexpr double scrollbar_size = 16;
inline constexpr double default_column_width = 108;
inline constexpr double default_row_height = 26;
inline constexpr double widest_fitted_column = 324;
inline constexpr double narrowest_column = 40;
inline constexpr double lowest_row = 18;
inline constexpr double border_grab = 4;
inline constexpr double shortest_thumb = 28;
inline constexpr double thumb_inset = 2;  // unscaled
inline constexpr double fill_handle_side = 8;
inline constexpr double fill_handle_reach = 8; // the corner may lie this far outside the cell area
inline constexpr std::uint32_t initial_extent_cols = 48;
inline constexpr std::uint32_t initial_extent_rows = 200;
inline constexpr std::uint32_t spare_cols = 4; // empty columns kept right of the last cell
inline constexpr std::uint32_t spare_rows = 8; // empty rows kept below the last cell
} // namespace grid_metrics

struct GridView {
    // Builds the view as it starts: no sheet data, A1 selected, 48 columns
    // by 200 rows laid out at scale 1.
    GridView();

    // Character index in the editor text where the reference inserted by
    // the current pointing gesture begins; none when point mode is off.
    std::optional<std::uint64_t> point_ref_start;
    // Column boundaries in content units: [0] is 0 and [i + 1] the right
    // edge of column i; extent_cols + 1 of them. Rows likewise.
    std::vector<double> column_edges;
    std::vector<double> row_edges;
    // Ranges kept by clicks with the add-range modifier, besides the current one.
    std::vector<SelectionRange> saved_ranges;
    std::optional<CellEditor> editor;
    // Widths and heights the user set by dragging, unscaled. They belong to
    // the view only: they are not saved.
    std::unordered_map<std::uint32_t, double> column_widths;
    // Widths fitted to the columns' texts, in screen units (already scaled);
    // only widths above the default are kept.
    std::unordered_map<std::uint32_t, double> fitted_widths;
    std::unordered_map<std::uint32_t, double> row_heights;
    // The active sheet's evaluated values, raw input texts and display
    // formats. Shared with the application's own copies, never null.
    std::shared_ptr<const SheetValues> values;
    std::shared_ptr<const SheetCells> raw_inputs;
    std::shared_ptr<const SheetFormats> formats;
    // The whole grid area on screen (headers, cells, scrollbars).
    varo_ui::Rect grid_rect;
    double scale = 1.0; // within 0.5 .. 4
    double scroll_x = 0;
    double scroll_y = 0;
    SelectionRange current_range;
    // What the held primary button is doing, from its press to its release.
    PointerGesture gesture;
    std::optional<PendingFill> pending_fill;
    // Columns and rows laid out: they grow, never past the sheet's grid, and
    // never shrink.
    std::uint32_t extent_cols = grid_metrics::initial_extent_cols;
    std::uint32_t extent_rows = grid_metrics::initial_extent_rows;
    // Cells show raw inputs instead of formatted values.
    bool formula_view = false;
    // Fitted widths and edges are recomputed at the next paint.
    bool layout_dirty = true;
    bool needs_redraw = true;
    // A status text the view leaves for the application when it refused
    // something (a selection too large for one edit); the application takes it.
    std::optional<std::string> status_note;

    // What the next fit of the column widths has to measure again.
    FitState fit;
};

// ---------------------------------------------------------------- sizes and positions

double column_width(const GridView& view, std::uint32_t col);
double row_height(const GridView& view, std::uint32_t row);
// Content positions of a column's left edge and a row's top edge; beyond the
// laid-out edges they continue at the default sizes.
double column_x(const GridView& view, std::uint32_t col);
double row_y(const GridView& view, std::uint32_t row);
varo_ui::Rect grid_content_rect(const GridView& view);
// The grid area is wider than the row headers and taller than the column headers.
bool grid_has_room(const GridView& view);
// The cell's rectangle on screen, not clipped.
varo_ui::Rect cell_rect(const GridView& view, std::uint32_t col, std::uint32_t row);
double max_scroll_x(const GridView& view);
double max_scroll_y(const GridView& view);
varo_ui::Rect vertical_scrollbar_track(const GridView& view);
varo_ui::Rect horizontal_scrollbar_track(const GridView& view);
varo_ui::Rect scrollbar_thumb(const GridView& view, ScrollAxis axis);
// The fill handle's square, when it shows: no editor, one range, and the
// range's bottom-right corner within the cell area grown by 8s.
std::optional<varo_ui::Rect> fill_handle_rect(const GridView& view);
// Columns and rows at least partly inside the cell area.
std::vector<std::uint32_t> visible_columns(const GridView& view);
std::vector<std::uint32_t> visible_rows(const GridView& view);
// The laid-out cell under a screen point (binary searches over the edges).
GridHit hit_test_cell(const GridView& view, double x, double y);

// ---------------------------------------------------------------- changes

// Rebuilds the edges from the column widths and row heights over the extent.
void relayout_grid(GridView& view);
// Keeps the scroll offsets within 0 and their maximum (when the grid has room).
void clamp_scroll(GridView& view);
void scroll_by(GridView& view, double dx, double dy);
// Scrolls the least amount that shows the active cell whole.
void ensure_active_visible(GridView& view);
// The platform's UI scale, clamped to 0.5 .. 4 (1 when not finite).
void set_grid_scale(GridView& view, double value);
// Grows the extent to at least `cols` by `rows` (never past the sheet's
// grid) and lays it out again when it grew.
void grow_extent(GridView& view, std::uint64_t cols, std::uint64_t rows);
// The active sheet's caches; the extent grows to keep 4 empty columns right
// of and 8 empty rows below the last cell with a raw input. `changed_cells`,
// when given, lists the only cells whose text or format may differ from the
// caches handed over last, so that the next fit measures only those.
void set_sheet_data(GridView& view, std::shared_ptr<const SheetCells> raw_inputs,
                    std::shared_ptr<const SheetFormats> formats, std::shared_ptr<const SheetValues> values,
                    const std::vector<CellAddress>* changed_cells = nullptr);

// ---------------------------------------------------------------- pointer steps

// A press on a scrollbar track (the horizontal one first): jumps when the
// point lies outside the thumb and starts a thumb drag; false when the
// point is on no track.
bool scrollbar_press(GridView& view, double x, double y);
// A pointer move while a thumb is dragged.
void scrollbar_drag(GridView& view, const gesture::ThumbDrag& drag, double x, double y);
// A press within 4s of a column's right border in the column header, or of
// a row's bottom border in the row header, starts a resize.
bool header_resize_press(GridView& view, double x, double y);
// A pointer move while a header is resized.
void resize_drag(GridView& view, const gesture::Resizing& resize, double x, double y);

} // namespace zellix
