#include "app/clipboard_commands.hpp"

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
bool dispatch_paste(ZellixApp& app, automerge::Document& document, PastePlan plan, const ClipboardArea& target)
{
    const std::string sheet_id = doc_sheet_resource_id(document, app.view.active_sheet).value_or(std::string());
    const std::uint32_t last_col = plan.last_col;
    const std::uint32_t last_row = plan.last_row;
    if (!dispatch_or_report(app, document, make_set_cells_action(app.view.active_sheet, sheet_id, std::move(plan.writes)))) {
        return false;
    }
    select_range(app.grid, target.c0, target.r0, last_col, last_row);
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

void paste_clipboard(ZellixApp& app, automerge::Document& document)
{
    const ClipboardArea target = selection_area(app.grid);
    const std::optional<std::string> system_text = varo_ui::text_selection::clipboard_paste();
    const bool internal = app.clipboard && (!system_text || *system_text == app.clipboard->text);
    if (!internal && !system_text) {
        app.persistence.status_message = "Clipboard is empty";
        return;
    }
    if (internal) {
        auto plan = plan_clipboard_paste(*app.clipboard, target);
        if (!plan) {
            app.persistence.status_message = plan.error();
            return;
        }
        if (plan->writes.empty()) {
            return;
        }
        if (!dispatch_paste(app, document, std::move(*plan), target)) {
            return;
        }
        if (app.clipboard->cut) {
            app.clipboard.reset();
        }
    } else {
        const Currency currency = effective_currency(app.view.locale, app.view.doc_settings);
        auto plan = plan_text_paste(*system_text, target.c0, target.r0, currency);
        if (!plan) {
            app.persistence.status_message = plan.error();
            return;
        }
        if (!dispatch_paste(app, document, std::move(*plan), target)) {
            return;
        }
    }
    refresh_after_change(app, document);
    app.persistence.status_message = "Pasted into " + selection_label(app.grid);
    app.redraw = true;
}

} // namespace zellix
