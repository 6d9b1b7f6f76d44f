/*
 * Tests the action specs, each an ActionSpec with a verb, a label, an optional input description
 * and an invoke handler that turns ActionArgs into an encoded action or operation. The tests also
 * cover cell resource ids, the cell and workbook resources, and their labels. The helpers decode
 * handler output back into a ZellixAction or ZellixOperation so that whole values can be compared.
 * In the cases shown, a spec does not refuse bad input. It turns it into a row or column of 0, an
 * empty name, or a chart of kind "invalid", and leaves the refusal to later validation.
 */
#include "actions/action_json.hpp"
#include "actions/action_specs.hpp"
#include "actions/command_context.hpp"
#include "actions/resource_ids.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using varo_actions::resource::Execution;
using varo_actions::resource::Returns;

// Labels and prompts that ask for input end with this character.
const std::string ellipsis = "\xe2\x80\xa6";

// The action a handler built, read back from its payload.
ZellixAction built_action(const HandlerResult& result)
{
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in void functions.
    // On failure a default action is returned, so the caller's comparison also fails instead of
    // the test crashing.
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.value().kind, zellix_action_kind);
    auto action = deserialize_action(varo_actions::action::payload_text(result.value()));
    EXPECT_TRUE(action.has_value()) << varo_actions::action::payload_text(result.value());
    return action.has_value() ? *action : ZellixAction{};
}

ZellixOperation built_operation(const HandlerResult& result)
{
    EXPECT_TRUE(result.ok());
    // The decoded value must hold a ZellixOperation; NotAnOperation or a decode failure leaves the
    // pointer null and a default operation is returned.
    const DecodedOperation decoded = decode_operation(result.value());
    const auto* operation = std::get_if<ZellixOperation>(&decoded);
    EXPECT_NE(operation, nullptr) << result.value().kind;
    return operation != nullptr ? *operation : ZellixOperation{};
}

// With no text, the "value" key is left unset, which is a different case from an empty string.
ActionArgs value_arg(std::optional<std::string> text)
{
    ActionArgs args;
    if (text) {
        args.set("value", *text);
    }
    return args;
}

// A row number n becomes the zero-based index n - 1. A leading plus sign, leading zeros and
// surrounding whitespace, including the multibyte prefix in one case, are accepted. Zero, negative
// numbers, decimals, exponents, doubled signs, trailing letters, empty text and a missing argument
// all give index 0. The largest 32-bit value, "4294967295", gives 4294967294, while "4294967296"
// overflows and also gives 0.
TEST(InsertRowSpec, ReadsOneBasedRowNumbers)
{
    const struct {
        std::optional<std::string> text;
        std::uint32_t at;
    } cases[] = {
        {"5", 4},          {"1", 0},          {"0", 0},        {"+5", 4},           {"-3", 0},
        {" 7 ", 6},        {"\xe2\x80\x83" "7\t", 6},            {"007", 6},          {"4294967295", 4294967294},
        {"4294967296", 0}, {"99999999999999999999", 0},          {"5x", 0},           {"five", 0},
        {"5.0", 0},        {"1e3", 0},        {"++5", 0},      {"", 0},             {std::nullopt, 0},
    };
    const ActionSpec spec = insert_row_spec(2, "s");
    EXPECT_EQ(spec.verb, "insert-row");
    EXPECT_EQ(spec.label, "Insert row above" + ellipsis);
    ASSERT_TRUE(spec.input);
    EXPECT_EQ(spec.input->name, "value");
    EXPECT_EQ(spec.input->label, "Row");
    EXPECT_EQ(spec.input->prompt, "1-based row number (e.g. 5)");
    // Each invocation builds an InsertRow for the sheet index and id the spec was made with, here
    // 2 and "s".
    for (const auto& c : cases) {
        EXPECT_EQ(built_action(spec.invoke(value_arg(c.text))), ZellixAction(ZellixAction::InsertRow{2, "s", c.at}))
            << (c.text ? *c.text : "(absent)");
    }
}

// Column letters are read in either case as bijective base 26, then reduced by one: "AA" gives 26
// and "XFD" gives 24*676 + 6*26 + 4 - 1 = 16383. A cell reference, digits, "$", empty text, or
// letters too long for 32 bits give column 0.
TEST(InsertColumnSpec, ReadsColumnLettersInEitherCase)
{
    const struct {
        std::string text;
        std::uint32_t at;
    } cases[] = {
        {"c", 2}, {"C", 2}, {"AA", 26}, {"aA", 26}, {" b ", 1}, {"XFD", 16383},
        {"XFE", 16384}, // past the grid: passed on, and refused when applied
        {"C3", 0}, {"3", 0}, {"", 0}, {"$C", 0}, {"ZZZZZZZZ", 0} /* past 32 bits */,
    };
    const ActionSpec spec = insert_column_spec(1, "s");
    EXPECT_EQ(spec.label, "Insert column left" + ellipsis);
    EXPECT_EQ(spec.input->prompt, "column letter (e.g. C)");
    for (const auto& c : cases) {
        EXPECT_EQ(built_action(spec.invoke(value_arg(c.text))), ZellixAction(ZellixAction::InsertColumn{1, "s", c.at}))
            << c.text;
    }
}

// A name that is blank or absent becomes "Sheet" followed by the sheet count plus one, so a count
// of 3 gives "Sheet4". Other names are trimmed of surrounding whitespace.
TEST(NewSheetSpec, TrimsTheNameAndNamesABlankOneAfterTheSheetCount)
{
    const ActionSpec spec = new_sheet_spec(3);
    EXPECT_EQ(spec.input->prompt, "sheet name" + ellipsis);
    for (const auto& [text, name] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {"  ", "Sheet4"}, {std::nullopt, "Sheet4"}, {" Budget\t", "Budget"}}) {
        const ZellixAction action = built_action(spec.invoke(value_arg(text)));
        const auto* add = std::get_if<ZellixAction::AddSheet>(&action.value);
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->name, name);
        // Only the length is checked, because the new sheet id is random.
        EXPECT_EQ(add->new_sheet_id.size(), 36u);
    }
    // Each invocation draws a fresh identity.
    const auto first = std::get<ZellixAction::AddSheet>(built_action(spec.invoke({})).value);
    const auto second = std::get<ZellixAction::AddSheet>(built_action(spec.invoke({})).value);
    EXPECT_NE(first.new_sheet_id, second.new_sheet_id);
}

// Text arguments are trimmed, and a blank one becomes "" instead of being refused. The reply spec
// also fixes the author as "You" and draws a new reply id.
TEST(TextSpecs, TrimNamesAndBodiesAndPassBlanksOnToValidation)
{
    EXPECT_EQ(built_action(rename_sheet_spec(4, "s").invoke(value_arg("  Q2 "))),
              ZellixAction(ZellixAction::RenameSheet{4, "s", "Q2"}));
    EXPECT_EQ(built_action(rename_sheet_spec(4, "s").invoke(value_arg(" "))),
              ZellixAction(ZellixAction::RenameSheet{4, "s", ""}));
    EXPECT_EQ(built_action(edit_comment_spec(1, "s", "c").invoke(value_arg(" fixed "))),
              ZellixAction(ZellixAction::EditComment{1, "s", "c", "fixed"}));
    const ZellixAction reply = built_action(reply_comment_spec(1, "s", "c").invoke(value_arg(" ok ")));
    const auto& r = std::get<ZellixAction::ReplyComment>(reply.value);
    EXPECT_EQ((std::vector<std::string>{r.sheet_id, r.comment_id, r.author, r.body}),
              (std::vector<std::string>{"s", "c", "You", "ok"}));
    EXPECT_EQ(r.reply_id.size(), 36u);
}

TEST(EditChartSpec, ReadsTheArgumentOrBuildsAnInvalidChart)
{
    // The prompt shows the chart's current values in the same "title | type | range" form the
    // input expects: columns 0-1 and rows 0-4 appear as "A1:B5".
    const ActionSpec spec = edit_chart_spec(2, "s", "c", chart_prompt_value("Sales", "line", 0, 0, 1, 4));
    EXPECT_EQ(spec.input->label, "Title | type | source range");
    EXPECT_EQ(spec.input->prompt, "Current: Sales | line | A1:B5");
    // The reversed range "B5:A1" is normalised to start 0,0 and end 1,4.
    EXPECT_EQ(built_action(spec.invoke(value_arg("Costs | column | B5:A1"))),
              ZellixAction(ZellixAction::PutChart{2, "s", "c", "Costs", "column", 0, 0, 1, 4}));
    // An unknown type, a missing part or an absent argument all build a chart of kind "invalid"
    // with an empty title and a start of 1,1 that lies after its end of 0,0.
    for (const std::optional<std::string>& bad : {std::optional<std::string>("Q1 | pie | A1:B3"),
                                                  std::optional<std::string>("Q1"), std::optional<std::string>()}) {
        EXPECT_EQ(built_action(spec.invoke(value_arg(bad))),
                  ZellixAction(ZellixAction::PutChart{2, "s", "c", "", "invalid", 1, 1, 0, 0}));
    }
}

// Beyond the metadata, a blank or absent path becomes "path":null, which leaves the choice to the
// file picker. Any other path is kept exactly, leading space included.
TEST(FileOperationSpecs, KeepThePathAsGivenAndLeaveABlankOneToTheChooser)
{
    const ActionSpec spec = file_operation_spec("import-csv", "Import CSV", 0);
    ASSERT_TRUE(spec.operation_type);
    EXPECT_EQ(spec.operation_type->kind, zellix_operation_kind);
    EXPECT_EQ(spec.operation_type->operation_kind, operation_kinds::file);
    EXPECT_EQ(spec.execution_mode, Execution::lifecycle);
    EXPECT_EQ(spec.return_kind, Returns::outcome);
    ASSERT_TRUE(spec.input);
    EXPECT_EQ(spec.input->name, "path");
    EXPECT_EQ(spec.input->label, "Direct spreadsheet path");
    EXPECT_EQ(spec.input->prompt, "path (omit to use the system file picker)");
    EXPECT_FALSE(spec.input->required);

    const auto path_of = [&](std::optional<std::string> path) {
        ActionArgs args;
        if (path) {
            args.set("path", *path);
        }
        const HandlerResult result = spec.invoke(args);
        EXPECT_TRUE(result.ok());
        return std::string(varo_actions::action::payload_text(result.value()));
    };
    EXPECT_EQ(path_of("   "), R"({"ImportCsv":{"path":null}})");
    EXPECT_EQ(path_of(std::nullopt), R"({"ImportCsv":{"path":null}})");
    EXPECT_EQ(path_of(" /tmp/a b.csv"), R"({"ImportCsv":{"path":" /tmp/a b.csv"}})");

    // The handler maps indexes 0 to 5 to the three imports and then the three exports. The seventh
    // entry, checked at index 6, shows that any larger index falls back to ExportOds.
    const std::vector<ZellixOperation> by_index{
        ZellixOperation::ImportCsv{"p"},  ZellixOperation::ImportXlsx{"p"}, ZellixOperation::ImportOds{"p"},
        ZellixOperation::ExportCsv{"p"},  ZellixOperation::ExportXlsx{"p"}, ZellixOperation::ExportOds{"p"},
        ZellixOperation::ExportOds{"p"}, // any index past the last
    };
    for (std::size_t i = 0; i < by_index.size(); ++i) {
        EXPECT_EQ(built_operation(enforced_file_operation_handler(i, ActionArgs{{"path", "p"}})), by_index[i]) << i;
    }
}

// Fixed specs ignore their arguments, so invoking with and without a value gives identical
// encodings.
TEST(FixedSpecs, ReturnTheSameEncodingWhateverTheArguments)
{
    const ActionSpec spec = delete_action_spec("delete", "Delete sheet", ZellixAction::DeleteSheet{1, "s"});
    EXPECT_TRUE(spec.is_destructive);
    EXPECT_FALSE(spec.operation_type);
    const HandlerResult plain = spec.invoke({});
    const HandlerResult with_value = spec.invoke(value_arg("ignored"));
    ASSERT_TRUE(plain.ok() && with_value.ok());
    EXPECT_EQ(plain.value(), with_value.value());
    EXPECT_EQ(built_action(plain), ZellixAction(ZellixAction::DeleteSheet{1, "s"}));

    // Built by the same builder, "toggle-resolved" is not destructive.
    EXPECT_FALSE(delete_action_spec("toggle-resolved", "Reopen comment",
                                    ZellixAction::SetCommentResolved{0, "s", "c", false})
                     .is_destructive);

    // The operation kind passed in becomes the spec's operation_type kind.
    const ActionSpec open = operation_action_spec("open", "Open cell", operation_kinds::other,
                                                  ZellixOperation::RevealCell{"s", 27, 9});
    EXPECT_EQ(open.operation_type->operation_kind, operation_kinds::other);
    EXPECT_EQ(built_operation(open.invoke({})), ZellixOperation(ZellixOperation::RevealCell{"s", 27, 9}));
}

TEST(GoToCellSpec, PassesTheReferenceUnchanged)
{
    const ActionSpec spec = go_to_cell_spec();
    EXPECT_EQ(spec.label, "Go to cell" + ellipsis);
    EXPECT_EQ(spec.input->label, "Cell reference");
    EXPECT_EQ(spec.input->prompt, "e.g. B12");
    EXPECT_EQ(spec.operation_type->operation_kind, operation_kinds::other);
    // The reference " b12 " reaches GoToCell unchanged: it is neither trimmed nor upper-cased
    // here.
    EXPECT_EQ(built_operation(spec.invoke(value_arg(" b12 "))), ZellixOperation(ZellixOperation::GoToCell{" b12 "}));
}

// Ids have the form "zellix.cell:<sheet>:<col>:<row>". The cases show that the last two
// colon-separated fields are the numbers, so a sheet id may contain colons or be empty. The
// numbers accept a plus sign and leading zeros but not a minus sign, spaces, empty text or values
// past 32 bits. Fewer than three fields after the prefix, or a different prefix, gives nullopt.
TEST(ResourceIds, CellIdsReadBackWithColonsInsideTheIdentity)
{
    EXPECT_EQ(cell_resource_id("s", 27, 9), "zellix.cell:s:27:9");
    const struct {
        std::string id;
        std::optional<std::string> sheet;
        std::uint32_t col;
        std::uint32_t row;
    } cases[] = {
        {"zellix.cell:s:27:9", "s", 27, 9},
        {"zellix.cell:a:b:1:2", "a:b", 1, 2},
        {"zellix.cell::0:0", "", 0, 0},
        {"zellix.cell:s:+1:007", "s", 1, 7},
        {"zellix.cell:s:4294967295:0", "s", 4294967295u, 0},
        {"zellix.cell:s:4294967296:0", std::nullopt, 0, 0},
        {"zellix.cell:s:-1:0", std::nullopt, 0, 0},
        {"zellix.cell:s:1", std::nullopt, 0, 0},
        {"zellix.cell:s:1:", std::nullopt, 0, 0},
        {"zellix.cell:1:2", std::nullopt, 0, 0},
        {"zellix.cell:s: 1:2", std::nullopt, 0, 0},
        {"zellix.sheet:s:1:2", std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        const std::optional<CellId> id = parse_cell_resource_id(c.id);
        ASSERT_EQ(id.has_value(), c.sheet.has_value()) << c.id;
        if (id) {
            EXPECT_EQ(std::string(id->sheet_id), *c.sheet) << c.id;
            EXPECT_EQ(id->col, c.col) << c.id;
            EXPECT_EQ(id->row, c.row) << c.id;
        }
    }
}

TEST(CellResource, IsLabelledInA1FormAndRevealsItsCell)
{
    // The label is in A1 form: column 27 is "AB" (26 is "AA") and the zero-based row 9 is row 10.
    const Resource cell = cell_resource("s", 27, 9);
    EXPECT_EQ(cell.id, "zellix.cell:s:27:9");
    EXPECT_EQ(cell.kind, "zellix.cell");
    EXPECT_EQ(cell.label, "AB10");
    ASSERT_EQ(cell.actions.size(), 1u);
    EXPECT_EQ(cell.actions[0].verb, "open");
    EXPECT_EQ(cell.actions[0].label, "Open cell");
    EXPECT_EQ(built_operation(cell.actions[0].invoke({})), ZellixOperation(ZellixOperation::RevealCell{"s", 27, 9}));
    // An action address is the resource id followed by "#" and the verb.
    EXPECT_EQ(open_cell_address("s", 27, 9).encode(), "zellix.cell:s:27:9#open");
}

// The workbook lists the context's commands in their given order, then the six file operations,
// then "commands" and "new-sheet".
TEST(WorkbookResource, ListsTheCommandsThenFileOperationsPaletteAndNewSheet)
{
    CommandContext context;
    context.sheet_names = {"A", "B"};
    context.commands.push_back(go_to_cell_spec());
    context.commands.push_back(toggle_formula_view_spec(true));
    const Resource workbook = workbook_resource(context);
    std::vector<std::string> verbs;
    for (const ActionSpec& spec : workbook.actions) {
        verbs.push_back(spec.verb);
    }
    EXPECT_EQ(verbs, (std::vector<std::string>{"go-to-cell", "toggle-formula-view", "import-csv", "import-xlsx",
                                               "import-ods", "export-csv", "export-xlsx", "export-ods", "commands",
                                               "new-sheet"}));
    // toggle_formula_view_spec(true) is labelled "Hide formulas".
    EXPECT_EQ(workbook.actions[1].label, "Hide formulas");
    // Neither go-to-cell nor the formula toggle counts as a range command.
    EXPECT_TRUE(range_commands_of(context.commands).empty());
    // "new-sheet" counts the names held when the list was made.
    const auto add = std::get<ZellixAction::AddSheet>(built_action(workbook.actions.back().invoke({})).value);
    EXPECT_EQ(add.name, "Sheet3");
    // sheet_label replaces only a blank name, with "Sheet" and the count plus one. A non-blank
    // name is returned untrimmed.
    EXPECT_EQ(sheet_label("   ", 2), "Sheet3");
    EXPECT_EQ(sheet_label(" x ", 2), " x ");
}

} // namespace
} // namespace zellix
