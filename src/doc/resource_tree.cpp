/*
 * Builds the action tree the platform shows for the workbook. build_resource_tree walks the
 * context's sheets in tab order and finds each sheet's map in the document by identity through
 * SheetMapsById. It reads that map's charts and comments and nests one resource per chart and per
 * comment thread under the sheet's resource. Each resource carries action specs whose builders
 * make the workbook action or operation for that entry. The sheet's position in the context is
 * passed as its index alongside its identity.
 */
#include "doc/resource_tree.hpp"

#include "actions/action_specs.hpp"
#include "actions/resource_ids.hpp"
#include "base/a1.hpp"
#include "doc/doc_values.hpp"
#include "doc/workbook_schema.hpp"

#include <utility>

namespace zellix {

using automerge::ObjId;
using automerge::ObjType;

namespace {

ZellixOperation reveal_cell(std::string_view sheet_id, std::uint32_t col, std::uint32_t row)
{
    // Built from the sheet's identity and a cell's column and row; the callers here pass a range's
    // top-left corner (c0, r0).
    return ZellixOperation::RevealCell{std::string(sheet_id), col, row};
}

// Each sheet map of the document in tab order with its identity.
template <typename Visit>
void for_each_sheet_map(const automerge::Document& doc, Visit visit)
{
    // A document without a sheets list visits nothing.
    const std::optional<ObjId> sheets = doc_existing_sheets_list(doc);
    if (!sheets) {
        return;
    }
    const std::uint64_t count = doc.length(*sheets);
    for (std::uint64_t i = 0; i < count; ++i) {
        // An entry that is not a map is skipped, and the walk continues with the next index.
        if (const std::optional<ObjId> sheet = doc_get_object(doc, *sheets, i, ObjType::map)) {
            // The visitor returns false to end the walk early, as doc_sheet_map_by_id does on its
            // first match.
            if (!visit(*sheet, doc_sheet_identity(doc, *sheet))) {
                return;
            }
        }
    }
}

} // namespace

SheetMapsById::SheetMapsById(const automerge::Document& doc)
{
    for_each_sheet_map(doc, [&](const ObjId& sheet, std::string identity) {
        // try_emplace keeps the first map seen for an identity, so a duplicate later in tab order
        // is ignored. This matches doc_sheet_map_by_id's first-match rule.
        maps_.try_emplace(std::move(identity), sheet);
        return true;
    });
}

std::optional<ObjId> SheetMapsById::find(std::string_view sheet_id) const
{
    const auto found = maps_.find(std::string(sheet_id));
    if (found == maps_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<ObjId> doc_sheet_map_by_id(const automerge::Document& doc, std::string_view sheet_id)
{
    std::optional<ObjId> found;
    // Unlike SheetMapsById, this builds no index and walks only up to the first match, which suits
    // a single lookup.
    for_each_sheet_map(doc, [&](const ObjId& sheet, const std::string& identity) {
        if (identity == sheet_id) {
            found = sheet;
            return false;
        }
        return true;
    });
    return found;
}

SheetAnnotations read_sheet_annotations(const automerge::Document& doc, const std::optional<ObjId>& sheet)
{
    // A sheet with no map in the document, such as one the context lists but the document does not
    // hold, gets no charts or comments.
    if (!sheet) {
        return {};
    }
    return SheetAnnotations{read_sheet_charts(doc, *sheet), read_sheet_comments(doc, *sheet)};
}

Resource chart_resource(std::uint64_t sheet, std::string_view sheet_id, const Chart& chart, SpecHandlers handlers)
{
    // The label is the chart's title. The id combines the sheet's identity with the chart's id and
    // does not use the sheet's position, so moving the sheet does not change it.
    Resource resource(chart_resource_id(sheet_id, chart.id), std::string(resource_kinds::chart), chart.title);
    resource.actions.reserve(3);
    resource
        .with_action(operation_action_spec("open", "Open chart range", operation_kinds::other, handlers,
                                           [&] { return reveal_cell(sheet_id, chart.c0, chart.r0); }))
        .with_action(edit_chart_spec(
            sheet, sheet_id, chart.id,
            chart_prompt_value(chart.title, chart_kind_name(chart.kind), chart.c0, chart.r0, chart.c1, chart.r1),
            handlers))
        .with_action(delete_action_spec("delete", "Delete chart", handlers, [&] {
            // The delete carries both the sheet's position and its identity, alongside the chart's
            // id.
            return ZellixAction::DeleteChart{sheet, std::string(sheet_id), chart.id};
        }));
    return resource;
}

Resource comment_resource(std::uint64_t sheet, std::string_view sheet_id, const CommentThread& thread,
                          SpecHandlers handlers)
{
    Resource resource(comment_resource_id(sheet_id, thread.id), std::string(resource_kinds::comment),
                      format_a1(thread.c0, thread.r0));
    resource.actions.reserve(5);
    resource
        .with_action(operation_action_spec("open", "Open comment anchor", operation_kinds::other, handlers,
                                           [&] { return reveal_cell(sheet_id, thread.c0, thread.r0); }))
        .with_action(edit_comment_spec(sheet, sheet_id, thread.id, handlers))
        .with_action(reply_comment_spec(sheet, sheet_id, thread.id, handlers))
        .with_action(delete_action_spec("toggle-resolved", thread.resolved ? "Reopen comment" : "Resolve comment",
                                        handlers,
                                        [&] {
                                            // The toggle asks for the opposite of the current
                                            // state, so a resolved thread is reopened; its label
                                            // then reads "Reopen comment".
                                            return ZellixAction::SetCommentResolved{sheet, std::string(sheet_id),
                                                                                    thread.id, !thread.resolved};
                                        }))
        .with_action(delete_action_spec("delete", "Delete comment", handlers, [&] {
            return ZellixAction::DeleteComment{sheet, std::string(sheet_id), thread.id};
        }));
    return resource;
}

Resource range_resource(const ActiveSheetPart& active)
{
    Resource range(range_resource_id(active.sheet_id, active.selection), std::string(resource_kinds::range),
                   active.selection);
    // The range's actions are the context's range commands, copied whole rather than built here.
    range.actions = active.range_commands;
    return range;
}

Resource sheet_resource(const CommandContext& context, std::size_t position, const SheetAnnotations& annotations,
                        SpecHandlers handlers)
{
    const SheetEntry& entry = context.sheets[position];
    // The position in the context's sheet list serves as the sheet index that every action carries
    // next to the sheet's identity.
    const std::uint64_t sheet = position;
    Resource resource(sheet_resource_id(entry.sheet_id), std::string(resource_kinds::sheet),
                      sheet_label(entry.name, position));
    resource.actions.reserve(5);
    resource.children.reserve(1 + annotations.charts.size() + annotations.comments.size());
    resource.with_action(operation_action_spec("open", "Open sheet", operation_kinds::other, handlers,
                                               [&] { return ZellixOperation::RevealSheet{entry.sheet_id}; }));
    // Only the sheet whose identity matches the active part gets a range child, and it is placed
    // before the charts and comments.
    if (context.active && context.active->sheet_id == entry.sheet_id) {
        resource.with_child(range_resource(*context.active));
    }
    resource.with_action(rename_sheet_spec(sheet, entry.sheet_id, handlers))
        .with_action(delete_action_spec("delete", "Delete sheet", handlers,
                                        [&] { return ZellixAction::DeleteSheet{sheet, entry.sheet_id}; }))
        .with_action(insert_row_spec(sheet, entry.sheet_id, handlers))
        .with_action(insert_column_spec(sheet, entry.sheet_id, handlers));
    // Charts come before comment threads, and each group keeps its stored order.
    for (const Chart& chart : annotations.charts) {
        resource.with_child(chart_resource(sheet, entry.sheet_id, chart, handlers));
    }
    for (const CommentThread& thread : annotations.comments) {
        resource.with_child(comment_resource(sheet, entry.sheet_id, thread, handlers));
    }
    return resource;
}

std::vector<Resource> build_resource_tree(const CommandContext& context, const automerge::Document& doc,
                                          SpecHandlers handlers)
{
    Resource workbook = workbook_resource(context);
    // The document's sheet maps are indexed once here, so each sheet's lookup below is a hash
    // probe rather than a fresh walk of the sheets list.
    const SheetMapsById maps(doc);
    workbook.children.reserve(context.sheets.size());
    for (std::size_t p = 0; p < context.sheets.size(); ++p) {
        workbook.with_child(
            sheet_resource(context, p, read_sheet_annotations(doc, maps.find(context.sheets[p].sheet_id)), handlers));
    }
    std::vector<Resource> tree;
    tree.push_back(std::move(workbook));
    return tree;
}

} // namespace zellix
