/*
 * Copies and pastes the active sheet's selection. Copy reads each cell of the selection's bounding
 * block from the grid caches into a CellClipboard, puts its text on the system clipboard and keeps
 * the cells. Paste decides whether the internal clipboard or the system text is the source and
 * builds a PastePlan from it. It then writes the plan as one SetCells action, selects the written
 * block and refreshes. Copy reports through the caller's status string, and paste reports through
 * DocumentChanges.
 */
#include "app/clipboard_commands.hpp"

#include "app/document_changes.hpp"
#include "actions/action_builders.hpp"
#include "base/a1.hpp"
#include "cell_text/currency.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/grid_selection.hpp"
#include "interchange/cell_clipboard.hpp"
#include "varo_clipboard/clipboard.hpp"

#include <algorithm>
#include <utility>

namespace zellix {

namespace {

ClipboardArea selection_area(const GridView& view)
{
    const CellRange bounds = selection_bounds(view);
    // Only the bounding rectangle is used, so a selection of several ranges is copied or pasted as
    // the one block that encloses them.
    return {bounds.c0, bounds.r0, bounds.c1, bounds.r1};
}

// Writes the plan and selects what it wrote; false (the refusal shown,
// nothing else changed) when the document refused it.
bool dispatch_paste(GridView& grid, const WorkbookView& view, DocumentChanges& changes, PastePlan plan,
                    const ClipboardArea& target)
{
    const std::string sheet_id = doc_sheet_resource_id(changes.document(), view.active_sheet).value_or(std::string());
    // The plan's extent is read out before its writes are moved into the action.
    const std::uint32_t last_col = plan.last_col;
    const std::uint32_t last_row = plan.last_row;
    // This uses apply rather than apply_and_refresh, because the caller refreshes once, after it
    // has dealt with a cut.
    if (!changes.apply(make_set_cells_action(view.active_sheet, sheet_id, std::move(plan.writes)))) {
        return false;
    }
    select_range(grid, target.c0, target.r0, last_col, last_row);
    return true;
}

} // namespace

void copy_selection(const GridView& grid, std::optional<CellClipboard>& clipboard, std::string& status_message,
                    bool cut)
{
    const ClipboardArea area = selection_area(grid);
    auto copied = copy_cells(
        area,
        [&](std::uint32_t col, std::uint32_t row) {
            return CopiedCell{cell_raw_at(grid, col, row), cell_format_at(grid, col, row), cell_value_at(grid, col, row)};
        },
        cut);
    // When copy_cells refuses the area, its message is shown and neither clipboard is touched.
    if (!copied) {
        status_message = copied.error();
        return;
    }
    varo_ui::text_selection::clipboard_copy(copied->text);
    clipboard = std::move(*copied);
    const char* verb = cut ? "Cut" : "Copied";
    // When the grid holds saved ranges, the message names the bounding range by its top-left cell
    // instead of using the selection label.
    status_message = grid.saved_ranges.empty() ? std::string(verb) + " " + selection_label(grid)
                                               : std::string(verb) + " bounding range " + format_a1(area.c0, area.r0);
}

namespace {

// What a paste at `target` writes: the internal clipboard's cells when it
// is the one pasted (`internal`), else the system clipboard's text typed
// with `currency`; the refusal's text when neither can be pasted.
Expected<PastePlan, std::string> paste_plan(const std::optional<CellClipboard>& clipboard,
                                            const std::optional<std::string>& system_text, bool internal,
                                            const ClipboardArea& target, Currency currency)
{
    if (internal) {
        // `internal` is true only when `clipboard` holds a value, as paste_clipboard checks before
        // calling.
        return plan_clipboard_paste(*clipboard, target);
    }
    if (!system_text) {
        return unexpected(std::string("Clipboard is empty"));
    }
    return plan_text_paste(*system_text, target.c0, target.r0, currency);
}

} // namespace

void paste_clipboard(GridView& grid, const WorkbookView& view, std::optional<CellClipboard>& clipboard,
                     DocumentChanges& changes)
{
    const ClipboardArea target = selection_area(grid);
    const std::optional<std::string> system_text = varo_ui::text_selection::clipboard_paste();
    // The internal clipboard is used when the system clipboard is empty or still holds exactly its
    // text; any other text is pasted as typed input instead.
    const bool internal = clipboard && (!system_text || *system_text == clipboard->text);
    Expected<PastePlan, std::string> plan =
        paste_plan(clipboard, system_text, internal, target, effective_currency(view.locale, view.doc_settings));
    if (!plan) {
        changes.say(plan.error());
        return;
    }
    // An internal paste that writes nothing leaves the document alone.
    if ((internal && plan->writes.empty()) || !dispatch_paste(grid, view, changes, std::move(*plan), target)) {
        return;
    }
    // A cut is emptied after its first successful paste, so a later paste falls back to the system
    // clipboard's text.
    if (internal && clipboard->cut) {
        clipboard.reset();
    }
    changes.refresh();
    changes.say("Pasted into " + selection_label(grid));
}

} // namespace zellix
