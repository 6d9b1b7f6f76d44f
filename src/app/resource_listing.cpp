/*
 * Answers the platform's resource requests in two ways: the whole tree, built from the command
 * context and the document, or one resource found from its id. An id is dispatched by its prefix.
 * The workbook id takes the tree's first entry, and sheet and range ids go to their own resolvers.
 * Chart and comment ids are searched under the sheet their remainder names, and anything else is
 * tried as a cell id. Each resolver checks that the sheet still exists in the document before it
 * builds anything, so a stale id gives none.
 */
#include "app/resource_listing.hpp"

#include "actions/resource_ids.hpp"
#include "app/command_list.hpp"
#include "doc/resource_tree.hpp"
#include "doc/sheet_cells.hpp"

#include <utility>

namespace zellix {
namespace {

using varo_actions::resource::Resource;

// The id's part after `prefix`, when it starts with it.
std::optional<std::string_view> after_prefix(std::string_view id, std::string_view prefix)
{
    // An id without this prefix gives none, and the caller goes on to try the next kind.
    if (!id.starts_with(prefix)) {
        return std::nullopt;
    }
    // The remainder is a view into `id`, so it is valid only as long as the id's characters are.
    return id.substr(prefix.size());
}

std::optional<Resource> resolve_sheet(const WorkbookView& view, const GridView& grid,
                                      const automerge::Document& document, std::string_view sheet_id)
{
    // A sheet the document no longer holds gives none, even while a snapshot still lists it.
    const std::optional<automerge::ObjId> map = doc_sheet_map_by_id(document, sheet_id);
    if (!map) {
        return std::nullopt;
    }
    // The snapshot's index is the sheet's tab position `p`. A sheet the document holds but no
    // snapshot lists gives none.
    for (std::size_t p = 0; p < view.sheet_snapshots.size(); ++p) {
        if (view.sheet_snapshots[p].sheet_id != sheet_id) {
            continue;
        }
        // The command list only when this sheet carries the range.
        const bool active = view.active_sheet < view.sheet_snapshots.size()
            && view.sheet_snapshots[view.active_sheet].sheet_id == sheet_id;
        // Only the active sheet needs the grid's selection. The other sheets get the sheet-list
        // context, which is built from the view alone.
        const CommandContext context = active ? build_action_specs(view, grid) : sheet_list_context(view);
        return sheet_resource(context, p, read_sheet_annotations(document, map));
    }
    return std::nullopt;
}

std::optional<Resource> resolve_range(const WorkbookView& view, const GridView& grid, const automerge::Document& document,
                                      std::string_view id)
{
    // A range id is recognised only for the current selection. The id is rebuilt from the active
    // sheet and selection and compared whole, so any other range gives none.
    CommandContext context = build_action_specs(view, grid);
    if (!context.active || range_resource_id(context.active->sheet_id, context.active->selection) != id
        || !doc_sheet_map_by_id(document, context.active->sheet_id)) {
        return std::nullopt;
    }
    return range_resource(*context.active);
}

// The first resource `find` gives for a sheet whose identity begins `rest`
// (the id after its kind's prefix) followed by ":", sheets in tab order.
template <typename Find>
std::optional<Resource> below_sheets(const WorkbookView& view, std::string_view rest, Find find)
{
    // The sheets are tried in tab order, so the first sheet whose `find` succeeds wins.
    for (std::size_t p = 0; p < view.sheet_snapshots.size(); ++p) {
        const std::string& sheet_id = view.sheet_snapshots[p].sheet_id;
        // The sheet id must be followed by ':', and the size test keeps `rest[sheet_id.size()]` in
        // bounds. Example: rest "s1:x" matches sheet "s1" (size 2, rest[2] is ':') but not sheet
        // "s12".
        if (rest.size() > sheet_id.size() && rest.starts_with(sheet_id) && rest[sheet_id.size()] == ':') {
            // A match here is only a candidate. When `find` rejects it, the loop goes on, so a
            // sheet whose id begins with another's id is still reached.
            if (std::optional<Resource> found = find(p, sheet_id)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::optional<Resource> resolve_cell(const automerge::Document& document, std::string_view id)
{
    const std::optional<CellId> cell = parse_cell_resource_id(id);
    // The parsed column and row must lie inside the grid's fixed size, and the sheet must still
    // exist in the document.
    if (!cell || cell->col >= grid_column_count || cell->row >= grid_row_count
        || !doc_sheet_map_by_id(document, cell->sheet_id)) {
        return std::nullopt;
    }
    return cell_resource(cell->sheet_id, cell->col, cell->row);
}

} // namespace

std::vector<Resource> collect_resources(const WorkbookView& view, const GridView& grid,
                                        const automerge::Document& document)
{
    return build_resource_tree(build_action_specs(view, grid), document);
}

std::optional<Resource> resolve_resource_id(const WorkbookView& view, const GridView& grid,
                                            const automerge::Document& document, std::string_view id)
{
    if (id == workbook_resource_id) {
        // The tree's first entry is the workbook resource. It is moved out of the temporary
        // vector.
        return std::move(collect_resources(view, grid, document).front());
    }
    if (const auto sheet_id = after_prefix(id, resource_prefixes::sheet)) {
        return resolve_sheet(view, grid, document, *sheet_id);
    }
    // The whole id is passed on, because resolve_range compares whole ids.
    if (after_prefix(id, resource_prefixes::range)) {
        return resolve_range(view, grid, document, id);
    }
    if (const auto rest = after_prefix(id, resource_prefixes::chart)) {
        return below_sheets(view, *rest, [&](std::size_t p, const std::string& sheet_id) -> std::optional<Resource> {
            if (const auto map = doc_sheet_map_by_id(document, sheet_id)) {
                for (const Chart& chart : read_sheet_charts(document, *map)) {
                    // The rebuilt id is compared with the full id, which settles the candidate
                    // that below_sheets' prefix test produced.
                    if (chart_resource_id(sheet_id, chart.id) == id) {
                        return chart_resource(p, sheet_id, chart);
                    }
                }
            }
            return std::nullopt;
        });
    }
    if (const auto rest = after_prefix(id, resource_prefixes::comment)) {
        return below_sheets(view, *rest, [&](std::size_t p, const std::string& sheet_id) -> std::optional<Resource> {
            if (const auto map = doc_sheet_map_by_id(document, sheet_id)) {
                for (const CommentThread& thread : read_sheet_comments(document, *map)) {
                    if (comment_resource_id(sheet_id, thread.id) == id) {
                        return comment_resource(p, sheet_id, thread);
                    }
                }
            }
            return std::nullopt;
        });
    }
    // Any id without a known prefix is tried as a cell id, and it gives none when it does not
    // parse.
    return resolve_cell(document, id);
}

} // namespace zellix
