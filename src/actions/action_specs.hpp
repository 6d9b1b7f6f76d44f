#pragma once
// Action specs: what a user or a script can do to a resource, with the
// handler that turns an invocation's arguments into an encoded action
// ("zellix.action") or operation ("zellix.operation"). Handlers are shared
// function objects that capture only owned values (positions, identities,
// the actions and operations they encode when run); they never touch the
// application or the document, and never report an error of their own: a
// bad text argument falls back to a default, or to an action that
// validation refuses.

#include "actions/action_encoding.hpp"
#include "actions/zellix_action.hpp"
#include "actions/zellix_operation.hpp"
#include "varo_actions/params.hpp"
#include "varo_actions/resource.hpp"
#include "varo_actions/result.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zellix {

using varo_actions::params::ActionArgs;
using varo_actions::resource::ActionSpec;
using varo_actions::resource::Handler;
using varo_actions::resource::HandlerResult;

// The application's operation classes carried in a spec's operation type.
namespace operation_kinds {
inline constexpr std::uint8_t file = 1;  // import and export, under the platform's operation lifecycle
inline constexpr std::uint8_t other = 2; // everything else
} // namespace operation_kinds

// Whether a spec gets its handler. A tree listed only to be shown (the
// command palette) omits them and the values they would keep: what such a
// listing runs is looked up again by its resource id, handlers and all.
enum class SpecHandlers : bool { omitted, made };

// ---------------------------------------------------------------- fixed specs

// Specs that keep the value and encode it each time they run (listing a
// spec encodes nothing); they give the same encoding whatever the
// arguments.

// An action that cannot be encoded (memory ran out) gives the Encode error.
ActionSpec spec_for_action(std::string verb, std::string label, ZellixAction action);
// An action that cannot be encoded gives the placeholder encoding (refused
// when decoded); destructive exactly when the verb is "delete".
ActionSpec delete_action_spec(std::string verb, std::string label, ZellixAction action);
// An operation that cannot be encoded gives the Encode error.
ActionSpec operation_action_spec(std::string verb, std::string label, std::uint8_t operation_kind,
                                 ZellixOperation operation);
// The same two specs without a handler.
ActionSpec delete_action_listing(std::string verb, std::string label);
ActionSpec operation_action_listing(std::string verb, std::string label, std::uint8_t operation_kind);

// The same two specs whose value `make()` gives, made only when the handler is.
template <typename Make>
ActionSpec delete_action_spec(std::string verb, std::string label, SpecHandlers handlers, Make make)
{
    if (handlers == SpecHandlers::omitted) {
        return delete_action_listing(std::move(verb), std::move(label));
    }
    return delete_action_spec(std::move(verb), std::move(label), make());
}
template <typename Make>
ActionSpec operation_action_spec(std::string verb, std::string label, std::uint8_t operation_kind,
                                 SpecHandlers handlers, Make make)
{
    if (handlers == SpecHandlers::omitted) {
        return operation_action_listing(std::move(verb), std::move(label), operation_kind);
    }
    return operation_action_spec(std::move(verb), std::move(label), operation_kind, make());
}

// ---------------------------------------------------------------- file operations

// By index: 0 ImportCsv, 1 ImportXlsx, 2 ImportOds, 3 ExportCsv, 4 ExportXlsx,
// 5 and above ExportOds. The "path" argument is kept as given, untrimmed;
// absent or blank, the operation has no path (the file chooser opens).
HandlerResult file_operation_handler(std::size_t operation_index, const ActionArgs& args);
HandlerResult enforced_file_operation_handler(std::size_t operation_index, const ActionArgs& args);
// A lifecycle operation spec with the optional "path" input.
ActionSpec file_operation_spec(std::string verb, std::string label, std::size_t operation_index);

// ---------------------------------------------------------------- text handlers
// `text` is the "value" argument, empty when absent; trimming removes
// Unicode white space at both ends.

// The trimmed name, or "Sheet{count + 1}" when blank.
EncodedAction new_sheet_handler(std::size_t sheet_count, std::string_view text);
EncodedAction rename_sheet_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view text);
// The trimmed text read as a 1-based row number (read_u32_decimal): n - 1,
// and 0 for 0 or anything that is not such a number.
std::uint32_t insert_row_position(std::string_view text) noexcept;
EncodedAction insert_row_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view text);
// The trimmed text read as column letters (either case), else 0.
std::uint32_t insert_column_position(std::string_view text) noexcept;
EncodedAction insert_column_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view text);
// "Title | type | range"; a text that does not read gives a PutChart of
// kind "invalid" with inverted corners, which validation refuses.
EncodedAction edit_chart_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view chart_id,
                                 std::string_view text);
EncodedAction edit_comment_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view comment_id,
                                   std::string_view text);
// A fresh reply id, author "You".
EncodedAction reply_comment_handler(std::uint64_t sheet, std::string_view sheet_id, std::string_view comment_id,
                                    std::string_view text);
// GoToCell with the text unchanged.
HandlerResult go_to_cell_handler(std::string_view text);

// ---------------------------------------------------------------- text specs

// The handlers keep copies of the identities.

ActionSpec new_sheet_spec(std::size_t sheet_count);
ActionSpec rename_sheet_spec(std::uint64_t sheet, std::string_view sheet_id,
                             SpecHandlers handlers = SpecHandlers::made);
ActionSpec insert_row_spec(std::uint64_t sheet, std::string_view sheet_id, SpecHandlers handlers = SpecHandlers::made);
ActionSpec insert_column_spec(std::uint64_t sheet, std::string_view sheet_id,
                              SpecHandlers handlers = SpecHandlers::made);
// `current` is the chart as the prompt shows it (chart_prompt_value).
ActionSpec edit_chart_spec(std::uint64_t sheet, std::string_view sheet_id, std::string_view chart_id,
                           std::string_view current, SpecHandlers handlers = SpecHandlers::made);
ActionSpec edit_comment_spec(std::uint64_t sheet, std::string_view sheet_id, std::string_view comment_id,
                             SpecHandlers handlers = SpecHandlers::made);
ActionSpec reply_comment_spec(std::uint64_t sheet, std::string_view sheet_id, std::string_view comment_id,
                              SpecHandlers handlers = SpecHandlers::made);
ActionSpec go_to_cell_spec();
// "toggle-formula-view", "Hide formulas" while the formula view is on, else
// "Show formulas".
ActionSpec toggle_formula_view_spec(bool formula_view);

// "{title} | {kind} | {A1 of c0, r0}:{A1 of c1, r1}".
std::string chart_prompt_value(std::string_view title, std::string_view kind_name, std::uint32_t c0,
                               std::uint32_t r0, std::uint32_t c1, std::uint32_t r1);

} // namespace zellix
