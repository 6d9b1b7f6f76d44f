#include "app/annotation_commands.hpp"

#include "actions/action_builders.hpp"
#include "actions/resource_ids.hpp"
#include "app/palette_commands.hpp"
#include "base/a1.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/overloaded.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

namespace zellix {

namespace {

// The chart edit prompt's current value: "title | kind | first:last".
std::string chart_edit_text(const Chart& chart)
{
    return chart.title + " | " + std::string(chart_kind_name(chart.kind)) + " | " + format_a1(chart.c0, chart.r0)
        + ":" + format_a1(chart.c1, chart.r1);
}

template <typename Record>
const Record* find_by_id(const std::vector<Record>& records, const std::string& id)
{
    const auto found = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
    return found == records.end() ? nullptr : &*found;
}

} // namespace

void handle_annotation_action(ZellixApp& app, automerge::Document& document, AnnotationAction action)
{
    const std::uint64_t sheet = app.view.active_sheet;
    const std::string sheet_id = sheet_id_at(app.view, sheet);
    std::visit(
        varo_ui::Overloaded{
            [&](annotation_action::Open& open) {
                select_cell(app.grid, open.col, open.row);
                app.persistence.status_message = "Opened " + format_a1(open.col, open.row);
            },
            [&](annotation_action::EditChart& edit) {
                const Chart* chart = find_by_id(app.view.charts, edit.chart_id);
                if (chart == nullptr) {
                    app.persistence.status_message = "Chart no longer exists";
                    return;
                }
                const bool opened =
                    open_action_argument(app, document, chart_resource_id(sheet_id, chart->id), chart_edit_text(*chart));
                app.persistence.status_message = opened ? "Edit chart: title | type | source range" : "Chart editor is no longer available";
            },
            [&](annotation_action::DeleteChart& remove) {
                if (dispatch_or_report(app, document,
                                       ZellixAction::DeleteChart{sheet, sheet_id, std::move(remove.chart_id)})) {
                    app.persistence.status_message = "Deleted chart";
                }
            },
            [&](annotation_action::ReplyComment& reply) {
                if (dispatch_or_report(app, document,
                                       make_reply_comment_action(sheet, sheet_id, std::move(reply.comment_id), "You",
                                                                 "Thanks \xe2\x80\x94 noted."))) {
                    app.persistence.status_message = "Replied to comment";
                }
            },
            [&](annotation_action::EditComment& edit) {
                const CommentThread* thread = find_by_id(app.view.comments, edit.comment_id);
                if (thread == nullptr) {
                    app.persistence.status_message = "Comment no longer exists";
                    return;
                }
                const bool opened =
                    open_action_argument(app, document, comment_resource_id(sheet_id, thread->id), thread->body);
                app.persistence.status_message = opened ? "Editing comment" : "Comment editor is no longer available";
            },
            [&](annotation_action::SetResolved& resolve) {
                const bool resolved = resolve.resolved;
                if (dispatch_or_report(
                        app, document,
                        ZellixAction::SetCommentResolved{sheet, sheet_id, std::move(resolve.comment_id), resolved})) {
                    app.persistence.status_message = resolved ? "Resolved comment" : "Reopened comment";
                }
            },
            [&](annotation_action::DeleteComment& remove) {
                if (dispatch_or_report(app, document,
                                       ZellixAction::DeleteComment{sheet, sheet_id, std::move(remove.comment_id)})) {
                    app.persistence.status_message = "Deleted comment";
                }
            },
        },
        action);
    refresh_after_change(app, document);
    app.redraw = true;
}

} // namespace zellix
