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

    friend bool operator==(const SheetAnnotations&, const SheetAnnotations&) = default;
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

// The sheets' resources as the tree holds them but without the active
// sheet's range, kept between listings together with what they were made
// of: the document's heads and the handlers choice, and by position the
// context's sheet and the charts and comments the document held for it.
// Any change to the document moves its heads; the annotations are read
// again then, unless the caller knows them unchanged, and only the sheets
// whose entry or annotations differ are made again.
struct KeptSheetResources {
    std::vector<automerge::ChangeHash> heads;
    // Heads whose charts and comments those of `heads` are, when known.
    std::optional<std::vector<automerge::ChangeHash>> annotations_heads;
    SpecHandlers handlers = SpecHandlers::made;
    bool made = false;
    std::vector<SheetEntry> sheets;
    std::vector<SheetAnnotations> annotations;
    std::vector<Resource> resources;
};

// The kept sheets' resources for the context and document, as
// build_resource_tree would make them now (without the range).
// `annotations_heads`, when given, are heads at which every sheet's charts
// and comments were those the document holds now (the caller followed the
// changes since): kept resources made at a state that shares them are
// taken without reading the document.
const std::vector<Resource>& kept_sheet_resources(
    KeptSheetResources& kept, const CommandContext& context, const automerge::Document& doc, SpecHandlers handlers,
    const std::optional<std::vector<automerge::ChangeHash>>& annotations_heads = std::nullopt);

// Every action of the tree made of the workbook resource, the sheets'
// resources without a range (one per sheet of the context) and the active
// range, in the order of varo_actions::resource::flatten_refs over the
// tree that build_resource_tree makes; pointing into those resources.
std::vector<varo_actions::resource::ActionRef> flatten_tree_parts(const CommandContext& context,
                                                                  const Resource& workbook,
                                                                  const Resource* range,
                                                                  const std::vector<Resource>& sheets);

} // namespace zellix
