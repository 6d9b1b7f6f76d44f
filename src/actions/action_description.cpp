/*
 * Maps each ZellixAction variant to the platform's action context: a label for the user, a
 * resource kind, a colon-joined resource id, and a label for the resource. std::visit with
 * Describe selects one overload per variant. Each overload goes through the helper for its
 * resource kind (cell, range, sheet, row, column, chart, comment or workbook). Every helper ends
 * in described, which also stamps the application id and name. Resource ids begin with the kind,
 * then the sheet id, then any item; for example, a row action at index 4 on sheet s1 has the id
 * "zellix.row:s1:4".
 */
#include "actions/action_description.hpp"

#include "base/a1.hpp"

#include <string>
#include <variant>
#include <utility>

namespace zellix {
namespace {

ActionDescription described(std::string label, std::string_view kind, std::string id, std::string resource_label)
{
    ActionDescription description;
    // Both application fields come from the header's constants, so every description carries the
    // same application identity.
    description.application_id = zellix_application_id;
    description.application_name = zellix_application_name;
    description.label = std::move(label);
    description.resource_kind = kind;
    description.resource_id = std::move(id);
    description.resource_label = std::move(resource_label);
    return description;
}

// joined("zellix.range", "s1") gives "zellix.range:s1". The parts are appended as they are, with
// no escaping.
std::string joined(std::string_view kind, std::string_view sheet_id)
{
    std::string id(kind);
    id += ':';
    id += sheet_id;
    return id;
}

// Adds a third part, so joined("zellix.chart", "s1", "c9") gives "zellix.chart:s1:c9".
std::string joined(std::string_view kind, std::string_view sheet_id, std::string_view item)
{
    std::string id = joined(kind, sheet_id);
    id += ':';
    id += item;
    return id;
}

ActionDescription sheet_target(std::string label, std::string_view sheet_id, std::string resource_label)
{
    return described(std::move(label), "zellix.sheet", joined("zellix.sheet", sheet_id), std::move(resource_label));
}

ActionDescription workbook_target(std::string label, std::string resource_label)
{
    // The workbook has no sheet or item, so its resource id is the bare kind.
    return described(std::move(label), "zellix.workbook", "zellix.workbook", std::move(resource_label));
}

ActionDescription row_target(std::string label, std::string_view sheet_id, std::uint32_t at)
{
    // The id keeps the zero-based index while the label counts from one: at 4 gives
    // "zellix.row:s1:4" and "Row 5". Widening to 64 bits first stops the largest uint32 index from
    // wrapping to "Row 0".
    return described(std::move(label), "zellix.row", joined("zellix.row", sheet_id, std::to_string(at)),
                     "Row " + std::to_string(std::uint64_t{at} + 1));
}

ActionDescription column_target(std::string label, std::string_view sheet_id, std::uint32_t at)
{
    // The id keeps the numeric index, while the label is the column's letters.
    return described(std::move(label), "zellix.column", joined("zellix.column", sheet_id, std::to_string(at)),
                     column_letters(at));
}

ActionDescription chart_target(std::string label, std::string_view sheet_id, std::string_view chart_id,
                               std::string resource_label)
{
    return described(std::move(label), "zellix.chart", joined("zellix.chart", sheet_id, chart_id),
                     std::move(resource_label));
}

ActionDescription comment_target(std::string label, std::string_view sheet_id, std::string_view comment_id,
                                 std::string resource_label = "Comment thread")
{
    // Replies, edits, deletions and resolve changes fall back to the default label "Comment
    // thread".
    return described(std::move(label), "zellix.comment", joined("zellix.comment", sheet_id, comment_id),
                     std::move(resource_label));
}

// One overload per variant, so that a new variant without a description
// does not compile.
struct Describe {
    ActionDescription operator()(const ZellixAction::ImportSheets& a) const
    {
        // Labelled by the sheet count: three sheets give "3 imported sheet(s)".
        return workbook_target("Import workbook", std::to_string(a.sheets.size()) + " imported sheet(s)");
    }
    ActionDescription operator()(const ZellixAction::SetCell& a) const
    {
        return cell_target("Edit cell", a.sheet_id, a.col, a.row);
    }
    ActionDescription operator()(const ZellixAction::SetFormat& a) const
    {
        return cell_target("Format cell", a.sheet_id, a.col, a.row);
    }
    ActionDescription operator()(const ZellixAction::SetCells& a) const
    {
        return range_target("Edit range", a.sheet_id, a.cells.size());
    }
    ActionDescription operator()(const ZellixAction::SetFormats& a) const
    {
        return range_target("Format range", a.sheet_id, a.cells.size());
    }
    ActionDescription operator()(const ZellixAction::AddSheet& a) const
    {
        // Add, insert and duplicate point at new_sheet_id, the sheet the action creates, not at
        // any existing sheet.
        return sheet_target("Add sheet", a.new_sheet_id, a.name);
    }
    ActionDescription operator()(const ZellixAction::InsertSheet& a) const
    {
        return sheet_target("Insert sheet", a.new_sheet_id, a.name);
    }
    ActionDescription operator()(const ZellixAction::DeleteSheet& a) const
    {
        // Variants with no name to show use the generic label "Sheet".
        return sheet_target("Delete sheet", a.sheet_id, "Sheet");
    }
    ActionDescription operator()(const ZellixAction::RenameSheet& a) const
    {
        return sheet_target("Rename sheet", a.sheet_id, a.name);
    }
    ActionDescription operator()(const ZellixAction::MoveSheet& a) const
    {
        return sheet_target("Move sheet", a.sheet_id, "Sheet");
    }
    ActionDescription operator()(const ZellixAction::DuplicateSheet& a) const
    {
        return sheet_target("Duplicate sheet", a.new_sheet_id, "Sheet");
    }
    ActionDescription operator()(const ZellixAction::SetSheetColor& a) const
    {
        return sheet_target("Change sheet color", a.sheet_id, "Sheet");
    }
    ActionDescription operator()(const ZellixAction::InsertRow& a) const
    {
        return row_target("Insert row", a.sheet_id, a.at);
    }
    ActionDescription operator()(const ZellixAction::DeleteRow& a) const
    {
        return row_target("Delete row", a.sheet_id, a.at);
    }
    ActionDescription operator()(const ZellixAction::InsertColumn& a) const
    {
        return column_target("Insert column", a.sheet_id, a.at);
    }
    ActionDescription operator()(const ZellixAction::DeleteColumn& a) const
    {
        return column_target("Delete column", a.sheet_id, a.at);
    }
    // Nothing in the settings is used, so the parameter is unnamed.
    ActionDescription operator()(const ZellixAction::SetDocSettings&) const
    {
        return workbook_target("Update workbook settings", "Workbook");
    }
    ActionDescription operator()(const ZellixAction::PutChart& a) const
    {
        // The same "Update chart" label serves any PutChart, and the resource is labelled by the
        // chart's title.
        return chart_target("Update chart", a.sheet_id, a.chart_id, a.title);
    }
    ActionDescription operator()(const ZellixAction::DeleteChart& a) const
    {
        return chart_target("Delete chart", a.sheet_id, a.chart_id, "Chart");
    }
    ActionDescription operator()(const ZellixAction::PutComment& a) const
    {
        // A new thread is labelled by the A1 name of its first corner. Replies and edits carry no
        // corner, so they take the default label.
        return comment_target("Add comment", a.sheet_id, a.comment_id, format_a1(a.c0, a.r0));
    }
    ActionDescription operator()(const ZellixAction::ReplyComment& a) const
    {
        return comment_target("Reply to comment", a.sheet_id, a.comment_id);
    }
    ActionDescription operator()(const ZellixAction::EditComment& a) const
    {
        return comment_target("Edit comment", a.sheet_id, a.comment_id);
    }
    ActionDescription operator()(const ZellixAction::DeleteComment& a) const
    {
        return comment_target("Delete comment", a.sheet_id, a.comment_id);
    }
    ActionDescription operator()(const ZellixAction::SetCommentResolved& a) const
    {
        // The resolved flag alone picks the label: true gives "Resolve comment" and false gives
        // "Reopen comment".
        return comment_target(a.resolved ? "Resolve comment" : "Reopen comment", a.sheet_id, a.comment_id);
    }
};

} // namespace

ActionDescription describe_action(const ZellixAction& action)
{
    // Describe holds no state, so a new one per call is enough. The result is whatever the
    // overload for the held alternative builds.
    return std::visit(Describe{}, action.value);
}

ActionDescription cell_target(std::string label, std::string_view sheet_id, std::uint32_t col, std::uint32_t row)
{
    // Cell ids have four parts: column 2 and row 7 on sheet s1 give "zellix.cell:s1:2:7". The
    // label is the cell's A1 name from format_a1.
    std::string id = joined("zellix.cell", sheet_id, std::to_string(col));
    id += ':';
    id += std::to_string(row);
    return described(std::move(label), "zellix.cell", std::move(id), format_a1(col, row));
}

ActionDescription range_target(std::string label, std::string_view sheet_id, std::uint64_t count)
{
    // Range ids have no item part, so every range action on one sheet shares an id whatever its
    // cells are. The count only changes the label; 12 gives "12 cells".
    return described(std::move(label), "zellix.range", joined("zellix.range", sheet_id),
                     std::to_string(count) + " cells");
}

} // namespace zellix
