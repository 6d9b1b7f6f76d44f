/*
 * Builds the action specs whose handlers turn an invocation's arguments into encoded actions or
 * operations. Fixed specs capture a finished ZellixAction or ZellixOperation and encode it again
 * on every run. Text specs bind identities when the spec is built, through bound_text_spec, and
 * hand the "value" argument to a handler function that trims or parses it. File specs map an index
 * to one of six import or export operations. Listings are the same specs with an empty Handler.
 * Where expect_encoded is used, an encoding failure ends the process instead of returning an
 * error.
 */
#include "actions/action_specs.hpp"

#include "actions/action_builders.hpp"
#include "actions/chart_argument.hpp"
#include "actions/resource_ids.hpp"
#include "base/a1.hpp"
#include "base/unicode_text.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace zellix {
namespace {

using varo_actions::resource::ActionInput;
using varo_actions::resource::Execution;
using varo_actions::resource::OperationType;
using varo_actions::resource::Returns;

// Encoding fails only when memory runs out; the sentence says which
// promise broke.
[[noreturn]] void end_process(const char* sentence)
{
    std::fputs(sentence, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

// Unwraps an encoding result and ends the process with `sentence` when it failed, so a handler
// that uses this never returns the Encode error.
EncodedAction expect_encoded(varo_actions::Result<EncodedAction> encoded, const char* sentence)
{
    if (!encoded.ok()) {
        end_process(sentence);
    }
    return std::move(encoded).value();
}

// Pairs the zellix operation kind name with a numeric class such as operation_kinds::file or
// operation_kinds::other.
OperationType operation_type(std::uint8_t operation_kind)
{
    return OperationType{std::string(zellix_operation_kind), operation_kind};
}

// An absent "value" argument reads as the empty string, so text handlers never see a missing
// value.
std::string value_text(const ActionArgs& args) { return args.text("value").value_or(std::string()); }

std::string trimmed(std::string_view text) { return std::string(text::trim_white_space(text)); }

// A handler that passes the "value" argument to `build`.
template <typename Build>
Handler text_argument_handler(Build build)
{
    // `build` is moved into the closure and runs on each invocation; every argument except "value"
    // is ignored.
    return Handler([build = std::move(build)](const ActionArgs& args) -> HandlerResult {
        return build(value_text(args));
    });
}

ActionInput value_input(std::string label, std::string prompt)
{
    // Every text spec names its input "value", which is the name value_text reads.
    return ActionInput{"value", std::move(label), std::move(prompt), true};
}

// A value as a handler keeps it: a text view as its own copy.
template <typename T>
T kept(T value)
{
    // Values that are not text pass through unchanged; views take the string_view overload below,
    // so a capture never refers to the caller's buffer once the spec outlives it.
    return value;
}
std::string kept(std::string_view text) { return std::string(text); }

// An action spec whose handler passes the values bound now (texts copied),
// then the "value" argument, to `build`; none when handlers are omitted.
template <typename Build, typename... Bound>
ActionSpec bound_text_spec(std::string verb, std::string label, ActionInput input, SpecHandlers handlers, Build build,
                           Bound... bound)
{
    // This stays an empty Handler when handlers are omitted, which makes the spec a listing only.
    Handler handler;
    if (handlers == SpecHandlers::made) {
        // Bound values are captured and passed in parameter order, then the text; for
        // rename_sheet_spec that is build(sheet, sheet_id, text).
        handler = text_argument_handler(
            [build, ... bound = kept(bound)](const std::string& text) { return build(bound..., text); });
    }
    // Named, so the action is made in place and not moved out of a temporary.
    ActionSpec spec = ActionSpec::action(std::move(verb), std::move(label), std::move(handler));
    spec.with_input(std::move(input));
    return spec;
}

// Each import and export variant takes only the optional path, so this one template makes all six
// entries of file_operations.
template <typename Operation>
ZellixOperation file_operation(std::optional<std::string> path)
{
    return Operation{std::move(path)};
}

// The file operations by their index.
constexpr std::array<ZellixOperation (*)(std::optional<std::string>), 6> file_operations{
    file_operation<ZellixOperation::ImportCsv>,  file_operation<ZellixOperation::ImportXlsx>,
    file_operation<ZellixOperation::ImportOds>,  file_operation<ZellixOperation::ExportCsv>,
    file_operation<ZellixOperation::ExportXlsx>, file_operation<ZellixOperation::ExportOds>,
};

// Shared by the "Name" inputs of the new-sheet and rename specs.
constexpr const char* sheet_name_prompt = "sheet name\xe2\x80\xa6";

} // namespace

ActionSpec spec_for_action(std::string verb, std::string label, ZellixAction action)
{
    // The action is moved into the handler and encoded on each run; the encode result, failure
    // included, is what the handler returns.
    return ActionSpec::action(std::move(verb), std::move(label),
                              Handler([action = std::move(action)](const ActionArgs&) -> HandlerResult {
                                  return encode_action(zellix_action_kind, action);
                              }));
}

ActionSpec delete_action_listing(std::string verb, std::string label)
{
    // This is read before `verb` is moved into the spec. Only the exact verb "delete" marks the
    // spec destructive, so "Delete" or "remove" does not.
    const bool destructive = verb == "delete";
    ActionSpec spec = ActionSpec::action(std::move(verb), std::move(label), Handler{});
    if (destructive) {
        spec.destructive();
    }
    return spec;
}

ActionSpec delete_action_spec(std::string verb, std::string label, ZellixAction action)
{
    ActionSpec spec = delete_action_listing(std::move(verb), std::move(label));
    // Replaces the listing's empty handler, so the spec and its listing share verb, label and
    // destructive flag.
    spec.handler = Handler([action = std::move(action)](const ActionArgs&) -> HandlerResult {
        return encode_zellix_action(action);
    });
    return spec;
}

ActionSpec operation_action_listing(std::string verb, std::string label, std::uint8_t operation_kind)
{
    return ActionSpec::operation(std::move(verb), std::move(label), operation_type(operation_kind), Handler{});
}

ActionSpec operation_action_spec(std::string verb, std::string label, std::uint8_t operation_kind,
                                 ZellixOperation operation)
{
    // The listing supplies verb, label and operation type; only the handler is added here.
    ActionSpec spec = operation_action_listing(std::move(verb), std::move(label), operation_kind);
    spec.handler = Handler([operation = std::move(operation)](const ActionArgs&) -> HandlerResult {
        return encode_operation(zellix_operation_kind, operation);
    });
    return spec;
}

// ---------------------------------------------------------------- file operations

HandlerResult file_operation_handler(std::size_t operation_index, const ActionArgs& args)
{
    // A path of white space only becomes no path, while a path with content is kept untrimmed, so
    // "  a.csv " stays as given.
    std::optional<std::string> path = args.text("path");
    if (path && text::trim_white_space(*path).empty()) {
        path.reset();
    }
    // Clamps the index, so any index of 5 or more selects ExportOds and the table is never read
    // past its end.
    const std::size_t chosen = std::min(operation_index, file_operations.size() - 1);
    const ZellixOperation operation = file_operations[chosen](std::move(path));
    return expect_encoded(encode_operation(zellix_operation_kind, operation), "sheet operation serializes");
}

HandlerResult enforced_file_operation_handler(std::size_t operation_index, const ActionArgs& args)
{
    return varo_actions::resource::enforce_operation_type(file_operation_handler(operation_index, args),
                                                          zellix_operation_kind);
}

ActionSpec file_operation_spec(std::string verb, std::string label, std::size_t operation_index)
{
    // derive_input below reads `handler` before it is moved into the spec; swapping those two
    // steps would hand derive_input a moved-from handler.
    Handler handler([operation_index](const ActionArgs& args) {
        return enforced_file_operation_handler(operation_index, args);
    });
    ActionInput input = varo_actions::resource::derive_input(
        "path", "Direct spreadsheet path", "path (omit to use the system file picker)", handler);
    // File operations use the operation_kinds::file class, run under the lifecycle execution mode
    // and return an outcome.
    return ActionSpec::operation(std::move(verb), std::move(label), operation_type(operation_kinds::file),
                                 std::move(handler))
        .with_input(std::move(input))
        .execution(Execution::lifecycle)
        .returns(Returns::outcome);
}

// ---------------------------------------------------------------- text handlers

EncodedAction new_sheet_handler(std::size_t sheet_count, std::string_view text)
{
    // Example: with 3 sheets and a blank or white-space text, the name is "Sheet4".
    std::string name = trimmed(text);
    if (name.empty()) {
        name = "Sheet" + std::to_string(static_cast<unsigned long long>(sheet_count) + 1);
    }
    return encode_zellix_action(make_add_sheet_action(std::move(name)));
}

EncodedAction rename_sheet_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view text)
{
    // The trimmed name is passed even when empty; no default name applies here as it does for a
    // new sheet.
    return encode_zellix_action(make_rename_sheet_action(sheet, std::string(sheet_id), trimmed(text)));
}

std::uint32_t insert_row_position(std::string_view text) noexcept
{
    // Example: "5" gives 4, " 1 " gives 0, and "0" or "x" also give 0, so row 1 and unreadable
    // input land at the same position.
    const std::optional<std::uint32_t> number = read_u32_decimal(text::trim_white_space(text));
    return number && *number >= 1 ? *number - 1 : 0;
}

EncodedAction insert_row_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view text)
{
    return encode_zellix_action(ZellixAction::InsertRow{sheet, std::string(sheet_id), insert_row_position(text)});
}

std::uint32_t insert_column_position(std::string_view text) noexcept
{
    // Text that does not read as column letters falls back to position 0, the same fallback
    // insert_row_position uses.
    return column_from_letters(text::trim_white_space(text)).value_or(0);
}

EncodedAction insert_column_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view text)
{
    return encode_zellix_action(
        ZellixAction::InsertColumn{sheet, std::string(sheet_id), insert_column_position(text)});
}

EncodedAction edit_chart_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view chart_id,
                                 std::string_view text)
{
    std::optional<ZellixAction::PutChart> chart = parse_chart_argument(sheet, sheet_id, chart_id, text);
    if (!chart) {
        // The fallback keeps the chart identity but uses kind "invalid" with corners (1,1) to
        // (0,0), last before first, so validation refuses it and the handler itself reports no
        // error.
        chart = ZellixAction::PutChart{sheet, std::string(sheet_id), std::string(chart_id), "", "invalid", 1, 1, 0, 0};
    }
    return encode_zellix_action(std::move(*chart));
}

EncodedAction edit_comment_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view comment_id,
                                   std::string_view text)
{
    return encode_zellix_action(
        make_edit_comment_action(sheet, std::string(sheet_id), std::string(comment_id), trimmed(text)));
}

EncodedAction reply_comment_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view comment_id,
                                    std::string_view text)
{
    // The author is always "You"; the reply id comes from make_reply_comment_action.
    return encode_zellix_action(
        make_reply_comment_action(sheet, std::string(sheet_id), std::string(comment_id), "You", trimmed(text)));
}

HandlerResult go_to_cell_handler(std::string_view text)
{
    // The cell reference is passed untrimmed; an encoding failure ends the process.
    EncodedAction encoded = expect_encoded(
        encode_operation(zellix_operation_kind, ZellixOperation::GoToCell{std::string(text)}),
        "ZellixOperation is serializable");
    return varo_actions::resource::enforce_operation_type(std::move(encoded), zellix_operation_kind);
}

// ---------------------------------------------------------------- text specs

ActionSpec new_sheet_spec(std::size_t sheet_count)
{
    // New sheets always get a handler; the bound sheet count drives the default name.
    return bound_text_spec("new-sheet", "New sheet", value_input("Name", sheet_name_prompt), SpecHandlers::made,
                           new_sheet_handler, sheet_count);
}

ActionSpec rename_sheet_spec(std::uint64_t sheet, std::string_view sheet_id, SpecHandlers handlers)
{
    return bound_text_spec("rename", "Rename sheet", value_input("Name", sheet_name_prompt), handlers,
                           rename_sheet_handler, sheet, sheet_id);
}

ActionSpec insert_row_spec(std::uint64_t sheet, std::string_view sheet_id, SpecHandlers handlers)
{
    return bound_text_spec("insert-row", "Insert row above\xe2\x80\xa6", value_input("Row", "1-based row number (e.g. 5)"),
                           handlers, insert_row_handler, sheet, sheet_id);
}

ActionSpec insert_column_spec(std::uint64_t sheet, std::string_view sheet_id, SpecHandlers handlers)
{
    return bound_text_spec("insert-column", "Insert column left\xe2\x80\xa6",
                           value_input("Column", "column letter (e.g. C)"), handlers, insert_column_handler, sheet,
                           sheet_id);
}

ActionSpec edit_chart_spec(std::uint64_t sheet, std::string_view sheet_id, std::string_view chart_id,
                           std::string_view current, SpecHandlers handlers)
{
    // The prompt is "Current: " followed by the chart's text, for example "Current: Sales | column
    // | " and the range; reserving the summed length lets both appends fit in one allocation.
    constexpr std::string_view before = "Current: ";
    std::string prompt;
    prompt.reserve(before.size() + current.size());
    prompt.append(before).append(current);
    return bound_text_spec("edit", "Edit chart", value_input("Title | type | source range", std::move(prompt)),
                           handlers, edit_chart_handler, sheet, sheet_id, chart_id);
}

ActionSpec edit_comment_spec(std::uint64_t sheet, std::string_view sheet_id, std::string_view comment_id,
                             SpecHandlers handlers)
{
    return bound_text_spec("edit", "Edit comment", value_input("Comment", "comment\xe2\x80\xa6"), handlers,
                           edit_comment_handler, sheet, sheet_id, comment_id);
}

ActionSpec reply_comment_spec(std::uint64_t sheet, std::string_view sheet_id, std::string_view comment_id,
                              SpecHandlers handlers)
{
    return bound_text_spec("reply", "Reply to comment", value_input("Reply", "reply\xe2\x80\xa6"), handlers,
                           reply_comment_handler, sheet, sheet_id, comment_id);
}

ActionSpec go_to_cell_spec()
{
    // Unlike the other text specs, this one is an operation in the "other" class with no bound
    // values, and its handler returns the operation result after enforce_operation_type has
    // checked it.
    return ActionSpec::operation("go-to-cell", "Go to cell\xe2\x80\xa6", operation_type(operation_kinds::other),
                                 text_argument_handler([](const std::string& text) { return go_to_cell_handler(text); }))
        .with_input(value_input("Cell reference", "e.g. B12"));
}

ActionSpec toggle_formula_view_spec(bool formula_view)
{
    // The label names the opposite of the current state: while the formula view is on, it reads
    // "Hide formulas".
    return operation_action_spec("toggle-formula-view", formula_view ? "Hide formulas" : "Show formulas",
                                 operation_kinds::other, ZellixOperation::ToggleFormulaView{});
}

std::string chart_prompt_value(std::string_view title, std::string_view kind_name, std::uint32_t c0,
                               std::uint32_t r0, std::uint32_t c1, std::uint32_t r1)
{
    // The result has the form parse_chart_argument reads back: title, kind and a two-corner range,
    // separated by " | ".
    const std::string from = format_a1(c0, r0);
    const std::string to = format_a1(c1, r1);
    constexpr std::string_view bar = " | ";
    std::string value;
    // The reserve counts both bars, the colon and every part, so all the appends fit in one
    // allocation.
    value.reserve(title.size() + kind_name.size() + 2 * bar.size() + from.size() + 1 + to.size());
    value.append(title).append(bar).append(kind_name).append(bar).append(from).append(":").append(to);
    return value;
}

} // namespace zellix
