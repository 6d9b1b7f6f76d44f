// The sheet tabs' commands: adding a sheet, the tab menu (its layout and its
// eight commands, the in-place rename among them) and the name box.
// Every command that changes the workbook dispatches one action and
// refreshes the caches; a refused one shows the refusal and changes nothing
// else. The commands that add, remove or move sheets commit an open cell
// editor first, and do not run when that commit is refused.

#include "app/sheet_tabs.hpp"

#include "app/cell_commands.hpp"
#include "app/document_changes.hpp"
#include "app/menus/tab_menu.hpp"
#include "app/window_drawing.hpp"
#include "actions/action_builders.hpp"
#include "base/a1.hpp"
#include "base/unicode_text.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zellix {

namespace {

// Tab menu geometry, unscaled: the panel, its six command rows and its line
// of colour swatches.
constexpr double menu_width = 188;
constexpr double menu_height = 262;
constexpr double menu_gap_above_tab = 6;
constexpr double menu_padding = 6;
constexpr double menu_row_height = 32;
constexpr double menu_row_pitch = 34;
constexpr double swatch_gap_below_rows = 20;
constexpr double swatch_size = 20;
constexpr double swatch_pitch = 26;
constexpr std::uint32_t tab_colour_count = 6;
// The rename box reaches this far right of the tab's left edge.
constexpr double rename_width = 150;


// An index past the view's names gives an empty name, so a rename opened on such a tab starts on
// empty text.
std::string sheet_name(const WorkbookView& view, std::uint64_t index)
{
    return index < view.sheet_names.size() ? view.sheet_names[index] : std::string();
}

// The sheet's identity for an action. It is empty when the document has none at `index`, and the
// action then carries that empty identity.
std::string document_sheet_id(const automerge::Document& document, std::uint64_t index)
{
    return doc_sheet_resource_id(document, index).value_or(std::string());
}

// The tab of sheet `index`; the "+" button when there is none.
varo_ui::Rect tab_or_new_sheet_button(const Chrome& chrome, std::uint64_t index)
{
    // Tabs are matched by their sheet index, not by their position in tab_rects, because a sheet's
    // tab may not be laid out at all.
    const auto tab = std::find_if(chrome.tab_rects.begin(), chrome.tab_rects.end(),
                                  [&](const SheetTabRect& t) { return t.index == index; });
    return tab != chrome.tab_rects.end() ? tab->rect : chrome.new_sheet_button_rect;
}

// A fresh sheet at `active`, seen from A1.
void show_new_active_sheet(GridView& grid, WorkbookView& view, DocumentChanges& changes, std::uint64_t active)
{
    // Callers run this only after their action was taken, so a refused action leaves the active
    // sheet and the grid's selection as they were.
    view.active_sheet = active;
    select_cell(grid, 0, 0);
    changes.refresh();
}

void set_tab_colour(DocumentChanges& changes, std::uint64_t index, std::optional<std::uint32_t> colour)
{
    // apply_and_refresh does both steps in one call. The message is said only on success, so a
    // refused colour shows just the refusal.
    if (changes.apply_and_refresh(
            ZellixAction::SetSheetColor{index, document_sheet_id(changes.document(), index), colour})) {
        changes.say(colour ? "Set tab colour" : "Cleared tab colour");
    }
}

void begin_rename(Chrome& chrome, const WorkbookView& view, std::uint64_t index)
{
    chrome.close_panel<TabMenuPanel>();
    // The box keeps the tab's left, top and bottom edges. Its right edge reaches 150 past the
    // tab's left edge, stops 8 short of the window's right edge, and is never left of the tab's
    // own right edge. A tab at 100–180 in a 1280 window gives 100–250; a tab at 1200–1270 gives
    // 1200–1272.
    const varo_ui::Rect tab = tab_or_new_sheet_button(chrome, index);
    varo_ui::Rect rect = tab;
    rect.x1 = std::max(tab.x1, std::min(tab.x0 + rename_width, chrome.window_rect.x1 - 8));
    varo_ui::widget::EditableLabel label =
        varo_ui::widget::EditableLabel(sheet_name(view, index)).with_id(std::string(tab_rename_id));
    // The label starts already editing before it is placed.
    label.begin_edit();
    label.move_panel_rect_and_origin(rect);
    // The sheet index is stored with the label, so the rename applies to the sheet it was opened
    // on.
    chrome.tab_rename = TabRename{std::move(label), index, rect};
}

// A tab the document no longer holds (a peer removed its sheet) has no
// identity: the document refuses it, and the refusal is shown.
void duplicate_sheet(GridView& grid, WorkbookView& view, DocumentChanges& changes, std::uint64_t index)
{
    if (!changes.apply(make_duplicate_sheet_action(index, document_sheet_id(changes.document(), index)))) {
        return;
    }
    // The copy lands right after the original, at index + 1, and becomes active.
    show_new_active_sheet(grid, view, changes, index + 1);
    changes.say("Duplicated sheet");
}

void insert_sheet_after(GridView& grid, WorkbookView& view, DocumentChanges& changes, std::uint64_t index)
{
    const std::uint64_t count = doc_sheet_count_existing(changes.document());
    // An index past the last sheet appends. With 3 sheets, index 1 gives at = 2 and index 5 gives
    // at = 3. The name is "Sheet" followed by count + 1, here "Sheet4".
    const std::uint64_t at = index < count ? index + 1 : count;
    auto [before, after] = sheet_neighbours(view, at, std::nullopt);
    if (!changes.apply(make_insert_sheet_action(at, std::move(before), std::move(after),
                                                "Sheet" + std::to_string(count + 1)))) {
        return;
    }
    show_new_active_sheet(grid, view, changes, at);
    changes.say("Inserted sheet");
}

// Moves sheet `index` one place left (`to` = index - 1) or right.
void move_sheet(WorkbookView& view, DocumentChanges& changes, std::uint64_t index, std::uint64_t to)
{
    // The moving sheet is left out of the neighbour list, so `to` counts among the others. With
    // ids a, b, c, moving a (0) right to 1 leaves b, c, and a lands before c and after b.
    auto [before, after] = sheet_neighbours(view, to, index);
    if (!changes.apply(ZellixAction::MoveSheet{index, document_sheet_id(changes.document(), index), to,
                                               std::move(before), std::move(after)})) {
        return;
    }
    // The moved sheet becomes active (the editor was committed before).
    view.active_sheet = to;
    changes.refresh();
    changes.say(to < index ? "Moved sheet left" : "Moved sheet right");
}

void delete_sheet(GridView& grid, WorkbookView& view, DocumentChanges& changes, std::uint64_t index)
{
    const automerge::Document& document = changes.document();
    // With fewer than two sheets the delete stops here, with a message and no action.
    if (doc_sheet_count_existing(document) < 2) {
        changes.say("A workbook keeps at least one sheet");
        return;
    }
    if (!changes.apply(ZellixAction::DeleteSheet{index, document_sheet_id(document, index)})) {
        return;
    }
    // Counted again through the same document reference after the action, so the count reflects
    // the removal.
    const std::uint64_t remaining = doc_sheet_count_existing(document);
    std::uint64_t active = view.active_sheet;
    // Removing a sheet before the active one shifts the active index left. The result is then
    // clamped to the sheets that remain: with four sheets, active 3, deleting 3 leaves 3 sheets
    // and makes 2 active.
    if (index < active) {
        active -= 1;
    }
    show_new_active_sheet(grid, view, changes, remaining == 0 ? 0 : std::min(active, remaining - 1));
    changes.say("Deleted sheet");
}

// Adding, removing and moving sheets commit an open cell editor first.
bool changes_sheet_list(TabCommand command)
{
    switch (command) {
    case TabCommand::duplicate:
    case TabCommand::insert_after:
    case TabCommand::move_left:
    case TabCommand::move_right:
    case TabCommand::remove:
        return true;
    // Colour commands and rename leave an open cell editor as it is.
    case TabCommand::clear_colour:
    case TabCommand::set_colour:
    case TabCommand::rename:
        break;
    }
    return false;
}

void run_tab_command(Chrome& chrome, GridView& grid, WorkbookView& view, DocumentChanges& changes,
                     std::uint64_t index, TabCommand command, std::uint32_t value)
{
    // Counted before the command runs; move_right uses it as its bound.
    const std::uint64_t count = doc_sheet_count_existing(changes.document());
    switch (command) {
    case TabCommand::clear_colour:
        set_tab_colour(changes, index, std::nullopt);
        break;
    case TabCommand::set_colour:
        set_tab_colour(changes, index, value);
        break;
    case TabCommand::rename:
        begin_rename(chrome, view, index);
        break;
    case TabCommand::duplicate:
        duplicate_sheet(grid, view, changes, index);
        break;
    case TabCommand::insert_after:
        insert_sheet_after(grid, view, changes, index);
        break;
    case TabCommand::move_left:
        // The leftmost sheet has nowhere to go, so the command does nothing.
        if (index > 0) {
            move_sheet(view, changes, index, index - 1);
        }
        break;
    case TabCommand::move_right:
        // Testing index < count first keeps index + 1 from wrapping at the largest index. For the
        // last sheet the command does nothing.
        if (index < count && index + 1 < count) {
            move_sheet(view, changes, index, index + 1);
        }
        break;
    case TabCommand::remove:
        delete_sheet(grid, view, changes, index);
        break;
    }
}

// The open menu's panel above its tab (the "+" button when the tab is not
// laid out), inside the window.
varo_ui::Rect tab_menu_panel_above_tab(const Chrome& chrome, const TabMenuPanel& menu)
{
    const varo_ui::Rect anchor = tab_or_new_sheet_button(chrome, menu.index);
    // The left edge follows the anchor but is pulled back so the 188-wide panel ends 8 short of
    // the window's right edge, and is kept at least 4 from the window's left. An anchor at x0 1200
    // in a 0–1280 window gives 1084. When both limits cannot hold, the left one wins.
    const double left =
        std::max(std::min(anchor.x0, chrome.window_rect.x1 - 8 - menu_width), chrome.window_rect.x0 + 4);
    // The panel's bottom sits 6 above the anchor's top, and the panel rises 262 from there.
    const double bottom = anchor.y0 - menu_gap_above_tab;
    return varo_ui::Rect{left, bottom - menu_height, left + menu_width, bottom};
}

} // namespace

void add_sheet(GridView& grid, WorkbookView& view, DocumentChanges& changes)
{
    if (!commit_open_editor(grid, view, changes)) {
        return;
    }
    const std::uint64_t count = doc_sheet_count_existing(changes.document());
    // Keeps count + 1 from wrapping when count is the largest value.
    const std::uint64_t number = count == std::numeric_limits<std::uint64_t>::max() ? count : count + 1;
    if (!changes.apply(make_add_sheet_action("Sheet" + std::to_string(number)))) {
        return;
    }
    // The new sheet is appended, so its index is the count before the add: with 3 sheets, "Sheet4"
    // goes in at index 3.
    show_new_active_sheet(grid, view, changes, count);
    changes.say("Added sheet");
}

void open_tab_menu(Chrome& chrome, std::uint64_t index)
{
    // Any rename in progress is dropped, not committed, before the menu opens.
    chrome.tab_rename.reset();
    chrome.open_panel = TabMenuPanel{index};
    // Laid out at once, so the rows and swatches can be hit before the next draw.
    layout_tab_menu(chrome);
}


std::optional<varo_ui::Rect> tab_menu_panel(const Chrome& chrome)
{
    if (const TabMenuPanel* menu = chrome.tab_menu()) {
        return tab_menu_panel_above_tab(chrome, *menu);
    }
    return std::nullopt;
}

void layout_tab_menu(Chrome& chrome)
{
    // Both hit lists are rebuilt from scratch each time. With no menu open they are left empty.
    chrome.tab_menu_items.clear();
    chrome.tab_menu_swatches.clear();
    const TabMenuPanel* menu = chrome.tab_menu();
    if (menu == nullptr) {
        return;
    }
    const varo_ui::Rect panel = tab_menu_panel_above_tab(chrome, *menu);
    const double left = panel.x0 + menu_padding;
    const double right = panel.x1 - menu_padding;
    double y = panel.y0 + menu_padding;
    for (const TabMenuRow& row : tab_menu_rows) {
        // Rows stack down from the panel's top padding, each 32 high and 34 apart.
        chrome.tab_menu_items.push_back(TabMenuHit{{left, y, right, y + menu_row_height}, row.command, 0});
        y += menu_row_pitch;
    }
    // 20 below the last row's bottom edge.
    y += menu_row_height - menu_row_pitch + swatch_gap_below_rows;
    // Seven swatches, k from 0 to 6. The first clears the colour and the rest set colours 0 to 5.
    // At 26 apart and 20 wide they span 176, which is the panel's 188 less both paddings.
    for (std::uint32_t k = 0; k <= tab_colour_count; ++k) {
        const double x = left + swatch_pitch * k;
        const varo_ui::Rect rect{x, y, x + swatch_size, y + swatch_size};
        chrome.tab_menu_swatches.push_back(k == 0 ? TabMenuHit{rect, TabCommand::clear_colour, 0}
                                               : TabMenuHit{rect, TabCommand::set_colour, k - 1});
    }
}

void sheet_tab_command(Chrome& chrome, GridView& grid, WorkbookView& view, DocumentChanges& changes,
                       std::uint64_t index, TabCommand command, std::uint32_t value)
{
    // Commands that leave the sheet list alone run at once. The others run only when
    // commit_open_editor succeeds, and the short circuit skips the commit for the first kind.
    if (!changes_sheet_list(command) || commit_open_editor(grid, view, changes)) {
        run_tab_command(chrome, grid, view, changes, index, command, value);
    }
}

std::pair<std::optional<std::string>, std::optional<std::string>>
sheet_neighbours(const WorkbookView& view, std::uint64_t position, std::optional<std::uint64_t> leave_out)
{
    // Pointers into the view's snapshots, used only within this call.
    std::vector<const std::string*> ids;
    ids.reserve(view.sheet_snapshots.size());
    for (std::size_t i = 0; i < view.sheet_snapshots.size(); ++i) {
        if (!leave_out || *leave_out != i) {
            ids.push_back(&view.sheet_snapshots[i].sheet_id);
        }
    }
    std::pair<std::optional<std::string>, std::optional<std::string>> found;
    // With ids a, b, c: position 0 gives (a, none), position 2 gives (c, b), and position 3 gives
    // (none, c).
    if (position < ids.size()) {
        found.first = *ids[position];
    }
    if (position > 0 && position - 1 < ids.size()) {
        found.second = *ids[position - 1];
    }
    return found;
}

void open_name_box(Chrome& chrome, const GridView& grid)
{
    // Open panels close first. The input then starts on the active cell's A1 address, fully
    // selected so typing replaces it.
    chrome.close_panels();
    const CellAddress cell = active_cell(grid);
    varo_ui::widget::TextInput input = varo_ui::widget::TextInput::local()
                                           .with_initial_value(format_a1(cell.col, cell.row))
                                           .with_char_filter(sheet_name_char_filter)
                                           .with_id(std::string(name_box_id));
    input.select_all();
    input.move_panel_rect(name_box_input_rect(chrome));
    chrome.name_box = std::move(input);
}

// draw_name_box uses this same inset while editing, so the input and the idle label share one
// area.
varo_ui::Rect name_box_input_rect(const Chrome& chrome) { return chrome.name_box_rect.inset(8, 2, 4, 2); }

std::uint64_t nearest_stop_index(const Chrome& chrome, double x)
{
    const std::vector<double>& stops = chrome.formula_caret_stops;
    // Empty stops give 0. The strict < keeps the earlier stop on a tie: stops 10, 20, 30 with x =
    // 25 give 1.
    std::uint64_t best = 0;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (std::abs(stops[i] - x) < std::abs(stops[best] - x)) {
            best = i;
        }
    }
    return best;
}

} // namespace zellix
