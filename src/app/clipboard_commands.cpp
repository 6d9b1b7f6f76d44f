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
    return {bounds.c0, bounds.r0, bounds.c1, bounds.r1};
}

// Writes the plan and selects what it wrote; false (the refusal shown,
// nothing else changed) when the document refused it.
bool dispatch_paste(GridView& grid, const WorkbookView& view, DocumentChanges& changes, PastePlan plan,
                    const ClipboardArea& target)
{
    const std::string sheet_id = doc_sheet_resource_id(changes.document(), view.active_sheet).value_or(std::string());
    const std::uint32_t last_col = plan.last_col;
    const std::uint32_t last_row = plan.last_row;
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
    if (!copied) {
        status_message = copied.error();
        return;
    }
    varo_ui::text_selection::clipboard_copy(copied->text);
    clipboard = std::move(*copied);
    const char* verb = cut ? "Cut" : "Copied";
    status_message = grid.saved_ranges.empty() ? std::string(verb) + " " + selection_label(grid)
                                               : std::string(verb) + " bounding range " + format_a1(area.c0, area.r0);
}

void paste_clipboard(GridView& grid, const WorkbookView& view, std::optional<CellClipboard>& clipboard,
                     DocumentChanges& changes)
{
    const ClipboardArea target = selection_area(grid);
    const std::optional<std::string> system_text = varo_ui::text_selection::clipboard_paste();
    const bool internal = clipboard && (!system_text || *system_text == clipboard->text);
    if (!internal && !system_text) {
        changes.say("Clipboard is empty");
        return;
    }
    if (internal) {
        auto plan = plan_clipboard_paste(*clipboard, target);
        if (!plan) {
            changes.say(plan.error());
            return;
        }
        if (plan->writes.empty()) {
            return;
        }
        if (!dispatch_paste(grid, view, changes, std::move(*plan), target)) {
            return;
        }
        if (clipboard->cut) {
            clipboard.reset();
        }
    } else {
        const Currency currency = effective_currency(view.locale, view.doc_settings);
        auto plan = plan_text_paste(*system_text, target.c0, target.r0, currency);
        if (!plan) {
            changes.say(plan.error());
            return;
        }
        if (!dispatch_paste(grid, view, changes, std::move(*plan), target)) {
            return;
        }
    }
    changes.refresh();
    changes.say("Pasted into " + selection_label(grid));
}

} // namespace zellix
