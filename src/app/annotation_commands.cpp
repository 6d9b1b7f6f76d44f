/*
 * Carries out the buttons of the chart and comment cards on the active sheet.
 * handle_annotation_action dispatches on the action's alternative: Open selects a cell, the two
 * edits look up their annotation and open the palette's argument prompt filled with its current
 * value, and every other alternative becomes a ZellixAction applied through DocumentChanges. Each
 * path reports its outcome through the status, and the handler refreshes afterwards in every case.
 */
#include "app/annotation_commands.hpp"

#include "actions/action_builders.hpp"
#include "actions/resource_ids.hpp"
#include "app/palette_commands.hpp"
#include "base/a1.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/overloaded.hpp"

#include <string>
#include <utility>
#include <variant>

namespace zellix {

namespace {

// The chart edit prompt's current value: "title | kind | first:last".
std::string chart_edit_text(const Chart& chart)
{
    // The corners are used as stored, without ordering, so the range reads as the chart keeps it.
    return chart.title + " | " + std::string(chart_kind_name(chart.kind)) + " | " + format_a1(chart.c0, chart.r0)
        + ":" + format_a1(chart.c1, chart.r1);
}

// The sheet whose cards were pressed: the active one.
struct CardSheet {
    // Filled from view.active_sheet, with the id that sheet_id_at gives for that index.
    std::uint64_t index = 0;
    std::string id;
};

// An annotation's edit: the palette's argument prompt on its resource,
// filled with its current value, and what the status says after.
struct EditPrompt {
    // The palette resource whose argument prompt is opened.
    std::string resource_id;
    std::string current;
    std::string_view opened;
    // When the resource no longer offers the edit.
    std::string_view unavailable;
};

// A change of an annotation: the action and the status once it applied.
struct AnnotationChange {
    // Moved into DocumentChanges::apply, so each change can be applied only once.
    ZellixAction action;
    std::string_view done;
};

void reveal_cell(GridView& grid, DocumentChanges& changes, const annotation_action::Open& open)
{
    select_cell(grid, open.col, open.row);
    changes.say("Opened " + format_a1(open.col, open.row));
}

// The edits' prompts, or the status when the annotation is gone.
Expected<EditPrompt, std::string_view> edit_prompt(const WorkbookView& view, const std::string& sheet_id,
                                                   const annotation_action::EditChart& edit)
{
    // Looked up again by id, because the card that was pressed may show a chart deleted since it
    // was drawn.
    const Chart* chart = chart_with_id(view, edit.chart_id);
    if (chart == nullptr) {
        return unexpected(std::string_view("Chart no longer exists"));
    }
    return EditPrompt{chart_resource_id(sheet_id, chart->id), chart_edit_text(*chart),
                      "Edit chart: title | type | source range", "Chart editor is no longer available"};
}

Expected<EditPrompt, std::string_view> edit_prompt(const WorkbookView& view, const std::string& sheet_id,
                                                   const annotation_action::EditComment& edit)
{
    const CommentThread* thread = thread_with_id(view, edit.comment_id);
    if (thread == nullptr) {
        return unexpected(std::string_view("Comment no longer exists"));
    }
    // The thread's body is the prefilled value, so the prompt edits the existing text instead of
    // starting empty.
    return EditPrompt{comment_resource_id(sheet_id, thread->id), thread->body, "Editing comment",
                      "Comment editor is no longer available"};
}

// The changes, as the actions they dispatch.
AnnotationChange annotation_change(const CardSheet& sheet, annotation_action::DeleteChart& remove)
{
    // The id is moved out of the action, which is why these overloads take the action by non-const
    // reference.
    return {ZellixAction::DeleteChart{sheet.index, sheet.id, std::move(remove.chart_id)}, "Deleted chart"};
}

AnnotationChange annotation_change(const CardSheet& sheet, annotation_action::ReplyComment& reply)
{
    // The reply always uses the fixed author "You" and fixed text. The caller gives it no input.
    return {make_reply_comment_action(sheet.index, sheet.id, std::move(reply.comment_id), "You",
                                      "Thanks \xe2\x80\x94 noted."),
            "Replied to comment"};
}

AnnotationChange annotation_change(const CardSheet& sheet, annotation_action::SetResolved& resolve)
{
    // One flag picks both the state sent with the action and the status wording.
    const bool resolved = resolve.resolved;
    return {ZellixAction::SetCommentResolved{sheet.index, sheet.id, std::move(resolve.comment_id), resolved},
            resolved ? "Resolved comment" : "Reopened comment"};
}

AnnotationChange annotation_change(const CardSheet& sheet, annotation_action::DeleteComment& remove)
{
    return {ZellixAction::DeleteComment{sheet.index, sheet.id, std::move(remove.comment_id)}, "Deleted comment"};
}

void open_edit_prompt(Chrome& chrome, const WorkbookView& view, const GridView& grid, DocumentChanges& changes,
                      const Expected<EditPrompt, std::string_view>& prompt)
{
    // A missing annotation ends here with the lookup's message, and no prompt is opened.
    if (!prompt) {
        changes.say(std::string(prompt.error()));
        return;
    }
    // A false result means the resource no longer offers the edit, so the status says so.
    const bool opened =
        open_action_argument(chrome, view, grid, changes.document(), prompt->resource_id, prompt->current);
    changes.say(std::string(opened ? prompt->opened : prompt->unavailable));
}

void apply_change(DocumentChanges& changes, AnnotationChange change)
{
    // On failure, apply has already put the dispatch error in the status. The success text is set
    // only after the change applied.
    if (changes.apply(std::move(change.action))) {
        changes.say(std::string(change.done));
    }
}

} // namespace

void handle_annotation_action(GridView& grid, const WorkbookView& view, Chrome& chrome, DocumentChanges& changes,
                              AnnotationAction action)
{
    // Taken once per action, because every card refers only to the active sheet.
    const CardSheet sheet{view.active_sheet, sheet_id_at(view, view.active_sheet)};
    std::visit(varo_ui::Overloaded{
                   [&](annotation_action::Open& open) { reveal_cell(grid, changes, open); },
                   [&](annotation_action::EditChart& edit) {
                       open_edit_prompt(chrome, view, grid, changes, edit_prompt(view, sheet.id, edit));
                   },
                   [&](annotation_action::EditComment& edit) {
                       open_edit_prompt(chrome, view, grid, changes, edit_prompt(view, sheet.id, edit));
                   },
                   [&](auto& change) { apply_change(changes, annotation_change(sheet, change)); },
               },
               action);
    // Runs on every path, including Open, failed lookups and rejected changes.
    changes.refresh();
}

} // namespace zellix
