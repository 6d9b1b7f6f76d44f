/*
 * Translates the platform's roles and node flags into the accessibility bus's role numbers, role
 * names and two words of state bits. bus_role is a plain lookup with unknown as its fallback;
 * bus_states starts each node as enabled, sensitive, visible and showing, then adds bits from its
 * flags, its role and, for cells, its bounds.
 */
#include "varo_a11y_bus/atspi_role.hpp"

namespace varo_ui::a11y::bus {

BusRole bus_role(Role role)
{
    switch (role) {
    case Role::unknown: return {67, "unknown"};
    // The window, and the application's own top node, are frames: the
    // bus's application object is the bridge's and holds them.
    case Role::window: return {23, "frame"};
    case Role::application: return {23, "frame"};
    case Role::dialog: return {16, "dialog"};
    case Role::pane: return {39, "panel"};
    case Role::toolbar: return {63, "tool bar"};
    case Role::tab_list: return {38, "page tab list"};
    case Role::tab: return {37, "page tab"};
    case Role::tab_panel: return {39, "panel"};
    case Role::group: return {99, "grouping"};
    case Role::article: return {109, "article"};
    case Role::grid: return {55, "table"};
    case Role::row: return {90, "table row"};
    case Role::cell: return {56, "table cell"};
    case Role::column_header: return {57, "table column header"};
    case Role::row_header: return {58, "table row header"};
    case Role::list: return {31, "list"};
    case Role::list_item: return {32, "list item"};
    case Role::button: return {43, "push button"};
    case Role::check_box: return {7, "check box"};
    case Role::radio_button: return {44, "radio button"};
    case Role::switch_button: return {62, "toggle button"};
    case Role::link: return {88, "link"};
    case Role::menu: return {33, "menu"};
    case Role::menu_item: return {35, "menu item"};
    case Role::menu_bar: return {34, "menu bar"};
    case Role::text_input: return {79, "entry"};
    case Role::search_box: return {79, "entry"};
    case Role::combo_box: return {11, "combo box"};
    case Role::slider: return {51, "slider"};
    case Role::progress_bar: return {42, "progress bar"};
    case Role::scroll_bar: return {48, "scroll bar"};
    case Role::image: return {27, "image"};
    case Role::label: return {29, "label"};
    case Role::heading: return {83, "heading"};
    case Role::tooltip: return {64, "tool tip"};
    case Role::status: return {54, "status bar"};
    case Role::document: return {82, "document frame"};
    case Role::separator: return {50, "separator"};
    case Role::alert: return {2, "alert"};
    }
    // A role value the switch does not list falls through to the same answer as Role::unknown.
    return {67, "unknown"};
}

std::array<std::uint32_t, 2> bus_states(const AccessNode& node)
{
    std::array<std::uint32_t, 2> words{};
    // State n sets bit n % 32 of word n / 32; for example state_visible, 30, sets bit 30 of word
    // 0. The states set here are all below 32, so word 1 stays 0.
    const auto set = [&words](std::uint32_t state) { words[state / 32] |= 1u << (state % 32); };
    // These four hold for every node, whatever its flags; nothing here marks a node disabled or
    // hidden.
    for (const std::uint32_t state : {state_enabled, state_sensitive, state_visible, state_showing}) {
        set(state);
    }
    const AccessFlags& flags = node.flags;
    // A cell shown on screen takes the focus through the bus: it becomes
    // the active cell.
    const bool shown_cell = node.role == Role::cell && node.bounds.is_finite() && node.bounds.width() > 0
                            && node.bounds.height() > 0;
    if (flags.focusable || shown_cell) {
        set(state_focusable);
    }
    if (flags.focused) {
        set(state_focused);
    }
    if (flags.busy) {
        set(state_busy);
    }
    // Tabs, cells, rows and list items are always selectable; on any other role the selected flag
    // also sets selectable, so selected never appears without it.
    const bool selectable_role =
        node.role == Role::tab || node.role == Role::cell || node.role == Role::row || node.role == Role::list_item;
    if (selectable_role || flags.selected) {
        set(state_selectable);
    }
    if (flags.selected) {
        set(state_selected);
    }
    // Both input roles share the entry role, and each is marked editable and single-line.
    if (node.role == Role::text_input || node.role == Role::search_box) {
        set(state_editable);
        set(state_single_line);
    }
    return words;
}

} // namespace varo_ui::a11y::bus
