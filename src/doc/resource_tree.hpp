#pragma once
// The resource tree the platform lists and invokes actions by: the workbook,
// its sheets in tab order, and below each sheet its range (the active sheet
// only), charts and comment threads. Sheets come from the context (the
// application's caches); charts and comments are read from the document by
// the sheet's identity, never by its position, so a sheet moved by a peer
// since the caches were read still lists its own annotations.

#include "actions/action_specs.hpp"
#include "actions/command_context.hpp"
#include "automerge/document.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zellix {

// A sheet's charts and comment threads, in stored order.
struct SheetAnnotations {
    std::vector<Chart> charts;
    std::vector<CommentThread> comments;
};

// The sheet maps of the document by identity (the first in tab order for
// an identity held twice), read in one pass.
class SheetMapsById {
public:
    explicit SheetMapsById(const automerge::Document& doc);
    std::optional<automerge::ObjId> find(std::string_view sheet_id) const;

private:
    std::unordered_map<std::string, automerge::ObjId> maps_;
};

// The sheet map whose identity is `sheet_id`, first in tab order.
std::optional<automerge::ObjId> doc_sheet_map_by_id(const automerge::Document& doc, std::string_view sheet_id);

// The charts and comments of a sheet map; none for no map.
SheetAnnotations read_sheet_annotations(const automerge::Document& doc, const std::optional<automerge::ObjId>& sheet);

// "zellix.chart" labelled with the title: "open" (its range's top-left
// cell), "edit", "delete".
Resource chart_resource(std::uint64_t sheet, std::string_view sheet_id, const Chart& chart,
                        SpecHandlers handlers = SpecHandlers::made);
// "zellix.comment" labelled with the anchor's top-left cell: "open",
// "edit", "reply", "toggle-resolved", "delete".
Resource comment_resource(std::uint64_t sheet, std::string_view sheet_id, const CommentThread& thread,
                          SpecHandlers handlers = SpecHandlers::made);

// "zellix.range" of the active sheet, labelled with the selection text,
// with the range commands.
Resource range_resource(const ActiveSheetPart& active);

// The sheet at `position` of the context's sheets with its actions ("open",
// "rename", "delete", "insert-row", "insert-column") and children (range,
// charts, comments).
Resource sheet_resource(const CommandContext& context, std::size_t position, const SheetAnnotations& annotations,
                        SpecHandlers handlers = SpecHandlers::made);

// One resource, the workbook, with every sheet below it. With handlers
// omitted, the sheets and what is below them list their actions only (the
// workbook's and the range's keep theirs).
std::vector<Resource> build_resource_tree(const CommandContext& context, const automerge::Document& doc,
                                          SpecHandlers handlers = SpecHandlers::made);

} // namespace zellix
