// Automation presses the window's controls by their ids: the toolbar, the
// name box, the formula bar, the sheet tabs with the "+" button, and the
// buttons of the chart and comment cards.

#include "app/annotation_commands.hpp"
#include "app/control_ids.hpp"
#include "app/menu_commands.hpp"
#include "app/menus/command_buttons.hpp"
#include "app/menus/toolbar_menu.hpp"
#include "app/sheet_selection.hpp"
#include "app/sheet_tabs.hpp"
#include "app/zellix_app.hpp"

#include "grid/cell_editor.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace zellix {

namespace {

using varo_ui::app::ActivationKind;

using control_ids::annotation_prefix;
using control_ids::tab_prefix;

// The three ":"-separated parts of an annotation id's rest; none for fewer or more.
std::optional<std::array<std::string_view, 3>> three_parts(std::string_view rest)
{
    std::array<std::string_view, 3> parts;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        parts[i] = rest.substr(0, colon);
        rest.remove_prefix(colon + 1);
    }
    if (rest.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    parts[2] = rest;
    return parts;
}

// What a chart card's button asks of its chart.
std::optional<AnnotationAction> chart_button_action(const Chart& chart, std::string_view verb)
{
    if (verb == "open") {
        return annotation_action::Open{chart.c0, chart.r0};
    }
    if (verb == "edit") {
        return annotation_action::EditChart{chart.id};
    }
    if (verb == "delete") {
        return annotation_action::DeleteChart{chart.id};
    }
    return std::nullopt;
}

// What a comment card's button asks of its thread.
std::optional<AnnotationAction> comment_button_action(const CommentThread& thread, std::string_view verb)
{
    if (verb == "open") {
        return annotation_action::Open{thread.c0, thread.r0};
    }
    if (verb == "reply") {
        return annotation_action::ReplyComment{thread.id};
    }
    if (verb == "edit") {
        return annotation_action::EditComment{thread.id};
    }
    if (verb == "delete") {
        return annotation_action::DeleteComment{thread.id};
    }
    if (verb == "toggle") {
        return annotation_action::SetResolved{thread.id, !thread.resolved};
    }
    return std::nullopt;
}

// What a card button's id asks of the chart or thread it names.
std::optional<AnnotationAction> annotation_for(const WorkbookView& view, std::string_view kind, std::string_view id,
                                               std::string_view verb)
{
    if (kind == "chart") {
        const Chart* chart = chart_with_id(view, id);
        return chart != nullptr ? chart_button_action(*chart, verb) : std::nullopt;
    }
    if (kind == "comment") {
        const CommentThread* thread = thread_with_id(view, id);
        return thread != nullptr ? comment_button_action(*thread, verb) : std::nullopt;
    }
    return std::nullopt;
}

// The toolbar menu whose button has that id.
std::optional<ToolbarMenu> menu_with_control_id(std::string_view control_id)
{
    for (const ToolbarMenu menu : toolbar_menus) {
        if (toolbar_menu_table(menu).control_id == control_id) {
            return menu;
        }
    }
    return std::nullopt;
}

// The toolbar's menus and buttons, the name box, the formula bar and the
// "+" button; false for any other id.
bool activate_fixed_control(ZellixApp& app, automerge::Document& document, std::string_view control_id)
{
    if (const std::optional<ToolbarMenu> menu = menu_with_control_id(control_id)) {
        toggle_toolbar_menu(app.chrome, *menu, effective_locale(app.view));
        app.redraw = true;
    } else if (const ToolbarCommandButton* button = toolbar_command_button_with_id(control_id)) {
        const MenuCommand command = button->command;
        run_menu_command(app, document, command);
    } else if (control_id == control_ids::formula_view) {
        toggle_formula_view(app.grid, app.persistence.status_message);
        app.redraw = true;
    } else if (control_id == control_ids::name_box) {
        open_name_box(app.chrome, app.grid);
        app.redraw = true;
    } else if (control_id == control_ids::formula_bar) {
        begin_edit_if_closed(app.grid);
        app.redraw = true;
    } else if (control_id == control_ids::new_sheet) {
        DocumentChanges changes{app, document};
        add_sheet(app.grid, app.view, changes);
    } else {
        return false;
    }
    return true;
}

// The tab of the sheet with that id; false when no sheet has it.
bool activate_sheet_tab(ZellixApp& app, automerge::Document& document, std::string_view sheet_id)
{
    for (std::size_t i = 0; i < app.view.sheet_snapshots.size(); ++i) {
        if (app.view.sheet_snapshots[i].sheet_id == sheet_id) {
            DocumentChanges changes{app, document};
            select_sheet(app.grid, app.view, changes, i);
            return true;
        }
    }
    return false;
}

// A card's button, by the rest of its id ("chart:" or "comment:", the
// object's id, ":" and the verb); false when the id names none.
bool press_card_button(ZellixApp& app, automerge::Document& document, std::string_view rest)
{
    const auto parts = three_parts(rest);
    if (!parts) {
        return false;
    }
    std::optional<AnnotationAction> action = annotation_for(app.view, (*parts)[0], (*parts)[1], (*parts)[2]);
    if (!action) {
        return false;
    }
    DocumentChanges changes{app, document};
    handle_annotation_action(app.grid, app.view, app.chrome, changes, std::move(*action));
    return true;
}

} // namespace

bool ZellixApp::activate_control(automerge::Document& document, std::string_view control_id, ActivationKind kind)
{
    if (kind != ActivationKind::invoke && kind != ActivationKind::toggle) {
        return false;
    }
    persistence.status_message_held = false;
    if (activate_fixed_control(*this, document, control_id)) {
        return true;
    }
    if (control_id.starts_with(tab_prefix)) {
        return activate_sheet_tab(*this, document, control_id.substr(tab_prefix.size()));
    }
    // A card's buttons are pressed, never toggled.
    if (control_id.starts_with(annotation_prefix)) {
        return kind == ActivationKind::invoke
            && press_card_button(*this, document, control_id.substr(annotation_prefix.size()));
    }
    return false;
}

} // namespace zellix
