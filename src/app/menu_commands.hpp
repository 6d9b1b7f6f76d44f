#pragma once
// The commands of the window's chrome: toolbar buttons and menu rows, the
// formula view, the chips of the document-settings panel, and the layout of
// the toolbar, the open menus and the panels.

#include "app/document_changes.hpp"
#include "app/hit_boxes.hpp"
#include "app/zellix_app.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zellix {

// ---------------------------------------------------------------- commands

// Carries out one toolbar or menu command; always asks for a redraw. It
// routes: the file menu's rows go to the file chooser, the others to the
// commands that take the parts they read or change.
void run_menu_command(ZellixApp& app, automerge::Document& document, const MenuCommand& command);
// Shows formulas instead of results, or results again, and says which.
void toggle_formula_view(GridView& grid, std::string& status_message);
// A press on a chip of the document-settings panel: dispatches the
// workbook's three settings (the view's, with the chip's one changed), then
// refreshes. The view's settings change only through a dispatch that
// succeeded: a refused one leaves them, and the panel, as they were. The
// panel stays open; the caller asks for the redraw.
void press_setting_chip(WorkbookView& view, DocumentChanges& changes, const SettingHit& hit);

// The command's tag: 8 to 20, or for ApplyFormat the format's kind 0 to 7.
std::uint8_t menu_command_tag(const MenuCommand& command);
// The text of a settings chip: "Default" for the unset value, else the
// currency's code, the date style ("ISO", "US", "EU", "Long") or the time
// style ("24-hour", "12-hour").
std::string setting_chip_label(const SettingHit& chip);
// Whether the chip shows the workbook's setting of its kind.
bool setting_chip_selected(const SettingHit& chip, const DocSettings& settings);

// ---------------------------------------------------------------- layout

// Opens the toolbar menu, or closes it when it is the open one, and lays
// out the menus again.
void toggle_toolbar_menu(Chrome& chrome, ToolbarMenu menu, const EffectiveConventions& conventions);
// Lays out the open toolbar menu (its rows follow the workbook's
// conventions), the document-settings panel and the tab menu.
void layout_menus(Chrome& chrome, const EffectiveConventions& conventions);
// The panel and rows of a toolbar menu of `width` (unscaled) opened under
// `anchor`, kept inside the window; one hit box per row, in order.
void layout_menu_items(Chrome& chrome, const varo_ui::Rect& anchor, const std::vector<MenuRow>& rows,
                       double width);
// A toolbar button from the running x, which then moves past it and the gap.
ToolbarButton make_toolbar_button(std::string label, double& x, double width, double gap, double height, double top,
                                  std::optional<MenuCommand> command, std::optional<ToolbarMenu> menu);

} // namespace zellix
