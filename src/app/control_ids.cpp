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

// What a card button's id asks of the chart or thread it names.
std::optional<AnnotationAction> annotation_for(const WorkbookView& view, std::string_view kind, std::string_view id,
                                               std::string_view verb)
{
    if (kind == "chart") {
        for (const Chart& chart : view.charts) {
            if (chart.id != id) {
                continue;
            }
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
        return std::nullopt;
    }
    if (kind == "comment") {
        for (const CommentThread& thread : view.comments) {
            if (thread.id != id) {
                continue;
            }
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

} // namespace

bool ZellixApp::activate_control(automerge::Document& document, std::string_view control_id, ActivationKind kind)
{
    if (kind != ActivationKind::invoke && kind != ActivationKind::toggle) {
        return false;
    }
    persistence.status_message_held = false;
    if (const std::optional<ToolbarMenu> menu = menu_with_control_id(control_id)) {
        toggle_toolbar_menu(chrome, *menu, effective_locale(view));
        redraw = true;
    } else if (const ToolbarCommandButton* button = toolbar_command_button_with_id(control_id)) {
        const MenuCommand command = button->command;
        run_menu_command(*this, document, command);
    } else if (control_id == control_ids::formula_view) {
        toggle_formula_view(grid, persistence.status_message);
        redraw = true;
    } else if (control_id == control_ids::name_box) {
        open_name_box(chrome, grid);
        redraw = true;
    } else if (control_id == control_ids::formula_bar) {
        begin_edit_if_closed(grid);
        redraw = true;
    } else if (control_id == control_ids::new_sheet) {
        add_sheet(*this, document);
    } else if (control_id.starts_with(tab_prefix)) {
        const std::string_view sheet_id = control_id.substr(tab_prefix.size());
        for (std::size_t i = 0; i < view.sheet_snapshots.size(); ++i) {
            if (view.sheet_snapshots[i].sheet_id == sheet_id) {
                select_sheet(*this, document, i);
                return true;
            }
        }
        return false;
    } else if (control_id.starts_with(annotation_prefix)) {
        if (kind != ActivationKind::invoke) {
            return false;
        }
        const auto parts = three_parts(control_id.substr(annotation_prefix.size()));
        if (!parts) {
            return false;
        }
        std::optional<AnnotationAction> action = annotation_for(view, (*parts)[0], (*parts)[1], (*parts)[2]);
        if (!action) {
            return false;
        }
        handle_annotation_action(*this, document, std::move(*action));
    } else {
        return false;
    }
    return true;
}

} // namespace zellix
