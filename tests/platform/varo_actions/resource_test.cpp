/*
 * Tests the resource tree of actions and its flattening, ActionSpec's builder setters, and the
 * Handler wrapper that turns failures into ActionError values. flatten walks each tree depth
 * first, listing a resource's own actions before its children's, and copies each spec with the
 * resource's id, kind and label. derive_input and enforce_operation_type are checked against
 * handlers and results built in the test.
 */
#include "varo_actions/resource.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace varo_actions::resource {
namespace {

using action::ActionError;
using action::EncodedAction;

EncodedAction encoded(std::string kind, std::string payload)
{
    return EncodedAction{std::move(kind), std::vector<std::uint8_t>(payload.begin(), payload.end())};
}

// Ignores its arguments and always encodes a test.action carrying this payload, so each handler
// can be told apart by its payload.
Handler fixed(std::string payload)
{
    return [payload](const params::ActionArgs&) { return encoded("test.action", payload); };
}

TEST(Resource, ChildrenAndActionsKeepTheirOrderAndFlattenDepthFirst)
{
    // Setters are called in place on this lvalue and chained on temporaries below; both forms must
    // keep insertion order.
    Resource sheet("sheet:1", "sheet", "Sheet1");
    sheet.with_action(ActionSpec::action("open", "Open", fixed("o")));
    // range:1 is added between sheet:1's two actions, yet its action is listed after both.
    sheet.with_child(Resource("range:1", "range", "A1").with_action(ActionSpec::action("sum", "Sum", fixed("s"))));
    sheet.with_action(ActionSpec::action("delete", "Delete", fixed("d")).destructive());

    const std::vector<Resource> trees{
        Resource("wb", "workbook", "Workbook")
            .with_action(ActionSpec::action("new", "New", fixed("n")))
            .with_child(std::move(sheet))
            .with_child(Resource("sheet:2", "sheet", "Sheet2").with_action(ActionSpec::action("open", "Open", fixed("p")))),
        Resource("other", "other", "Other").with_action(ActionSpec::action("x", "X", fixed("x"))),
    };

    std::vector<std::string> seen;
    for (const FlatAction& flat : flatten(trees)) {
        seen.push_back(flat.resource_id + "/" + flat.verb);
        EXPECT_EQ(flat.verb, flat.spec.verb);
    }
    // A resource's own actions first, then its children's, in order.
    EXPECT_EQ(seen, (std::vector<std::string>{"wb/new", "sheet:1/open", "sheet:1/delete", "range:1/sum",
                                              "sheet:2/open", "other/x"}));

    const std::vector<FlatAction> flat = flatten(trees);
    // Index 2 is sheet:1/delete and index 1 is sheet:1/open.
    EXPECT_TRUE(flat[2].spec.is_destructive);
    EXPECT_FALSE(flat[1].spec.is_destructive);
    EXPECT_EQ(flat[3].resource_label, "A1");
    EXPECT_EQ(flat[3].resource_kind, "range");
    // invoke runs the copied handler with empty arguments.
    const HandlerResult invoked = flat[3].spec.invoke({});
    ASSERT_TRUE(invoked.ok());
    EXPECT_EQ(invoked.value(), encoded("test.action", "s"));
    // The flat copy shares the tree's handler object.
    EXPECT_TRUE(flat[3].spec.handler.shares_function_with(trees[0].children[0].children[0].actions[0].handler));
}

TEST(ActionSpec, SettersWorkInPlaceAndInChains)
{
    // An operation carries an operation type as a kind string plus a number; plain actions carry
    // none.
    ActionSpec named = ActionSpec::operation("import-csv", "Import CSV", {"zellix.operation", 1}, fixed("i"));
    named.execution(Execution::lifecycle).returns(Returns::outcome);
    EXPECT_EQ(named.execution_mode, Execution::lifecycle);
    EXPECT_EQ(named.return_kind, Returns::outcome);
    EXPECT_FALSE(named.is_destructive);
    EXPECT_EQ(named.operation_type, (OperationType{"zellix.operation", 1}));

    const ActionSpec chained = ActionSpec::action("delete", "Delete sheet", fixed("d"))
                                   .destructive()
                                   .with_input({"value", "Name", "sheet name…", true});
    EXPECT_TRUE(chained.is_destructive);
    ASSERT_TRUE(chained.input.has_value());
    EXPECT_EQ(chained.input->prompt, "sheet name…");
    EXPECT_EQ(chained.operation_type, std::nullopt);
}

TEST(Handler, FailuresAreErrorValues)
{
    // A default Handler holds no function; calling it yields an Encode error rather than throwing.
    const HandlerResult empty = Handler{}({});
    ASSERT_FALSE(empty.ok());
    EXPECT_NE(empty.error().get_if<ActionError::Encode>(), nullptr);

    const Handler throwing = [](const params::ActionArgs&) -> HandlerResult { throw std::runtime_error("boom"); };
    // An exception from the function becomes an Encode error with its message.
    const HandlerResult thrown = throwing({});
    ASSERT_FALSE(thrown.ok());
    EXPECT_EQ(thrown.error(), ActionError(ActionError::Encode{"boom"}));

    // A returned error passes through unchanged.
    const Handler refusing = [](const params::ActionArgs&) -> HandlerResult { return ActionError::Refused{"no"}; };
    EXPECT_EQ(refusing({}).error().display_text(), "no");
}

TEST(DeriveInput, TheArgumentIsOptionalWhenTheHandlerRunsWithoutIt)
{
    // Runs without "path" by falling back to "picker".
    const Handler optional_path = [](const params::ActionArgs& args) {
        return encoded("zellix.operation", args.text("path").value_or("picker"));
    };
    const Handler needs_path = [](const params::ActionArgs& args) -> HandlerResult {
        if (!args.text("path")) {
            return ActionError::Refused{"a path is required"};
        }
        return encoded("zellix.operation", *args.text("path"));
    };
    // Whether the input is required is judged by running the handler without the argument: success
    // gives false, a refusal gives true.
    EXPECT_EQ(derive_input("path", "Direct spreadsheet path", "path…", optional_path),
              (ActionInput{"path", "Direct spreadsheet path", "path…", false}));
    EXPECT_TRUE(derive_input("path", "Path", "", needs_path).required);
}

TEST(EnforceOperationType, OnlyTheExpectedKindPasses)
{
    // A matching kind passes the value through unchanged.
    const HandlerResult same = enforce_operation_type(encoded("zellix.operation", "\"X\""), "zellix.operation");
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(same.value(), encoded("zellix.operation", "\"X\""));

    const HandlerResult other = enforce_operation_type(encoded("zellix.action", "{}"), "zellix.operation");
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error().display_text(),
              "could not encode action: expected an action of kind zellix.operation, got zellix.action");

    // An error result is passed on as it is, without a kind check.
    const HandlerResult failed = enforce_operation_type(ActionError::Refused{"r"}, "zellix.operation");
    EXPECT_EQ(failed.error(), ActionError(ActionError::Refused{"r"}));
}

} // namespace
} // namespace varo_actions::resource
