#pragma once
// The sheet tabs, their menu with the in-place rename, and the name box.

#include "app/zellix_app.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zellix {

// The widget ids of the rename label and the name box.
inline constexpr std::string_view tab_rename_id = "sheet_tab_rename";
inline constexpr std::string_view name_box_id = "sheet_name_box";

// Appends "Sheet{n+1}" and makes it active.
void add_sheet(ZellixApp& app, automerge::Document& document);
// Opens the context menu of the tab of sheet `index`.
void open_tab_menu(Chrome& chrome, std::uint64_t index);
// Lays out the open tab menu's rows and colour swatches.
void layout_tab_menu(Chrome& chrome);
// The open tab menu's panel, above its tab and inside the window; none while
// the menu is closed.
std::optional<varo_ui::Rect> tab_menu_panel(const Chrome& chrome);
// One command of the tab menu (see TabMenuHit) for sheet `index`.
void sheet_tab_command(ZellixApp& app, automerge::Document& document, std::uint64_t index, TabCommand command,
                       std::uint32_t value);
// The identities a sheet placed at `position` lands between (before, after),
// leaving out sheet `leave_out`.
std::pair<std::optional<std::string>, std::optional<std::string>>
sheet_neighbours(const WorkbookView& view, std::uint64_t position, std::optional<std::uint64_t> leave_out);
// Opens the name box on the active cell's name, all of it selected.
void open_name_box(Chrome& chrome, const GridView& grid);
// Where the name box's text input lies inside the name box.
varo_ui::Rect name_box_input_rect(const Chrome& chrome);
// The formula bar caret stop nearest to x; the earlier one on a tie.
std::uint64_t nearest_stop_index(const Chrome& chrome, double x);

} // namespace zellix
