#pragma once
// The sheet tabs, their menu with the in-place rename, and the name box.
// The commands that change the workbook take the grid and the workbook
// view they move to the new active sheet, and have the document take their
// action through `DocumentChanges`; a refused one shows the refusal and
// changes nothing else. The caller asks for the redraw.

#include "app/chrome.hpp"
#include "app/document_changes.hpp"
#include "app/hit_boxes.hpp"
#include "app/workbook_view.hpp"
#include "grid/grid_view.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zellix {

// The widget ids of the rename label and the name box.
inline constexpr std::string_view tab_rename_id = "sheet_tab_rename";
inline constexpr std::string_view name_box_id = "sheet_name_box";

// Commits the grid's open cell editor, then appends "Sheet{n+1}", makes it
// the view's active sheet with A1 selected and says "Added sheet". Nothing
// is added when the editor's commit is refused.
void add_sheet(GridView& grid, WorkbookView& view, DocumentChanges& changes);
// Opens the context menu of the tab of sheet `index`.
void open_tab_menu(Chrome& chrome, std::uint64_t index);
// Lays out the open tab menu's rows and colour swatches.
void layout_tab_menu(Chrome& chrome);
// The open tab menu's panel, above its tab and inside the window; none while
// the menu is closed.
std::optional<varo_ui::Rect> tab_menu_panel(const Chrome& chrome);
// One command of the tab menu (see TabMenuHit) for sheet `index`: the tab's
// colour (`value` is the colour's number), the rename label opened in the
// chrome, or a sheet duplicated, inserted after it, moved or removed, which
// then becomes (or leaves) the view's active sheet and says so. The
// commands that add, remove or move sheets commit the grid's open cell
// editor first and do not run when that commit is refused.
void sheet_tab_command(Chrome& chrome, GridView& grid, WorkbookView& view, DocumentChanges& changes,
                       std::uint64_t index, TabCommand command, std::uint32_t value);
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
