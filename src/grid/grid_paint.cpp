/*
 * Paints the sheet view each frame. paint_grid fits column widths when the layout is dirty and
 * packs the view, scene, transform, text renderer, theme, scale, whole grid rectangle and
 * cell-area rectangle into a Painter. It then draws in layers, each covering the last: background
 * and selection tint first. Inside a clip to the cell area come the cell texts, grid lines,
 * active-cell outline, fill handle or fill preview, and reference boxes; after that clip come the
 * headers, scrollbars and in-cell editor. shown_cell decides per cell whether anything is drawn
 * and how, and draw_formula_text colours a formula's references and reports where the caret falls,
 * which paint_editor uses to place its caret line.
 */
#include "grid/grid_paint.hpp"

#include "base/a1.hpp"
#include "cell_text/formula_references.hpp"
#include "cell_text/value_display.hpp"
#include "grid/cell_editor.hpp"
#include "grid/fitted_widths.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_selection.hpp"
#include "grid/label_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zellix {

using namespace grid_metrics;
using varo_ui::Color;
using varo_ui::Point;
using varo_ui::Rect;
using varo_ui::Transform;
using varo_ui::scene::Line;
using varo_ui::scene::Scene;
using varo_ui::scene::Stroke;
using varo_ui::text_render::TextRenderer;
using varo_ui::theme::Theme;

// The slot wraps modulo the palette size, so slot 9 gets the same colour as slot 2 and any number
// of references can be coloured.
Color reference_highlight_color(std::size_t index)
{
    static constexpr std::array<std::uint32_t, 7> palette{0x549BF5, 0xE25B5B, 0x3FBB53, 0xB16CF0,
                                                          0xE08A2A, 0x1FBDA8, 0xE263B0};
    return Color::from_hex(palette[index % palette.size()]);
}

void draw_cell_text(const GridView& view, Scene& scene, const Transform& transform, const TextRenderer& text,
                    std::string_view shown, const CellTextStyle& style, const Rect& cell)
{
    // One unit is trimmed from each side so the text never reaches the lines on the cell's
    // borders; a cell whose trimmed width is 2 or less draws nothing.
    const Rect inner{cell.x0 + 1, cell.y0, cell.x1 - 1, cell.y1};
    if (inner.width() <= 2) {
        return;
    }
    const double s = view.scale;
    const double width = text.measure(shown, style.size);
    // Right-aligned text ends 6 scaled units before the right border: with scale 1, x1 = 200 and a
    // text 40 wide, drawing starts at 154. A text wider than the cell starts left of x0 and is cut
    // by the clip.
    const double x = style.right_aligned ? cell.x1 - 6 * s - width : cell.x0 + 6 * s;
    scene.push_clip(transform, inner);
    // Centred by font size rather than measured glyph height: a row 24 tall with size 13 puts the
    // text's top 5.5 below the cell's top. The clip's push and pop stay paired so later drawing is
    // not cut to this cell.
    text.draw_text(scene, shown, style.size, style.color, transform, {x, cell.y0 + (cell.height() - style.size) / 2});
    scene.pop_layer();
}

namespace {

// The space kept on both sides of a row number in the row header.
constexpr double row_label_pad = 3;

// A run of characters [start, end) drawn in one colour.
struct Span {
    // Both ends are character indices, turned into byte offsets through char_offsets when the span
    // is drawn.
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    Color color;
};

// The byte offset of every character of the text, and the text's size last.
std::vector<std::size_t> char_offsets(std::string_view text)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only lead bytes open a new
        // entry: a two-byte character followed by "1" gives {0, 2, 3}.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            out.push_back(i);
        }
    }
    // The final entry lets offsets[end] close the last character, so a span [a, b) covers bytes
    // offsets[a] up to offsets[b].
    out.push_back(text.size());
    return out;
}

} // namespace

double draw_formula_text(Scene& scene, const Transform& transform, const TextRenderer& text, std::string_view formula,
                         Color color, bool show_caret, std::uint64_t caret_index, double size, double x, double y)
{
    const std::vector<std::size_t> offsets = char_offsets(formula);
    // The number of characters, since offsets has one entry more than that.
    const std::uint64_t count = offsets.size() - 1;
    std::vector<Span> spans;
    if (formula.starts_with('=')) {
        // References are found in the body after '=', so their positions are shifted by one to
        // index the whole formula and clamped to the character count. For "=A1+B2", references at
        // [0, 2) and [3, 5) of the body give the spans "=" plain, "A1" coloured, "+" plain and
        // "B2" coloured.
        const std::vector<FormulaReference> refs = formula_references(formula.substr(1));
        const std::vector<std::size_t> slots = reference_color_slots(refs);
        std::uint64_t at = 0;
        // Walks only as far as both lists reach, pairing each reference with its colour slot.
        for (std::size_t i = 0; i < std::min(refs.size(), slots.size()); ++i) {
            const std::uint64_t start = std::min(refs[i].start + 1, count);
            const std::uint64_t end = std::min(refs[i].end + 1, count);
            // A reference that starts before the end of the previous coloured span, or is empty
            // after clamping, is skipped, keeping the spans ordered and non-overlapping.
            if (start < at || end <= start) {
                continue;
            }
            // The gap before a reference keeps the plain colour.
            if (at < start) {
                spans.push_back({at, start, color});
            }
            spans.push_back({start, end, reference_highlight_color(slots[i])});
            at = end;
        }
        if (at < count) {
            spans.push_back({at, count, color});
        }
    } else if (count > 0) {
        spans.push_back({0, count, color});
    }
    double caret_x = x;
    double pen = x;
    for (const Span& span : spans) {
        const std::string_view chars = formula.substr(offsets[span.start], offsets[span.end] - offsets[span.start]);
        // Both ends are inclusive, so a caret on the border between two spans is measured again in
        // the later span, which runs last and sets caret_x.
        if (show_caret && caret_index >= span.start && caret_index <= span.end) {
            caret_x = pen + text.measure(chars.substr(0, offsets[caret_index] - offsets[span.start]), size);
        }
        // draw_text returns the width it drew, which moves the pen to where the next span starts.
        pen += text.draw_text(scene, chars, size, span.color, transform, {pen, y});
    }
    return caret_x;
}

namespace {

// Per-frame drawing state shared by the paint steps: s is the view scale, g the whole grid
// rectangle and cells the cell area that most drawing is cut to. It holds references, so it lives
// only for one paint_grid call.
struct Painter {
    GridView& view;
    Scene& scene;
    const Transform& t;
    const TextRenderer& text;
    const Theme& theme;
    double s;
    Rect g;
    Rect cells;

    void fill(const Rect& rect, Color color) const { scene.fill(t, color, rect); }
    void stroke(const Rect& rect, Color color, double width) const
    {
        scene.stroke(Stroke::of_width(width), t, color, rect);
    }
    void line(Point a, Point b, Color color) const { scene.stroke(Stroke::of_width(1), t, color, Line{a, b}); }

    // The screen rectangle of a range cut to the cell area; empty when it
    // lies wholly outside.
    Rect range_rect(const CellRange& r) const
    {
        // The rectangle from the top-left cell's corner to the bottom-right cell's corner spans
        // every cell of the range.
        const Rect top_left = cell_rect(view, r.c0, r.r0);
        const Rect bottom_right = cell_rect(view, r.c1, r.r1);
        return Rect{top_left.x0, top_left.y0, bottom_right.x1, bottom_right.y1}.intersect(cells);
    }
};

double rounded(double v) { return std::round(v); } // halves away from zero

// The text a cell shows and how, or nothing.
struct ShownCell {
    std::string text;
    CellTextStyle style;
};

// In formula view the raw input is shown left-aligned, in the accent colour when it starts with
// '='. Otherwise the value is formatted with its stored format, or the general one when none is
// stored. Numbers and booleans go right unless the format kind is Text, and errors take the error
// colour. Missing or empty cells, and values whose formatted text is empty, draw nothing.
std::optional<ShownCell> shown_cell(const GridView& view, const Theme& theme, CellAddress cell)
{
    const auto& colors = theme.colors;
    if (view.formula_view) {
        const std::string* raw = view.raw_inputs->find(cell);
        if (raw == nullptr || raw->empty()) {
            return std::nullopt;
        }
        return ShownCell{*raw, {theme.text.body, raw->starts_with('=') ? colors.accent : colors.text, false}};
    }
    const CellValue* value = view.values->find(cell);
    if (value == nullptr || value->is_empty()) {
        return std::nullopt;
    }
    const NumberFormat* stored = view.formats->find(cell);
    const NumberFormat format = stored != nullptr && !stored->is_none() ? *stored : NumberFormat::general();
    const std::string* raw = view.raw_inputs->find(cell);
    std::string shown =
        format_cell_value(*value, format, raw != nullptr ? std::string_view(*raw) : std::string_view());
    if (shown.empty()) {
        return std::nullopt;
    }
    const bool right = (value->is_number() || value->is_bool()) && format.kind != NumberFormatKind::Text;
    return ShownCell{std::move(shown), {theme.text.body, value->is_error() ? colors.error : colors.text, right}};
}

void paint_cells(const Painter& p, const std::vector<std::uint32_t>& columns, const std::vector<std::uint32_t>& rows)
{
    const GridView& view = p.view;
    for (const std::uint32_t row : rows) {
        for (const std::uint32_t col : columns) {
            // The cell being edited is left to paint_editor, which draws its own box over it.
            if (view.editor && view.editor->col == col && view.editor->row == row) {
                continue;
            }
            if (const auto shown = shown_cell(view, p.theme, {col, row})) {
                draw_cell_text(view, p.scene, p.t, p.text, shown->text, shown->style, cell_rect(view, col, row));
            }
        }
    }
}

// Lines sit on each visible column's left edge and each row's top edge, plus one closing line
// after the last visible column and row while that still lies inside the cell area. Each position
// is rounded and moved by 0.5 so the one-unit stroke is centred within a whole unit rather than on
// a unit border: an edge at 120.3 is drawn at 120.5.
void paint_grid_lines(const Painter& p, const std::vector<std::uint32_t>& columns,
                      const std::vector<std::uint32_t>& rows)
{
    const GridView& view = p.view;
    // Half-strength border colour, lighter than the header border lines drawn at full strength.
    const Color color = p.theme.colors.border.with_alpha_factor(0.5F);
    // Screen x of column 0's left edge: the grid's origin past the row header, moved left by the
    // horizontal scroll.
    const double x_origin = p.g.x0 + header_width * p.s - view.scroll_x;
    const double y_origin = p.g.y0 + header_height * p.s - view.scroll_y;
    for (const std::uint32_t col : columns) {
        const double x = rounded(x_origin + column_x(view, col)) + 0.5;
        p.line({x, p.cells.y0}, {x, p.cells.y1}, color);
    }
    if (!columns.empty()) {
        const std::uint32_t last = columns.back();
        const double x = rounded(x_origin + column_x(view, last) + column_width(view, last)) + 0.5;
        if (x < p.cells.x1) {
            p.line({x, p.cells.y0}, {x, p.cells.y1}, color);
        }
    }
    for (const std::uint32_t row : rows) {
        const double y = rounded(y_origin + row_y(view, row)) + 0.5;
        p.line({p.cells.x0, y}, {p.cells.x1, y}, color);
    }
    if (!rows.empty()) {
        const std::uint32_t last = rows.back();
        const double y = rounded(y_origin + row_y(view, last) + row_height(view, last)) + 0.5;
        if (y < p.cells.y1) {
            p.line({p.cells.x0, y}, {p.cells.x1, y}, color);
        }
    }
}

void paint_fill_handle(const Painter& p)
{
    const GridView& view = p.view;
    const auto& colors = p.theme.colors;
    // During a fill drag the handle is hidden and the target range is outlined with a 1.5-wide
    // dashed accent stroke (4 on, 3 off); a target lying wholly off screen draws nothing.
    if (const auto* fill = std::get_if<gesture::FillDrag>(&view.gesture)) {
        if (const auto target = fill_drag_target(fill->source, fill->col, fill->row)) {
            const Rect r = p.range_rect(*target);
            if (!r.is_empty()) {
                p.scene.stroke(Stroke::of_width(1.5).with_dashes(0, {4, 3}), p.t, colors.accent, r);
            }
        }
        return;
    }
    if (const auto handle = fill_handle_rect(view)) {
        const Rect r = handle->intersect(p.cells);
        if (!r.is_empty()) {
            // Stroked in canvas colour before the accent fill, so the fill covers the stroke's
            // inner half and leaves a canvas-coloured ring that sets the handle apart from the
            // active cell's outline.
            p.stroke(r, colors.canvas, 2);
            p.fill(r, colors.accent);
        }
    }
}

void paint_reference_boxes(const Painter& p)
{
    // Nothing is drawn unless active_formula_body gives a formula to show references for.
    const std::optional<std::string> body = active_formula_body(p.view);
    if (!body) {
        return;
    }
    const std::vector<FormulaReference> refs = formula_references(*body);
    const std::vector<std::size_t> slots = reference_color_slots(refs);
    // Each reference gets a 12% tint and a 1.5-wide outline in its slot colour, picked by the same
    // reference_color_slots mapping that draw_formula_text uses.
    for (std::size_t i = 0; i < std::min(refs.size(), slots.size()); ++i) {
        const Rect r = p.range_rect({refs[i].c0, refs[i].r0, refs[i].c1, refs[i].r1});
        if (r.is_empty()) {
            continue;
        }
        const Color color = reference_highlight_color(slots[i]);
        p.fill(r, color.with_alpha_factor(0.12F));
        p.stroke(r, color, 1.5);
    }
}

// Whether a column (row) lies within the column (row) span of any selection range.
bool column_highlighted(const GridView& view, std::uint32_t col)
{
    // Normalising first means a range dragged right to left still counts.
    const auto spans = [col](const SelectionRange& r) {
        const CellRange n = normalized_range(r);
        return col >= n.c0 && col <= n.c1;
    };
    return spans(view.current_range) || std::any_of(view.saved_ranges.begin(), view.saved_ranges.end(), spans);
}

bool row_highlighted(const GridView& view, std::uint32_t row)
{
    const auto spans = [row](const SelectionRange& r) {
        const CellRange n = normalized_range(r);
        return row >= n.r0 && row <= n.r1;
    };
    return spans(view.current_range) || std::any_of(view.saved_ranges.begin(), view.saved_ranges.end(), spans);
}

void paint_headers(const Painter& p, const std::vector<std::uint32_t>& columns, const std::vector<std::uint32_t>& rows)
{
    const GridView& view = p.view;
    const auto& colors = p.theme.colors;
    const double small = p.theme.text.small;
    const double header_h = header_height * p.s;
    const double header_w = header_width * p.s;

    // Spans the whole grid width, so the top-left corner lies inside it; that corner is refilled
    // at the end.
    const Rect column_band{p.g.x0, p.g.y0, p.g.x1, p.g.y0 + header_h};
    p.fill(column_band, colors.header);
    p.scene.push_clip(p.t, column_band);
    for (const std::uint32_t col : columns) {
        // Only the x extent of row 0's cell is used, giving the column's band under the current
        // horizontal scroll.
        const Rect cell = cell_rect(view, col, 0);
        const Rect band{cell.x0, column_band.y0, cell.x1, column_band.y1};
        // Columns touched by any selection range get a 30% accent tint and a full-strength label;
        // the others use muted text.
        const bool lit = column_highlighted(view, col);
        if (lit) {
            p.fill(band, colors.accent.with_alpha_factor(0.3F));
        }
        const std::string label = column_letters(col);
        const double width = p.text.measure(label, small);
        p.text.draw_text(p.scene, label, small, lit ? colors.text : colors.muted_text, p.t,
                         {band.x0 + (band.width() - width) / 2, p.g.y0 + (header_h - small) / 2});
    }
    p.scene.pop_layer();
    p.line({p.g.x0, p.g.y0 + header_h}, {p.g.x1, p.g.y0 + header_h}, colors.border);

    const Rect row_band{p.g.x0, p.g.y0 + header_h, p.g.x0 + header_w, p.g.y1};
    p.fill(row_band, colors.header);
    p.scene.push_clip(p.t, row_band);
    for (const std::uint32_t row : rows) {
        const Rect cell = cell_rect(view, 0, row);
        const Rect band{row_band.x0, cell.y0, row_band.x1, cell.y1};
        const bool lit = row_highlighted(view, row);
        if (lit) {
            p.fill(band, colors.accent.with_alpha_factor(0.3F));
        }
        // Widened before adding one so the 1-based label cannot wrap: row 0 shows "1".
        const std::string label = std::to_string(std::uint64_t{row} + 1);
        // Seven digits do not fit the header at every font: smaller, and
        // clipped to the header below the least size.
        const double size = label_size_to_fit(p.text.measure(label, small), small, header_w - 2 * row_label_pad * p.s);
        const double width = p.text.measure(label, size);
        p.text.draw_text(p.scene, label, size, lit ? colors.text : colors.muted_text, p.t,
                         {p.g.x0 + header_w / 2 - width / 2, band.y0 + (band.height() - size) / 2});
    }
    p.scene.pop_layer();
    p.line({p.g.x0 + header_w, p.g.y0}, {p.g.x0 + header_w, p.g.y1}, colors.border);
    // Filled last to cover column tints, labels and header lines that ran into the top-left
    // corner.
    p.fill({p.g.x0, p.g.y0, p.g.x0 + header_w, p.g.y0 + header_h}, colors.header);
}

void paint_scrollbars(const Painter& p)
{
    const auto& colors = p.theme.colors;
    // Each axis draws its track, then its thumb, filled and outlined on top.
    for (const ScrollAxis axis : {ScrollAxis::horizontal, ScrollAxis::vertical}) {
        p.fill(axis == ScrollAxis::horizontal ? horizontal_scrollbar_track(p.view) : vertical_scrollbar_track(p.view),
               colors.header);
        const Rect thumb = scrollbar_thumb(p.view, axis);
        p.fill(thumb, colors.control);
        p.stroke(thumb, colors.border, 1);
    }
    // The corner past the cell area where the two tracks meet.
    p.fill({p.cells.x1, p.cells.y1, p.g.x1, p.g.y1}, colors.header);
}

void paint_editor(const Painter& p)
{
    const GridView& view = p.view;
    // Nothing is drawn when no editor is open or when its cell is scrolled out of the cell area.
    if (!view.editor) {
        return;
    }
    const CellEditor& editor = *view.editor;
    const Rect cell = cell_rect(view, editor.col, editor.row);
    if (cell.intersect(p.cells).is_empty()) {
        return;
    }
    const auto& colors = p.theme.colors;
    const double body = p.theme.text.body;
    // The box wants the column's width or the text's width plus 20 scaled units, whichever is
    // larger.
    const double wanted = std::max(column_width(view, editor.col), p.text.measure(editor.text, body) + 20 * p.s);
    // Grows right over empty neighbours while narrower than the text; growth
    // past the cell area would be cut off anyway.
    double right = cell.x1;
    // Example: columns 80 wide and a wanted width of 200 take in two empty neighbours (160, then
    // 240) and stop. The walk also ends at a neighbour holding a value or raw text, at the
    // extent's last column, or once the box already reaches past the cell area.
    for (std::uint64_t next = std::uint64_t{editor.col} + 1;
         right - cell.x0 < wanted && next < view.extent_cols && right < p.cells.x1; ++next) {
        const auto col = static_cast<std::uint32_t>(next);
        const CellValue* value = view.values->find({col, editor.row});
        const std::string* raw = view.raw_inputs->find({col, editor.row});
        if ((value != nullptr && !value->is_empty()) || (raw != nullptr && !raw->empty())) {
            break;
        }
        right += column_width(view, col);
    }
    // Cut horizontally to the cell area so the box stays inside it even when the edited cell is
    // partly scrolled off.
    const Rect box{std::max(cell.x0, p.cells.x0), cell.y0, std::min(right, p.cells.x1), cell.y1};

    // Two clips, the cell area and then the box, are popped together at the end; the outline is
    // drawn before the inner clip, so its outer half stays visible.
    p.scene.push_clip(p.t, p.cells);
    p.fill(box, colors.canvas);
    p.stroke(box, colors.accent, 2);
    p.scene.push_clip(p.t, box);
    const double x = box.x0 + 6 * p.s;
    if (const auto selected = editor_selection(view)) {
        // The selection's ends are taken as character indices, mapped to bytes through
        // char_offsets and clamped to the text's end before the highlight's left and right x are
        // measured.
        const std::vector<std::size_t> offsets = char_offsets(editor.text);
        const std::size_t last = offsets.size() - 1;
        const std::size_t from = offsets[std::min<std::uint64_t>(selected->start, last)];
        const std::size_t to = offsets[std::min<std::uint64_t>(selected->end, last)];
        const std::string_view text = editor.text;
        const double x0 = x + p.text.measure(text.substr(0, from), body);
        const double x1 = x0 + p.text.measure(text.substr(from, to - from), body);
        p.fill({x0, box.y0 + 3, x1, box.y1 - 3}, colors.accent.with_alpha_factor(0.3F));
    }
    // With no caret reported, the caret is placed before the first character.
    const double caret_x = draw_formula_text(p.scene, p.t, p.text, editor.text, colors.text, true,
                                             editor_caret(view).value_or(0), body, x,
                                             box.y0 + (box.height() - body) / 2);
    // The caret line is inset 4 units from the box's top and bottom.
    p.scene.stroke(Stroke::of_width(1.5), p.t, colors.accent, Line{{caret_x, box.y0 + 4}, {caret_x, box.y1 - 4}});
    p.scene.pop_layer();
    p.scene.pop_layer();
}

} // namespace

void paint_grid(GridView& view, Scene& scene, const Transform& transform, const TextRenderer& text, const Theme& theme)
{
    // Widths are fitted before any rectangle is computed, so this frame's layout already uses
    // them.
    if (view.layout_dirty) {
        fit_column_widths(view, text, theme.text.body);
    }
    const Painter p{view, scene, transform, text, theme, view.scale, view.grid_rect, grid_content_rect(view)};
    const auto& colors = theme.colors;
    p.fill(p.g, colors.canvas);
    // Without room only the background is drawn.
    if (!grid_has_room(view)) {
        return;
    }
    // Saved ranges and the current range each get a 15% accent tint, so overlapping ranges are
    // tinted twice and look darker.
    for (const SelectionRange& range : selection_ranges(view)) {
        const Rect r = p.range_rect(normalized_range(range));
        if (!r.is_empty()) {
            p.fill(r, colors.accent.with_alpha_factor(0.15F));
        }
    }
    const std::vector<std::uint32_t> columns = visible_columns(view);
    const std::vector<std::uint32_t> rows = visible_rows(view);

    scene.push_clip(transform, p.cells);
    paint_cells(p, columns, rows);
    paint_grid_lines(p, columns, rows);
    // The active cell is outlined after the grid lines so its 2-wide stroke covers them.
    const Rect active = cell_rect(view, view.current_range.active_col, view.current_range.active_row).intersect(p.cells);
    if (!active.is_empty()) {
        p.stroke(active, colors.accent, 2);
    }
    paint_fill_handle(p);
    paint_reference_boxes(p);
    scene.pop_layer();

    // Headers are drawn after the cell-area clip is popped, since they lie outside it.
    paint_headers(p, columns, rows);
    paint_scrollbars(p);
    paint_editor(p);
}

} // namespace zellix
