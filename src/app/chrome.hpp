#pragma once
// Chrome: the window around the grid as the user last saw it: the command
// palette, the open menus and panels, the sheet-tab rename, the name box,
// where the layout put each area, and the hit boxes the draw laid out for
// the pointer. It reads no document: the layout and the draw fill it from
// the workbook's caches, and input routing reads it back.
//
// The rectangles and hit boxes are in logical units and are those of the
// last layout and draw: they are replaced whole, never patched, so they
// always describe one frame.

#include "app/hit_boxes.hpp"
#include "varo_ui/geometry.hpp"
#include "varo_ui_widgets/command_palette.hpp"
#include "varo_ui_widgets/editable_label.hpp"
#include "varo_ui_widgets/text_input.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace zellix {

// The in-place rename of a sheet tab.
struct TabRename {
    varo_ui::widget::EditableLabel label;
    std::uint64_t index = 0;
    varo_ui::Rect rect;
};

// The settings panel, open.
struct SettingsPanel {};

// The menu of one sheet tab, open.
struct TabMenuPanel {
    std::uint64_t index = 0;
};

// The one panel open over the window: a toolbar menu, the settings panel or
// a tab's menu, or none. Opening one closes the one that was open.
using OpenPanel = std::variant<std::monostate, ToolbarMenu, SettingsPanel, TabMenuPanel>;

struct Chrome {
    // ------------------------------------------------ overlays and widgets
    varo_ui::widget::command_palette::CommandPalette palette =
        varo_ui::widget::command_palette::CommandPalette::commands();
    std::optional<TabRename> tab_rename;
    std::optional<varo_ui::widget::TextInput> name_box;
    // The command palette is not one of these panels: opening it closes the
    // open panel, yet automation may open a panel under it.
    OpenPanel open_panel;

    // ------------------------------------------------ layout rectangles
    varo_ui::Rect window_rect;
    varo_ui::Rect toolbar_rect;
    varo_ui::Rect formula_bar_rect;
    varo_ui::Rect grid_area_rect;
    varo_ui::Rect tab_strip_rect;
    varo_ui::Rect new_sheet_button_rect;
    varo_ui::Rect menu_panel_rect;
    varo_ui::Rect doc_settings_panel_rect;
    std::array<double, 3> doc_settings_row_y{};
    varo_ui::Rect name_box_rect;
    varo_ui::Rect fx_box_rect;
    varo_ui::Rect formula_text_rect;

    // ------------------------------------------------ hit boxes
    std::vector<ToolbarButton> toolbar_buttons;
    std::vector<MenuHit> menu_items;
    std::vector<SettingHit> doc_settings_items;
    std::vector<SheetTabRect> tab_rects;
    std::vector<TabMenuHit> tab_menu_items;
    std::vector<TabMenuHit> tab_menu_swatches;
    std::vector<CardHit> card_hits;
    // The x position of every caret stop of the formula bar text.
    std::vector<double> formula_caret_stops;

    // The window's scale factor, from the platform's view state.
    double ui_scale = 1.0;

    // The open toolbar menu; none when another panel, or none, is open.
    std::optional<ToolbarMenu> open_menu() const
    {
        if (const ToolbarMenu* menu = std::get_if<ToolbarMenu>(&open_panel)) {
            return *menu;
        }
        return std::nullopt;
    }
    bool settings_open() const { return std::holds_alternative<SettingsPanel>(open_panel); }
    // The open tab menu; null when another panel, or none, is open.
    const TabMenuPanel* tab_menu() const { return std::get_if<TabMenuPanel>(&open_panel); }
    bool any_panel_open() const { return !std::holds_alternative<std::monostate>(open_panel); }

    // Closes the open panel when it is of that kind.
    template <typename Panel>
    void close_panel()
    {
        if (std::holds_alternative<Panel>(open_panel)) {
            open_panel = std::monostate{};
        }
    }
    void close_panels() { open_panel = std::monostate{}; }
};

} // namespace zellix
