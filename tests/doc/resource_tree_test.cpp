/*
 * Tests how build_resource_tree turns a command context and an automerge document into one
 * workbook resource whose children are sheets, each holding an optional range for the active part
 * plus its charts and comment threads, each carrying an ordered list of action specs. The
 * ThreeSheets fixture builds the document and the context together. The sheet order and labels
 * come from the context, while charts and comments are looked up in the document by sheet
 * identity. The helpers flatten resources into vectors so that whole verb and child lists can be
 * compared, including their order. The last test invokes specs and dispatches their encoded output
 * through an action registry, checking the text of each validation refusal.
 */
#include "doc/resource_tree.hpp"

#include "actions/action_specs.hpp"
#include "actions/fresh_uuid.hpp"
#include "actions/resource_ids.hpp"
#include "doc/document_action.hpp"
#include "doc_test_support.hpp"
#include "varo_actions/executor.hpp"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using test::edit;
using test::written;

// Collects the verbs of a resource's actions in their listed order, so that one comparison checks
// both which actions exist and how they are ordered.
std::vector<std::string> verbs_of(const Resource& resource)
{
    std::vector<std::string> verbs;
    for (const ActionSpec& spec : resource.actions) {
        verbs.push_back(spec.verb);
    }
    return verbs;
}

// Collects the ids of the direct children in order. Grandchildren are not included.
std::vector<std::string> child_ids(const Resource& resource)
{
    std::vector<std::string> ids;
    for (const Resource& child : resource.children) {
        ids.push_back(child.id);
    }
    return ids;
}

// Invokes the spec with no arguments and decodes what its handler returns. If the decoded value is
// not a ZellixOperation, it returns a default one, so the caller's comparison fails instead of
// dereferencing null.
ZellixOperation operation_of(const ActionSpec& spec)
{
    const HandlerResult result = spec.invoke({});
    EXPECT_TRUE(result.ok());
    const DecodedOperation decoded = decode_operation(result.value());
    const auto* operation = std::get_if<ZellixOperation>(&decoded);
    return operation != nullptr ? *operation : ZellixOperation{};
}

// Three sheets "s1" (a chart), "s2" (a chart with an empty title and a
// resolved thread), and "s3" named with three spaces.
struct ThreeSheets {
    automerge::Document doc;
    CommandContext context;

    // The context and the document differ on purpose. The document stores "   " as the name of s3,
    // while context.sheet_names says "Sheet3", and the test expects the label "Sheet3".
    ThreeSheets()
    {
        edit(doc, [](automerge::Transaction& tx) {
            written(doc_add_sheet(tx, "Budget", "s1"));
            written(doc_add_sheet(tx, "Data", "s2"));
            written(doc_add_sheet(tx, "   ", "s3"));
            // The four numbers are read as start column, start row, end column and end row, all
            // zero-based. So 1,2 gives B3 and 3,4 gives D5, as the edit prompt "B3:D5" and the
            // RevealCell{"s1", 1, 2} checked below show.
            written(doc_put_chart(tx, 0, Chart{"k1", "Spend", ChartKind::Line, 1, 2, 3, 4}));
            written(doc_put_chart(tx, 1, Chart{"k2", "", ChartKind::Column, 0, 0, 0, 0}));
            // The thread is anchored at column 2, row 3, which the test expects to be labelled C4.
            // The true flag makes the toggle action read "Reopen comment".
            written(doc_put_comment(tx, 1, CommentThread{"t1", "Ann", "Look", 2, 3, 4, 5, true, {}}));
        });
        context.sheet_names = {"Budget", "Data", "Sheet3"};
        context.sheets = {{"s1", "Budget"}, {"s2", "Data"}, {"s3", "   "}};
        context.commands = {go_to_cell_spec(), toggle_formula_view_spec(false),
                            spec_for_action("sum-selection", "Sum selection", ZellixAction::SetCells{0, "s1", {}})};
        // Only s1 has an active part. Of the three commands, only sum-selection ends up among the
        // range's verbs, so range_commands_of keeps only that one here.
        context.active = ActiveSheetPart{"s1", "B2:D5", range_commands_of(context.commands)};
    }
};

TEST(ResourceTree, ListsSheetsWithTheirRangeChartsAndComments)
{
    ThreeSheets w;
    const std::vector<Resource> tree = build_resource_tree(w.context, w.doc);
    // The tree has a single root, and every sheet hangs below it.
    ASSERT_EQ(tree.size(), 1u);
    const Resource& workbook = tree[0];
    EXPECT_EQ(workbook.id, "zellix.workbook");
    EXPECT_EQ(child_ids(workbook),
              (std::vector<std::string>{"zellix.sheet:s1", "zellix.sheet:s2", "zellix.sheet:s3"}));
    // The third sheet's label comes from context.sheet_names, not from the stored name of three
    // spaces.
    EXPECT_EQ(workbook.children[2].label, "Sheet3");

    const Resource& budget = workbook.children[0];
    EXPECT_EQ(budget.label, "Budget");
    EXPECT_EQ(verbs_of(budget), (std::vector<std::string>{"open", "rename", "delete", "insert-row", "insert-column"}));
    EXPECT_EQ(child_ids(budget), (std::vector<std::string>{"zellix.range:s1:B2:D5", "zellix.chart:s1:k1"}));
    const Resource& range = budget.children[0];
    EXPECT_EQ(range.label, "B2:D5");
    EXPECT_EQ(verbs_of(range), std::vector<std::string>{"sum-selection"});
    // Index 2 is delete, per the verb order checked above.
    EXPECT_TRUE(budget.actions[2].is_destructive);
    EXPECT_EQ(operation_of(budget.actions[0]), ZellixOperation(ZellixOperation::RevealSheet{"s1"}));

    const Resource& chart = budget.children[1];
    EXPECT_EQ(chart.label, "Spend");
    EXPECT_EQ(verbs_of(chart), (std::vector<std::string>{"open", "edit", "delete"}));
    // Opening a chart reveals its start cell, column 1 and row 2, from the fixture's Chart.
    EXPECT_EQ(operation_of(chart.actions[0]), ZellixOperation(ZellixOperation::RevealCell{"s1", 1, 2}));
    // The edit prompt shows the chart's current title, kind and range in the form "title | kind |
    // range". That is the same form the dispatch test feeds back as a value.
    EXPECT_EQ(chart.actions[1].input->prompt, "Current: Spend | line | B3:D5");

    const Resource& data = workbook.children[1];
    EXPECT_EQ(child_ids(data), (std::vector<std::string>{"zellix.chart:s2:k2", "zellix.comment:s2:t1"}));
    // An empty chart title is kept as an empty label, with no fallback.
    EXPECT_EQ(data.children[0].label, "");
    const Resource& thread = data.children[1];
    // A thread's label is its anchor cell: column 2, row 3 gives C4.
    EXPECT_EQ(thread.label, "C4");
    EXPECT_EQ(verbs_of(thread), (std::vector<std::string>{"open", "edit", "reply", "toggle-resolved", "delete"}));
    // The thread is stored as resolved, so the toggle offers to reopen it, and that toggle is not
    // marked destructive.
    EXPECT_EQ(thread.actions[3].label, "Reopen comment");
    EXPECT_FALSE(thread.actions[3].is_destructive);
    EXPECT_TRUE(thread.actions[4].is_destructive);
}

// A tree listed to be shown is the full tree, resource for resource and
// spec for spec, but that below the workbook only the range's specs keep a
// handler.
TEST(ResourceTree, AListingWithoutHandlersDiffersInTheHandlersOnly)
{
    ThreeSheets w;
    const std::vector<Resource> full = build_resource_tree(w.context, w.doc);
    const std::vector<Resource> listed = build_resource_tree(w.context, w.doc, SpecHandlers::omitted);
    // flatten_refs pairs each spec with the resource that holds it. Equal sizes and a matching
    // order let the loop compare the two trees position by position.
    const std::vector<varo_actions::resource::ActionRef> full_refs = varo_actions::resource::flatten_refs(full);
    const std::vector<varo_actions::resource::ActionRef> listed_refs = varo_actions::resource::flatten_refs(listed);
    ASSERT_EQ(listed_refs.size(), full_refs.size());
    for (std::size_t i = 0; i < full_refs.size(); ++i) {
        const Resource& resource = *full_refs[i].resource;
        const ActionSpec& spec = *full_refs[i].spec;
        const ActionSpec& listing = *listed_refs[i].spec;
        SCOPED_TRACE(resource.id + " " + spec.verb);
        EXPECT_EQ(listed_refs[i].resource->id, resource.id);
        EXPECT_EQ(listed_refs[i].resource->kind, resource.kind);
        EXPECT_EQ(listed_refs[i].resource->label, resource.label);
        // Every spec field except the handler is compared in one tuple comparison.
        EXPECT_EQ(std::tie(listing.verb, listing.label, listing.input, listing.operation_type, listing.is_destructive,
                           listing.execution_mode, listing.return_kind),
                  std::tie(spec.verb, spec.label, spec.input, spec.operation_type, spec.is_destructive,
                           spec.execution_mode, spec.return_kind));
        EXPECT_TRUE(spec.handler);
        // Under SpecHandlers::omitted, only workbook and range specs still have a handler. Sheet,
        // chart and comment specs lose theirs.
        const bool keeps_handler = resource.kind == "zellix.workbook" || resource.kind == "zellix.range";
        EXPECT_EQ(static_cast<bool>(listing.handler), keeps_handler);
    }
}

TEST(ResourceTree, NoSheetHasARangeWithoutAnActivePart)
{
    ThreeSheets w;
    // Clearing the active part leaves every sheet without a range child.
    w.context.active.reset();
    const std::vector<Resource> tree = build_resource_tree(w.context, w.doc);
    for (const Resource& sheet : tree[0].children) {
        for (const Resource& child : sheet.children) {
            EXPECT_NE(child.kind, "zellix.range") << sheet.id;
        }
    }
}

// The caches still list the sheets in their old order after a peer moved
// one: each sheet lists its own charts, found by its identity.
TEST(ResourceTree, AnnotationsFollowTheSheetAfterAConcurrentMove)
{
    ThreeSheets w;
    // The peer moves s2 (index 1) to the front. After the merge, the document order is s2, s1, s3,
    // while context.sheets still lists s1 first.
    automerge::Document peer = w.doc.fork();
    edit(peer, [](automerge::Transaction& tx) { written(doc_move_sheet(tx, 1, 0)); });
    ASSERT_TRUE(w.doc.merge(peer));
    ASSERT_EQ(doc_find_sheet_by_id(w.doc, "s2"), 0u);

    // Children follow the context's order. Each sheet still finds its own charts and comments by
    // identity, so s1 keeps k1 even though it now sits at document index 1.
    const Resource workbook = build_resource_tree(w.context, w.doc)[0];
    EXPECT_EQ(child_ids(workbook.children[0]), (std::vector<std::string>{"zellix.range:s1:B2:D5", "zellix.chart:s1:k1"}));
    EXPECT_EQ(child_ids(workbook.children[1]), (std::vector<std::string>{"zellix.chart:s2:k2", "zellix.comment:s2:t1"}));
}

TEST(ResourceTree, ASheetGoneFromTheDocumentIsListedWithoutAnnotations)
{
    ThreeSheets w;
    // The deletion removes s2 from the document, but the context still lists it. It stays in the
    // tree with its id and no children, and it has no range because only s1 is active.
    edit(w.doc, [](automerge::Transaction& tx) { written(doc_delete_sheet(tx, 1)); });
    const Resource workbook = build_resource_tree(w.context, w.doc)[0];
    EXPECT_EQ(workbook.children[1].id, "zellix.sheet:s2");
    EXPECT_TRUE(workbook.children[1].children.empty());
}

// What the handlers build reaches the user as the refusal of validation.
TEST(ActionSpecDispatch, BadArgumentsAreRefusedWhenApplied)
{
    const std::string sheet_id = fresh_uuid();
    const std::string chart_id = fresh_uuid();
    automerge::Document doc = test::one_sheet_document("Sheet1", sheet_id);
    edit(doc, [&](automerge::Transaction& tx) { written(doc_put_chart(tx, 0, Chart{chart_id, "T", ChartKind::Line, 0, 0, 1, 1})); });
    varo_actions::action::ActionRegistry registry;
    register_action_decoder(registry);
    // Passes the text as the "value" argument and dispatches the encoded result against doc. It
    // returns "applied" on success or the refusal's display text. Successful dispatches change
    // doc, so the calls below run in sequence against the edited document.
    const auto dispatch = [&](const ActionSpec& spec, std::string value) {
        const HandlerResult encoded = spec.invoke(ActionArgs{{"value", std::move(value)}});
        EXPECT_TRUE(encoded.ok());
        varo_actions::executor::LocalTransport transport;
        const auto report = varo_actions::executor::dispatch_encoded(registry, doc, encoded.value(), transport, {});
        return report.ok() ? std::string("applied") : report.error().display_text();
    };
    const ActionSpec edit_chart = edit_chart_spec(0, sheet_id, chart_id, "");
    // The value has the same "title | kind | range" form as the edit prompt. With kind pie the
    // payload is refused, and the same text with kind column applies.
    EXPECT_EQ(dispatch(edit_chart, "Q1 | pie | A1:B3"), "chart payload is invalid");
    EXPECT_EQ(dispatch(edit_chart, "Q1 | column | A1:B3"), "applied");
    const ActionSpec insert_column = insert_column_spec(0, sheet_id);
    // XFD is column index 16383, the last the cell keys allow. XFE at 16384 lies outside the grid,
    // while XFC is accepted.
    EXPECT_EQ(dispatch(insert_column, "XFE"), "column insertion position is outside the workbook grid");
    EXPECT_EQ(dispatch(insert_column, "XFC"), "applied");
    // A name of only spaces is refused with the same message as an empty name.
    EXPECT_EQ(dispatch(rename_sheet_spec(0, sheet_id), "  "), dispatch(rename_sheet_spec(0, sheet_id), ""));
    EXPECT_NE(dispatch(rename_sheet_spec(0, sheet_id), "  "), "applied");
    // Index 0 exists, but the sheet id does not match the sheet there, so the identity check
    // refuses the insertion.
    EXPECT_EQ(dispatch(insert_row_spec(0, "not-a-sheet"), "3"), "sheet target no longer matches its identity");
}

} // namespace
} // namespace zellix
