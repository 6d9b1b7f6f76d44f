// What the toolbar buttons, the menu rows and the settings chips do. Every
// command that changes the workbook dispatches one action and refreshes:
// the caches change only through that refresh. A refused action shows its
// refusal and changes nothing else.

#include "app/menu_commands.hpp"

#include "actions/action_builders.hpp"
#include "app/cell_commands.hpp"
#include "app/file_commands.hpp"
#include "app/sheet_tabs.hpp"
#include "base/a1.hpp"
#include "doc/action_limits.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"
#include "formula/values.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/overloaded.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zellix {

namespace {

// Whether a stored text is a number, as formulas read it (the words inf
// and nan are texts).
bool reads_as_number(std::string_view raw)
{
    return literal_value(raw).is_number();
}

// The cells a format command writes: every selected cell, or none with a
// status text when the selection holds more than one action may.
std::optional<std::vector<CellAddress>> format_targets(const GridView& grid, DocumentChanges& changes)
{
    // The cap makes an oversized selection yield no list at all, so the status text counts the
    // whole selection separately with selected_cell_count.
    std::optional<std::vector<CellAddress>> cells = selected_cells(grid, action_limits::cells_per_action);
    if (!cells) {
        changes.say("Selection too large to format: " + std::to_string(selected_cell_count(grid))
                    + " cells (one edit holds at most " + std::to_string(action_limits::cells_per_action) + ")");
    }
    return cells;
}

// One SetFormats of `format` over the selection, when it holds a cell;
// false when it was refused (the refusal shown).
bool write_formats(const GridView& grid, const WorkbookView& view, DocumentChanges& changes, NumberFormat format)
{
    // A refused or oversized selection returns false here, so the caller shows no success text.
    const std::optional<std::vector<CellAddress>> cells = format_targets(grid, changes);
    if (!cells) {
        return false;
    }
    // An empty selection dispatches nothing yet still counts as success, so the caller's "Applied"
    // or "Cleared" text is shown.
    if (!cells->empty()) {
        std::vector<FormatTarget> targets;
        targets.reserve(cells->size());
        // Every target carries its own column and row with the same format, and all of them go out
        // as one SetFormats action.
        for (const CellAddress cell : *cells) {
            targets.push_back({cell.col, cell.row, format});
        }
        // The action names the sheet by both its index and the resource id read from the document.
        std::string sheet_id = doc_sheet_resource_id(changes.document(), view.active_sheet).value_or(std::string());
        // A refused action was already shown by apply_and_refresh; returning false keeps the
        // caller from overwriting it with a success text.
        if (!changes.apply_and_refresh(make_set_formats_action(view.active_sheet, std::move(sheet_id), targets))) {
            return false;
        }
    }
    return true;
}

void apply_format(GridView& grid, const WorkbookView& view, DocumentChanges& changes, NumberFormat format)
{
    // The open editor is committed first; if that commit fails, no format is written.
    if (!commit_open_editor(grid, view, changes)) {
        return;
    }
    if (write_formats(grid, view, changes, format)) {
        changes.say("Applied " + number_format_display_name(format) + " to " + selection_label(grid));
    }
}

void clear_format(const GridView& grid, const WorkbookView& view, DocumentChanges& changes)
{
    if (write_formats(grid, view, changes, NumberFormat::general())) {
        changes.say("Cleared format on " + selection_label(grid));
    }
}

// The length of the run of numbers and formulas right above (col, row).
std::uint32_t numeric_run_above(automerge::Document& document, std::uint64_t sheet, std::uint32_t col, std::uint32_t row)
{
    // Reading goes through a transaction. If one can't be opened, the run counts as 0 and auto_sum
    // reports no numeric run.
    auto opened = document.transaction();
    if (!opened) {
        return 0;
    }
    automerge::Transaction tx = std::move(*opened);
    std::uint32_t length = 0;
    // Walks upward from the row just above and stops at the first cell that is neither a number
    // nor a formula. Example: active row 5, with rows 4, 3 and 2 numeric and row 1 text, gives 3.
    for (std::uint32_t r = row; r > 0; --r) {
        const std::string raw = doc_cell_raw(tx, sheet, col, r - 1).value_or(std::string());
        if (!reads_as_number(raw) && !raw.starts_with('=')) {
            break;
        }
        ++length;
    }
    // Reading may have put a missing "cells" map in place: a read writes nothing.
    tx.rollback();
    return length;
}

void auto_sum(const GridView& grid, const WorkbookView& view, DocumentChanges& changes)
{
    const CellAddress cell = active_cell(grid);
    // Row 0 has no row above it, so there is nothing to scan.
    if (cell.row == 0) {
        changes.say("Nothing above to sum");
        return;
    }
    automerge::Document& document = changes.document();
    const std::uint32_t run = numeric_run_above(document, view.active_sheet, cell.col, cell.row);
    if (run == 0) {
        changes.say("No numeric run above");
        return;
    }
    // The range spans rows cell.row - run through cell.row - 1 of the same column. In the example
    // above (row 5, run 3), that is rows 2 to 4.
    const std::string formula =
        "=SUM(" + format_a1(cell.col, cell.row - run) + ":" + format_a1(cell.col, cell.row - 1) + ")";
    std::string sheet_id = doc_sheet_resource_id(document, view.active_sheet).value_or(std::string());
    if (!changes.apply_and_refresh(
            make_set_cell_action(view.active_sheet, std::move(sheet_id), cell.col, cell.row, formula, std::nullopt))) {
        return;
    }
    // This text is shown only once the action was accepted; a refusal returns above with its own
    // text kept.
    changes.say("Inserted " + formula);
}

void open_document_settings(Chrome& chrome, const EffectiveConventions& conventions)
{
    // Assigning the panel replaces whichever panel was open. The menus are then laid out again for
    // the document's conventions.
    chrome.open_panel = SettingsPanel{};
    layout_menus(chrome, conventions);
}

} // namespace

void run_menu_command(ZellixApp& app, automerge::Document& document, const MenuCommand& command)
{
    // The file menu takes the import and export commands first. DocumentChanges is built only for
    // the commands it leaves.
    if (!run_file_menu_command(app.operations, app.persistence.status_message, app.view, command)) {
        DocumentChanges changes{app, document};
        std::visit(varo_ui::Overloaded{
                       [&](const menu_command::NewSheet&) { add_sheet(app.grid, app.view, changes); },
                       [&](const menu_command::AddSheetButton&) { add_sheet(app.grid, app.view, changes); },
                       [&](const menu_command::ApplyFormat& apply) {
                           apply_format(app.grid, app.view, changes, apply.format);
                       },
                       [&](const menu_command::ClearFormat&) { clear_format(app.grid, app.view, changes); },
                       [&](const menu_command::DocumentSettings&) {
                           open_document_settings(app.chrome, effective_locale(app.view));
                       },
                       [&](const menu_command::ToggleFormulas&) {
                           toggle_formula_view(app.grid, app.persistence.status_message);
                       },
                       [&](const menu_command::AutoSum&) { auto_sum(app.grid, app.view, changes); },
                       // The imports and exports went to the file chooser above.
                       [](const auto&) {},
                   },
                   command);
    }
    // A redraw is requested after every command, a refused or ignored one included.
    app.redraw = true;
}

void toggle_formula_view(GridView& grid, std::string& status_message)
{
    grid.formula_view = !grid.formula_view;
    // Columns fit what they show: raw texts now, or values again.
    grid.layout_dirty = true;
    grid.needs_redraw = true;
    status_message = grid.formula_view ? "Showing formulas" : "Showing results";
}

void press_setting_chip(WorkbookView& view, DocumentChanges& changes, const SettingHit& hit)
{
    // A copy is edited and dispatched, so a refused action leaves the view's settings exactly as
    // they were.
    DocSettings settings = view.doc_settings;
    switch (hit.setting) {
    case DocSetting::currency:
        settings.currency = hit.value;
        break;
    case DocSetting::date_format:
        settings.date_format = hit.value;
        break;
    case DocSetting::time_format:
        settings.time_format = hit.value;
        break;
    }
    // The action carries all three settings, not just the one that changed, each read through the
    // settings_ accessors.
    const ZellixAction action{ZellixAction::SetDocSettings{settings_currency(settings), settings_date_format(settings),
                                                           settings_time_format(settings)}};
    if (!changes.apply(action)) {
        return;
    }
    // The refresh reads them back as the workbook now holds them.
    view.doc_settings = settings;
    changes.refresh();
}

std::uint8_t menu_command_tag(const MenuCommand& command)
{
    return std::visit(varo_ui::Overloaded{
                          [](const menu_command::NewSheet&) -> std::uint8_t { return 8; },
                          [](const menu_command::ImportCsv&) -> std::uint8_t { return 9; },
                          [](const menu_command::ExportCsv&) -> std::uint8_t { return 10; },
                          [](const menu_command::ImportXlsx&) -> std::uint8_t { return 11; },
                          [](const menu_command::ExportXlsx&) -> std::uint8_t { return 12; },
                          [](const menu_command::ImportOds&) -> std::uint8_t { return 13; },
                          [](const menu_command::ExportOds&) -> std::uint8_t { return 14; },
                          [](const menu_command::ApplyFormat& apply) {
                              // ApplyFormat has no fixed number: its tag is the format's kind. The
                              // other commands each take a fixed value from 8 to 20.
                              return static_cast<std::uint8_t>(apply.format.kind);
                          },
                          [](const menu_command::ClearFormat&) -> std::uint8_t { return 16; },
                          [](const menu_command::DocumentSettings&) -> std::uint8_t { return 17; },
                          [](const menu_command::ToggleFormulas&) -> std::uint8_t { return 18; },
                          [](const menu_command::AutoSum&) -> std::uint8_t { return 19; },
                          [](const menu_command::AddSheetButton&) -> std::uint8_t { return 20; },
                      },
                      command);
}

std::string setting_chip_label(const SettingHit& chip)
{
    // chip.value indexes these names directly. Example: 2 gives "EU", and any value from 4 up
    // gives "Default".
    static constexpr std::string_view date_styles[] = {"ISO", "US", "EU", "Long"};
    switch (chip.setting) {
    case DocSetting::currency:
        // An index that names no currency labels the chip "Default".
        if (const std::optional<Currency> currency = currency_from_index(chip.value)) {
            return std::string(currency_code(*currency));
        }
        return "Default";
    case DocSetting::date_format:
        return chip.value < std::size(date_styles) ? std::string(date_styles[chip.value]) : "Default";
    case DocSetting::time_format:
        break;
    }
    if (chip.value == time_format_unset) {
        return "Default";
    }
    // Apart from the unset value, odd values read as 12-hour and even ones as 24-hour. Example: 3
    // gives "12-hour".
    return chip.value % 2 == 1 ? "12-hour" : "24-hour";
}

bool setting_chip_selected(const SettingHit& chip, const DocSettings& settings)
{
    switch (chip.setting) {
    case DocSetting::currency:
        // A chip is selected when the workbook's setting equals the value the chip stands for.
        return settings_currency(settings) == currency_from_index(chip.value);
    case DocSetting::date_format:
        return settings_date_format(settings)
            == (chip.value < date_format_count ? std::optional(static_cast<DateFormat>(chip.value)) : std::nullopt);
    case DocSetting::time_format:
        break;
    }
    // Time chips follow the same rule, bounded by time_format_count.
    return settings_time_format(settings)
        == (chip.value < time_format_count ? std::optional(static_cast<TimeFormat>(chip.value)) : std::nullopt);
}

} // namespace zellix
