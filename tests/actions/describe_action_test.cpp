/*
 * Tests describe_action, which gives each ZellixAction variant a label plus a resource kind, id
 * and label. The application id and name are fixed and the origin is empty in every case. One
 * table holds a case for each variant, and the seen vector, indexed by variant position, makes the
 * test fail when a variant has no case.
 */
#include "actions/action_description.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using A = ZellixAction;

struct DescriptionCase {
    ZellixAction action;
    std::string label;
    std::string kind;
    std::string id;
    std::string resource_label;
};

// Only the sheet count matters to the description, so the identity and cells are left as
// placeholders.
ImportedSheet imported(std::string name)
{
    return ImportedSheet{std::move(name), "id", {}};
}

TEST(DescribeAction, EveryVariantHasItsLabelAndResource)
{
    const std::vector<DescriptionCase> cases{
        {A::ImportSheets{{imported("a"), imported("b")}}, "Import workbook", "zellix.workbook", "zellix.workbook",
         "2 imported sheet(s)"},
        {A::SetCell{0, "s", 27, 9, "x", std::nullopt}, "Edit cell", "zellix.cell", "zellix.cell:s:27:9", "AB10"},
        {A::SetFormat{0, "s", 0, 0, "percent"}, "Format cell", "zellix.cell", "zellix.cell:s:0:0", "A1"},
        {A::SetCells{0, "s", {CellWrite{0, 0, "1", {}}, CellWrite{1, 0, "2", {}}, CellWrite{2, 0, "3", {}}}},
         "Edit range", "zellix.range", "zellix.range:s", "3 cells"},
        {A::SetFormats{0, "s", {}}, "Format range", "zellix.range", "zellix.range:s", "0 cells"},
        {A::AddSheet{"Budget", "n"}, "Add sheet", "zellix.sheet", "zellix.sheet:n", "Budget"},
        {A::InsertSheet{3, "b", "a", "Plan", "n"}, "Insert sheet", "zellix.sheet", "zellix.sheet:n", "Plan"},
        {A::DeleteSheet{1, "s"}, "Delete sheet", "zellix.sheet", "zellix.sheet:s", "Sheet"},
        {A::RenameSheet{1, "s", " New "}, "Rename sheet", "zellix.sheet", "zellix.sheet:s", " New "},
        {A::MoveSheet{0, "s", 2, std::nullopt, std::nullopt}, "Move sheet", "zellix.sheet", "zellix.sheet:s",
         "Sheet"},
        {A::DuplicateSheet{0, "s", "n"}, "Duplicate sheet", "zellix.sheet", "zellix.sheet:n", "Sheet"},
        {A::SetSheetColor{0, "s", 3}, "Change sheet color", "zellix.sheet", "zellix.sheet:s", "Sheet"},
        {A::InsertRow{0, "s", 4}, "Insert row", "zellix.row", "zellix.row:s:4", "Row 5"},
        {A::DeleteRow{0, "s", 4294967295u}, "Delete row", "zellix.row", "zellix.row:s:4294967295",
         "Row 4294967296"},
        {A::InsertColumn{0, "s", 27}, "Insert column", "zellix.column", "zellix.column:s:27", "AB"},
        {A::DeleteColumn{0, "s", 0}, "Delete column", "zellix.column", "zellix.column:s:0", "A"},
        {A::SetDocSettings{}, "Update workbook settings", "zellix.workbook", "zellix.workbook", "Workbook"},
        {A::PutChart{0, "s", "c", "Sales", "line", 0, 0, 1, 4}, "Update chart", "zellix.chart", "zellix.chart:s:c",
         "Sales"},
        {A::DeleteChart{0, "s", "c"}, "Delete chart", "zellix.chart", "zellix.chart:s:c", "Chart"},
        {A::PutComment{0, "s", "m", 2, 6, 4, 9, "Ann", "Hi"}, "Add comment", "zellix.comment",
         "zellix.comment:s:m", "C7"},
        {A::ReplyComment{0, "s", "m", "r", "Bo", "Yes"}, "Reply to comment", "zellix.comment", "zellix.comment:s:m",
         "Comment thread"},
        {A::EditComment{0, "s", "m", "Edited"}, "Edit comment", "zellix.comment", "zellix.comment:s:m",
         "Comment thread"},
        {A::DeleteComment{0, "s", "m"}, "Delete comment", "zellix.comment", "zellix.comment:s:m", "Comment thread"},
        {A::SetCommentResolved{0, "s", "m", true}, "Resolve comment", "zellix.comment", "zellix.comment:s:m",
         "Comment thread"},
        {A::SetCommentResolved{0, "s", "m", false}, "Reopen comment", "zellix.comment", "zellix.comment:s:m",
         "Comment thread"},
    };

    // Sized by the variant count, so the final loop catches any variant with no case.
    std::vector<bool> seen(zellix_action_variant_count, false);
    for (const DescriptionCase& c : cases) {
        seen[c.action.value.index()] = true;
        const ActionDescription d = describe_action(c.action);
        // Adds the variant's name to the message of any failure in this iteration.
        SCOPED_TRACE(action_variant_name(c.action));
        EXPECT_EQ(d.application_id, zellix_application_id);
        EXPECT_EQ(d.application_name, "Zellix");
        EXPECT_EQ(d.label, c.label);
        EXPECT_EQ(d.resource_kind, c.kind);
        EXPECT_EQ(d.resource_id, c.id);
        EXPECT_EQ(d.resource_label, c.resource_label);
        EXPECT_EQ(d.origin, "");
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i]) << "no case for variant " << i;
    }
}

TEST(DescribeAction, SheetIdentitiesAreCopiedAsTheyAre)
{
    // The sheet id "a:b" is copied into the resource id unchanged, colon included.
    const ActionDescription cell = cell_target("Edit cell", "a:b", 1, 2);
    EXPECT_EQ(cell.resource_id, "zellix.cell:a:b:1:2");
    EXPECT_EQ(cell.resource_label, "B3");
    // An empty sheet id leaves the range id ending in its separating colon.
    EXPECT_EQ(range_target("Edit range", "", 1).resource_id, "zellix.range:");
}

} // namespace
} // namespace zellix
