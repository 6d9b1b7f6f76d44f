// The window as assistive technology sees it. The tree is rebuilt from the
// application's caches at every request; of the grid only a window is
// announced, so a sheet of a million rows costs what the screen shows.

#include "app/access_tree.hpp"

#include "app/control_ids.hpp"
#include "app/menus/command_buttons.hpp"
#include "app/menus/toolbar_menu.hpp"
#include "app/zellix_app.hpp"
#include "base/a1.hpp"
#include "cell_text/value_display.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

namespace zellix {

namespace {

using varo_ui::a11y::AccessNode;
using varo_ui::a11y::Role;

// Announced around the active cell while the grid has no room on screen.
constexpr std::uint32_t unplaced_window_columns = 8;
// Together with the column count, this caps the fallback window at 8 by 24, that is 192 cells,
// however large the sheet.
constexpr std::uint32_t unplaced_window_rows = 24;

// Views into the menu or command tables; toolbar_access_item copies each one into a std::string
// before building its node.
struct ToolbarItemText {
    std::string_view label;
    std::string_view description;
    std::string_view id;
};

// A menu wins over a command when a button has both. Nothing is returned for a menu absent from
// toolbar_menus, for a command that toolbar_command_button does not know, or for a button with
// neither, and such buttons are left out of the tree.
std::optional<ToolbarItemText> toolbar_item_text(const ToolbarButton& button)
{
    if (button.menu) {
        // Checked before toolbar_menu_table, so only listed menus are looked up.
        if (std::ranges::find(toolbar_menus, *button.menu) == toolbar_menus.end()) {
            return std::nullopt;
        }
        const ToolbarMenuTable& menu = toolbar_menu_table(*button.menu);
        return ToolbarItemText{menu.access_label, menu.access_description, menu.control_id};
    }
    if (!button.command) {
        return std::nullopt;
    }
    if (const ToolbarCommandButton* command = toolbar_command_button(*button.command)) {
        return ToolbarItemText{command->access_label, command->access_description, command->control_id};
    }
    return std::nullopt;
}

// The toolbar button that toggles the formula view, when the toolbar has one.
varo_ui::Rect formula_view_button_rect(const Chrome& chrome)
{
    // The first matching button wins; when there is none, the default Rect is returned and the
    // node gets those bounds.
    for (const ToolbarButton& button : chrome.toolbar_buttons) {
        if (button.command && std::holds_alternative<menu_command::ToggleFormulas>(*button.command)) {
            return button.rect;
        }
    }
    return {};
}

// The name box and the formula bar: focused while their input is open.
AccessNode text_box(std::string label, std::string description, std::string value, std::string id,
                    varo_ui::Rect bounds, bool focused)
{
    // Both boxes are focusable even when closed; only the focus flag follows the open state.
    return AccessNode(Role::text_input)
        .with_label(std::move(label))
        .with_description(std::move(description))
        .with_value(std::move(value))
        .with_automation_id(std::move(id))
        .with_bounds(bounds)
        .focused(focused)
        .focusable();
}

// Children keep a fixed order: the known toolbar buttons in chrome order, then the formula-view
// toggle, the name box, the formula bar and Add sheet.
AccessNode actions_group(const Chrome& chrome, const GridView& grid)
{
    std::vector<AccessNode> children;
    for (const ToolbarButton& button : chrome.toolbar_buttons) {
        if (std::optional<AccessNode> item = toolbar_access_item(button)) {
            children.push_back(std::move(*item));
        }
    }
    // Always added, even without a toolbar button for it. The label names what pressing it would
    // switch to, so with formula_view on it offers the calculated results.
    children.push_back(AccessNode(Role::button)
                           .with_label(grid.formula_view ? "Show calculated results" : "Show formulas")
                           .with_description("Toggle calculated values and raw formulas; shortcut Control+Shift+F")
                           .with_automation_id(std::string(control_ids::formula_view))
                           .with_bounds(formula_view_button_rect(chrome))
                           .focusable());
    // The name box is focused while chrome.name_box holds a value, and the formula bar while the
    // grid editor is open.
    children.push_back(text_box("Name box", "Go to a cell or range; shortcut Control+G", selection_label(grid),
                                std::string(control_ids::name_box), chrome.name_box_rect, chrome.name_box.has_value()));
    children.push_back(text_box("Formula bar", "Edit the active cell's value or formula", formula_bar_text(grid),
                                std::string(control_ids::formula_bar), chrome.formula_bar_rect, grid.editor.has_value()));
    children.push_back(AccessNode(Role::button)
                           .with_label("Add sheet")
                           .with_automation_id(std::string(control_ids::new_sheet))
                           .with_bounds(chrome.new_sheet_button_rect)
                           .focusable());
    return AccessNode(Role::toolbar).with_label("Spreadsheet actions").with_children(std::move(children));
}

AccessNode sheets_group(const WorkbookView& view, const Chrome& chrome)
{
    std::vector<AccessNode> tabs;
    // Tabs follow sheet_names, and positions are reported one-based, so the sheet at i = 2 is
    // announced as 3 of count.
    const std::uint64_t count = view.sheet_names.size();
    tabs.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        varo_ui::Rect bounds;
        // A linear search for the tab drawn for this index; a sheet with no entry in tab_rects
        // keeps empty bounds.
        for (const SheetTabRect& tab : chrome.tab_rects) {
            if (tab.index == i) {
                bounds = tab.rect;
                break;
            }
        }
        tabs.push_back(AccessNode(Role::tab)
                           .with_label(view.sheet_names[i])
                           .with_automation_id(std::string(control_ids::tab_prefix) + sheet_id_at(view, i))
                           .with_bounds(bounds)
                           .with_position(i + 1, count)
                           .selected(i == view.active_sheet)
                           .focusable());
    }
    return AccessNode(Role::tab_list).with_label("Sheets").with_children(std::move(tabs));
}

// In formula view, a cell with input shows that input. Otherwise, and for cells without input, the
// computed value is formatted with the stored format, or with General when none is stored or the
// stored one is none. A missing or empty value gives an empty string.
std::string shown_text(const GridView& view, CellAddress cell, const std::string& raw)
{
    if (view.formula_view && !raw.empty()) {
        return raw;
    }
    const CellValue* value = view.values->find(cell);
    if (value == nullptr || value->is_empty()) {
        return {};
    }
    const NumberFormat* stored = view.formats->find(cell);
    return format_cell_value(*value, stored != nullptr && !stored->is_none() ? *stored : NumberFormat::general(), raw);
}

// Builds one GridAccessRow per announced row, in the given order, with cells in the given column
// order; both lists are used as given.
std::vector<GridAccessRow> announced_grid(const GridView& view, const std::vector<std::uint32_t>& columns,
                                          const std::vector<std::uint32_t>& rows)
{
    std::vector<GridAccessRow> announced;
    announced.reserve(rows.size());
    for (const std::uint32_t row : rows) {
        GridAccessRow line;
        line.row = row;
        const varo_ui::Rect first = cell_rect(view, 0, row);
        // The row's band spans the whole grid width and takes its height from the cell rectangle
        // in column 0.
        line.rect = varo_ui::Rect{view.grid_rect.x0, first.y0, view.grid_rect.x1, first.y1};
        line.cells.reserve(columns.size());
        for (const std::uint32_t col : columns) {
            const CellAddress at{col, row};
            const std::string* raw = view.raw_inputs->find(at);
            GridAccessCell cell;
            // A cell with no input gets an empty raw text, which keeps shown_text out of its
            // formula-view branch.
            cell.raw = raw != nullptr ? *raw : std::string();
            cell.shown = shown_text(view, at, cell.raw);
            cell.rect = cell_rect(view, col, row);
            cell.col = col;
            cell.row = row;
            cell.selected = cell_selected(view, col, row);
            line.cells.push_back(std::move(cell));
        }
        announced.push_back(std::move(line));
    }
    return announced;
}

// Headers are numbered one-based across the whole sheet, e.g. column index 27 is position 28 of
// extent_cols, though only the announced columns are present.
AccessNode column_headers_node(const GridView& view, const std::vector<std::uint32_t>& columns)
{
    std::vector<AccessNode> headers;
    headers.reserve(columns.size());
    for (const std::uint32_t col : columns) {
        const std::string letters = column_letters(col);
        headers.push_back(AccessNode(Role::cell)
                              .with_label("Column " + letters)
                              .with_value(letters)
                              .with_position(std::uint64_t{col} + 1, view.extent_cols));
    }
    return AccessNode(Role::row).with_label("Column headers").with_children(std::move(headers));
}

// Each cell is labelled with its A1 address and gets a one-based description, e.g. row index 4
// reads "row 5". Indices are widened to 64 bits before adding one, so the last 32-bit index cannot
// wrap to zero. Only the cell at the active address is focused, and the row counts as selected
// when any of its cells is.
AccessNode grid_row_node(const GridView& view, const GridAccessRow& line, CellAddress active)
{
    std::vector<AccessNode> cells;
    cells.reserve(line.cells.size());
    bool any_selected = false;
    for (const GridAccessCell& cell : line.cells) {
        any_selected = any_selected || cell.selected;
        cells.push_back(AccessNode(Role::cell)
                            .with_label(format_a1(cell.col, cell.row))
                            .with_description("Column " + column_letters(cell.col) + ", row "
                                              + std::to_string(std::uint64_t{cell.row} + 1))
                            .with_optional_value(announced_cell_value(cell))
                            .with_bounds(cell.rect)
                            .with_position(std::uint64_t{cell.col} + 1, view.extent_cols)
                            .focused(cell.col == active.col && cell.row == active.row)
                            .selected(cell.selected));
    }
    return AccessNode(Role::row)
        .with_label("Row " + std::to_string(std::uint64_t{line.row} + 1))
        .with_bounds(line.rect)
        .with_position(std::uint64_t{line.row} + 1, view.extent_rows)
        .selected(any_selected)
        .with_children(std::move(cells));
}

// The grid, named for the active sheet: its column headers and announced
// rows; busy while the workbook is still opening or loading.
AccessNode grid_node(const GridView& view, const std::string& sheet_name, bool busy)
{
    // Computed once and passed to both the headers and the rows, so the header columns always
    // match the cell columns.
    const std::vector<std::uint32_t> columns = announced_columns(view);
    const std::vector<std::uint32_t> rows = announced_rows(view);
    const CellAddress active = active_cell(view);
    std::vector<AccessNode> children;
    // One slot for the header row plus one for each announced row.
    children.reserve(rows.size() + 1);
    children.push_back(column_headers_node(view, columns));
    for (const GridAccessRow& line : announced_grid(view, columns, rows)) {
        children.push_back(grid_row_node(view, line, active));
    }
    return AccessNode(Role::grid)
        .with_label(sheet_name)
        .with_description("Worksheet; selected range " + selection_label(view) + "; "
                          + std::to_string(view.extent_cols) + " columns by " + std::to_string(view.extent_rows)
                          + " rows; only the visible grid window is announced")
        .with_value("Active cell " + format_a1(active.col, active.row))
        .with_bounds(view.grid_rect)
        .focusable()
        .busy(busy)
        .with_children(std::move(children));
}

// The automation id is the prefix, a colon and the verb; e.g. prefix P with verb "open" gives
// "P:open".
AccessNode card_button(std::string label, const std::string& id_prefix, std::string_view verb)
{
    return AccessNode(Role::button)
        .with_label(std::move(label))
        .with_automation_id(id_prefix + ":" + std::string(verb))
        .focusable();
}

AccessNode chart_node(const Chart& chart)
{
    // Annotation ids share one prefix and are split by kind, so a chart and a comment with the
    // same id still get different automation ids.
    const std::string id = std::string(control_ids::annotation_prefix) + "chart:" + chart.id;
    const std::string corners = format_a1(chart.c0, chart.r0) + ":" + format_a1(chart.c1, chart.r1);
    std::vector<AccessNode> buttons;
    buttons.push_back(card_button("Open chart range", id, "open"));
    // Carries the current title, kind name and corner range, joined by " | ", so the edit button
    // announces the values it would change.
    buttons.push_back(card_button("Edit chart", id, "edit")
                          .with_description("Current value: " + chart.title + " | "
                                            + std::string(chart_kind_name(chart.kind)) + " | " + corners));
    buttons.push_back(card_button("Delete chart", id, "delete"));
    return AccessNode(Role::article)
        .with_label(chart.title + " chart")
        .with_description(corners + "; open, edit, or delete from the chart card")
        .with_automation_id(id)
        .with_children(std::move(buttons));
}

AccessNode comment_node(const CommentThread& thread)
{
    const std::string id = std::string(control_ids::annotation_prefix) + "comment:" + thread.id;
    std::vector<AccessNode> buttons;
    buttons.push_back(card_button("Reply to comment", id, "reply"));
    buttons.push_back(card_button("Edit comment", id, "edit").with_value(thread.body));
    buttons.push_back(card_button("Open comment anchor", id, "open"));
    buttons.push_back(card_button("Delete comment", id, "delete"));
    // The label follows the resolved state while the verb stays "toggle", so the automation id is
    // the same before and after resolving or reopening.
    buttons.push_back(card_button(thread.resolved ? "Reopen comment" : "Resolve comment", id, "toggle"));
    return AccessNode(Role::article)
        .with_label("Comment by " + thread.author)
        .with_description(thread.body + "; " + std::to_string(thread.replies.size()) + " replies; "
                          + (thread.resolved ? "resolved" : "open"))
        .with_automation_id(id)
        .with_children(std::move(buttons));
}

AccessNode annotations_group(const WorkbookView& view)
{
    // Charts come first, then comments, each in the view's order.
    std::vector<AccessNode> cards;
    cards.reserve(view.charts.size() + view.comments.size());
    for (const Chart& chart : view.charts) {
        cards.push_back(chart_node(chart));
    }
    for (const CommentThread& thread : view.comments) {
        cards.push_back(comment_node(thread));
    }
    return AccessNode(Role::group).with_label("Comments and charts").with_children(std::move(cards));
}

} // namespace

// Returns up to window consecutive indices around centre, kept inside 0..count-1. With count 100
// and window 24, centre 50 starts at 50 - 12 = 38 and gives 38..61. Centre 5 clamps to 0..23.
// Centre 99 would start at 87 but is pulled back to 100 - 24 = 76, giving 76..99. With count 10
// the window shrinks to 0..9, and count 0 gives an empty list.
std::vector<std::uint32_t> visible_window(std::uint32_t centre, std::uint32_t count, std::uint32_t window)
{
    if (count == 0) {
        return {};
    }
    const std::uint32_t size = std::min(window, count);
    // A centre past the end is treated as the last index.
    const std::uint32_t centred = std::min(centre, count - 1);
    // Compared first so the subtraction cannot go below zero.
    std::uint32_t start = centred > size / 2 ? centred - size / 2 : 0;
    start = std::min(start, count - size);
    std::vector<std::uint32_t> indices(size);
    for (std::uint32_t i = 0; i < size; ++i) {
        indices[i] = start + i;
    }
    return indices;
}

// Gives the accessibility button for a toolbar button with known text, using the button's own rect
// as its bounds; otherwise gives nothing.
std::optional<AccessNode> toolbar_access_item(const ToolbarButton& button)
{
    const std::optional<ToolbarItemText> text = toolbar_item_text(button);
    if (!text) {
        return std::nullopt;
    }
    return AccessNode(Role::button)
        .with_label(std::string(text->label))
        .with_description(std::string(text->description))
        .with_automation_id(std::string(text->id))
        .with_bounds(button.rect)
        .focusable();
}

std::vector<std::uint32_t> announced_columns(const GridView& view)
{
    // With room on screen, the announced columns are the visible ones; without it, a fixed window
    // around the active column is used instead.
    if (grid_has_room(view)) {
        return visible_columns(view);
    }
    return visible_window(active_cell(view).col, view.extent_cols, unplaced_window_columns);
}

std::vector<std::uint32_t> announced_rows(const GridView& view)
{
    // The same rule as announced_columns, with a 24-row fallback window.
    if (grid_has_room(view)) {
        return visible_rows(view);
    }
    return visible_window(active_cell(view).row, view.extent_rows, unplaced_window_rows);
}

// No value is announced for a cell that shows nothing. When the input differs from what is shown,
// both are given; e.g. shown "84" with input "=A1*2" reads "84 (input: =A1*2)". When they match,
// or there is no input, only the shown text is given.
std::optional<std::string> announced_cell_value(const GridAccessCell& cell)
{
    if (cell.shown.empty()) {
        return std::nullopt;
    }
    if (!cell.raw.empty() && cell.raw != cell.shown) {
        return cell.shown + " (input: " + cell.raw + ")";
    }
    return cell.shown;
}

varo_ui::a11y::AccessNode ZellixApp::build_access_tree() const
{
    std::vector<AccessNode> children;
    // Opening means a load has started but the workbook is not open yet; screenshot mode never
    // counts as opening.
    const bool opening = !persistence.screenshot_mode && persistence.load_started && !persistence.workbook_open;
    // Falls back to "Worksheet" when active_sheet is past the end of sheet_names, e.g. when there
    // are no sheet names at all.
    const std::string sheet_name =
        view.active_sheet < view.sheet_names.size() ? view.sheet_names[view.active_sheet] : std::string("Worksheet");
    // The top-level order is actions, sheets, grid, then comments and charts.
    children.push_back(actions_group(chrome, grid));
    children.push_back(sheets_group(view, chrome));
    children.push_back(grid_node(grid, sheet_name, opening || status.loading_shown));
    children.push_back(annotations_group(view));
    return AccessNode(Role::application)
        .with_label("Spreadsheet")
        .with_description("Editable workbook with formula bar and sheet tabs")
        .focusable()
        .with_children(std::move(children));
}

} // namespace zellix
