#include "app/clipboard_commands.hpp"

#include "actions/action_builders.hpp"
#include "doc/workbook_schema.hpp"
#include "formula/a1.hpp"
#include "grid/grid_selection.hpp"
#include "interchange/cell_clipboard.hpp"
#include "model/currency.hpp"
#include "varo_clipboard/clipboard.hpp"

#include <algorithm>
#include <utility>

namespace zellix {

namespace {

// ---- the view's selection (until the sheet view offers these itself)

ClipboardArea selection_area(const GridView& view)
{
    const auto cover = [](ClipboardArea area, const SelectionRange& range) {
        const CellRange r = normalized_range(range);
        return ClipboardArea{std::min(area.c0, r.c0), std::min(area.r0, r.r0), std::max(area.c1, r.c1),
                             std::max(area.r1, r.r1)};
    };
    const CellRange current = normalized_range(view.current_range);
    ClipboardArea area{current.c0, current.r0, current.c1, current.r1};
    for (const SelectionRange& range : view.saved_ranges) {
        area = cover(area, range);
    }
    return area;
}

std::string range_label(const GridView& view)
{
    const CellRange r = normalized_range(view.current_range);
    if (r.c0 == r.c1 && r.r0 == r.r1) {
        return format_a1(r.c0, r.r0);
    }
    return format_a1(r.c0, r.r0) + ":" + format_a1(r.c1, r.r1);
}

void select_block(GridView& view, std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1)
{
    select_cell(view, c1, r1);
    view.current_range = SelectionRange{c0, r0, c1, r1};
    view.needs_redraw = true;
}

// ---- the caches

CopiedCell cached_cell(const GridView& view, std::uint32_t col, std::uint32_t row)
{
    const CellAddress at{col, row};
    CopiedCell cell;
    if (const std::string* raw = view.raw_inputs ? view.raw_inputs->find(at) : nullptr) {
        cell.raw = *raw;
    }
    if (const NumberFormat* format = view.formats ? view.formats->find(at) : nullptr) {
        cell.format = *format;
    }
    cell.value = view.values ? view.values->find(at) : nullptr;
    return cell;
}

void dispatch_paste(ZellixApp& app, automerge::Document& document, PastePlan plan)
{
    const std::string sheet_id = doc_sheet_resource_id(document, app.active_sheet).value_or(std::string());
    dispatch_action_ignoring_outcome(app, document,
                                     make_set_cells_action(app.active_sheet, sheet_id, std::move(plan.writes)));
}

} // namespace

void copy_selection(ZellixApp& app, bool cut)
{
    const ClipboardArea area = selection_area(app.grid);
    auto copied = copy_cells(
        area, [&](std::uint32_t col, std::uint32_t row) { return cached_cell(app.grid, col, row); }, cut);
    if (!copied) {
        app.status_message = copied.error();
        app.redraw = true;
        return;
    }
    varo_ui::text_selection::clipboard_copy(copied->text);
    app.clipboard = std::move(*copied);
    const char* verb = cut ? "Cut" : "Copied";
    app.status_message = app.grid.saved_ranges.empty()
                             ? std::string(verb) + " " + range_label(app.grid)
                             : std::string(verb) + " bounding range " + format_a1(area.c0, area.r0);
    app.redraw = true;
}

void paste_clipboard(ZellixApp& app, automerge::Document& document)
{
    const ClipboardArea target = selection_area(app.grid);
    const std::optional<std::string> system_text = varo_ui::text_selection::clipboard_paste();
    const bool internal = app.clipboard && (!system_text || *system_text == app.clipboard->text);
    if (!internal && !system_text) {
        app.status_message = "Clipboard is empty";
        return;
    }
    if (internal) {
        auto plan = plan_clipboard_paste(*app.clipboard, target);
        if (!plan) {
            app.status_message = plan.error();
            return;
        }
        if (plan->writes.empty()) {
            return;
        }
        const std::uint32_t last_col = plan->last_col;
        const std::uint32_t last_row = plan->last_row;
        dispatch_paste(app, document, std::move(*plan));
        if (app.clipboard->cut) {
            app.clipboard.reset();
        }
        select_block(app.grid, target.c0, target.r0, last_col, last_row);
    } else {
        const Currency currency = currency_from_index(effective_currency(app)).value_or(Currency{});
        auto plan = plan_text_paste(*system_text, target.c0, target.r0, currency);
        if (!plan) {
            app.status_message = plan.error();
            return;
        }
        const std::uint32_t last_col = plan->last_col;
        const std::uint32_t last_row = plan->last_row;
        dispatch_paste(app, document, std::move(*plan));
        select_block(app.grid, target.c0, target.r0, last_col, last_row);
    }
    refresh_after_change(app, document);
    app.status_message = "Pasted into " + range_label(app.grid);
    app.redraw = true;
}

} // namespace zellix
