/*
 * Validation for workbook actions on an automerge document: each check returns an empty
 * ActionCheck when it passes, or an ActionError carrying a refusal message. Sheet checks resolve
 * identities through doc_find_sheet_by_id. The insertion checks rebuild the tab-order list of
 * identities, optionally without the sheet being moved, and confirm that the before and after
 * anchors still sit where the action expects. Text checks bound sheet names, comments and chart
 * titles by action_limits and refuse blank text, and names and comments also refuse control
 * characters. Cell checks combine the sheet identity, the grid bounds and the input size and
 * format.
 */
#include "doc/action_checks.hpp"

#include "base/unicode_text.hpp"
#include "cell_text/number_format.hpp"
#include "doc/action_limits.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/uuid_text.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>
#include <vector>

namespace zellix {

using varo_actions::action::ActionError;

namespace {

constexpr bool is_control_character(char32_t c) noexcept
{
    // Covers C0 controls, DEL and C1 controls, so tabs and line breaks count: a sheet name or
    // comment containing a newline is refused.
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

bool has_control_character(std::string_view text) noexcept
{
    // The loop relies on next_scalar moving pos past each scalar it reads.
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (is_control_character(text::next_scalar(text, pos))) {
            return true;
        }
    }
    return false;
}

bool is_blank(std::string_view text) noexcept
{
    return text::trim_white_space(text).empty();
}

// The identity of every element of the sheet list in tab order (none for an
// element that is not a sheet map), without the first sheet whose identity
// is `leave_out`. Positions in the result are positions in the list as it
// will be once that sheet is taken out.
std::vector<std::optional<std::string>> sheet_identities(const automerge::Document& doc,
                                                         std::optional<std::string_view> leave_out)
{
    // An empty result when the document has no sheet list.
    std::vector<std::optional<std::string>> identities;
    const auto sheets = doc_existing_sheets_list(doc);
    if (!sheets) {
        return identities;
    }
    const std::uint64_t count = doc.length(*sheets);
    identities.reserve(count);
    bool left_out = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::optional<std::string> identity;
        if (const auto sheet = doc_get_object(doc, *sheets, i, automerge::ObjType::map)) {
            identity = doc_sheet_identity(doc, *sheet);
        }
        // Only the first match is skipped, so a duplicate identity stays in the list. Elements
        // that are not sheet maps keep a null entry, so positions still line up with the list.
        if (!left_out && leave_out && identity == *leave_out) {
            left_out = true;
            continue;
        }
        identities.push_back(std::move(identity));
    }
    return identities;
}

std::optional<std::size_t> position_of(const std::vector<std::optional<std::string>>& identities,
                                       std::string_view identity)
{
    // A null entry never equals an identity, so it is never found.
    const auto found = std::find(identities.begin(), identities.end(), identity);
    if (found == identities.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - identities.begin());
}

} // namespace

ActionError invalid_action_error(std::string_view text)
{
    return ActionError::Refused{std::string(text)};
}

ActionError store_write_error(const automerge::Error& error)
{
    return ActionError::Automerge{error.message};
}

ActionCheck check_sheet_identity(const automerge::Document& doc, std::string_view sheet_id)
{
    if (sheet_id.empty()) {
        return invalid_action_error("sheet identity is missing");
    }
    if (!doc_find_sheet_by_id(doc, sheet_id)) {
        return invalid_action_error("sheet target no longer matches its identity");
    }
    return {};
}

ActionCheck check_new_sheet_identity(const automerge::Document& doc, std::string_view identity)
{
    if (!is_uuid_text(identity)) {
        return invalid_action_error("new sheet identity is not a UUID");
    }
    if (doc_find_sheet_by_id(doc, identity)) {
        return invalid_action_error("new sheet identity already exists");
    }
    return {};
}

varo_actions::Result<std::uint64_t> sheet_insertion_index(const automerge::Document& doc,
                                                          const std::optional<std::string>& before_id,
                                                          const std::optional<std::string>& after_id,
                                                          std::optional<std::string_view> leave_out)
{
    const auto identities = sheet_identities(doc, leave_out);
    // With before set, the new index is before's position, and after, if also given, must sit
    // directly before it. With identities [A, B, C], before C with after B gives 2, while before C
    // with after A is refused. With only after set, the index is its position plus one, so after C
    // gives 3. With neither set, the call is accepted only when the list is empty, and then the
    // index is 0.
    const auto refused = [] { return invalid_action_error("sheet insertion anchor no longer matches"); };
    if (before_id) {
        const auto before = position_of(identities, *before_id);
        if (!before) {
            return refused();
        }
        if (after_id && (*before == 0 || identities[*before - 1] != *after_id)) {
            return refused();
        }
        return std::uint64_t{*before};
    }
    if (after_id) {
        const auto after = position_of(identities, *after_id);
        if (!after) {
            return refused();
        }
        return std::uint64_t{*after + 1};
    }
    if (!identities.empty()) {
        return refused();
    }
    return std::uint64_t{0};
}

ActionCheck check_sheet_anchors(const automerge::Document& doc, const std::optional<std::string>& before_id,
                                const std::optional<std::string>& after_id,
                                std::optional<std::string_view> leave_out)
{
    // Applies the same anchor rules as sheet_insertion_index and discards the index.
    const auto index = sheet_insertion_index(doc, before_id, after_id, leave_out);
    if (!index.ok()) {
        return index.error();
    }
    return {};
}

varo_actions::Result<std::uint64_t> doc_resolve_target(const automerge::Document& doc, std::string_view sheet_id)
{
    if (const auto index = doc_find_sheet_by_id(doc, sheet_id)) {
        return *index;
    }
    return invalid_action_error("sheet target no longer exists");
}

bool valid_sheet_name(std::string_view name) noexcept
{
    // The name length is counted in Unicode scalars, while comment and title lengths are counted
    // in bytes.
    return !is_blank(name) && text::scalar_count(name) <= action_limits::sheet_name_characters
           && !has_control_character(name);
}

bool valid_comment_text(std::string_view text) noexcept
{
    return !is_blank(text) && text.size() <= action_limits::annotation_text_bytes && !has_control_character(text);
}

bool valid_chart_title(std::string_view title) noexcept
{
    // Unlike names and comments, titles are not checked for control characters.
    return !is_blank(title) && title.size() <= action_limits::annotation_text_bytes;
}

bool range_is_valid(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1) noexcept
{
    // Both corners must lie inside the grid and be ordered, so a single cell (c0 == c1, r0 == r1)
    // is a valid range.
    return c0 < grid_column_count && c1 < grid_column_count && r0 < grid_row_count && r1 < grid_row_count
           && c0 <= c1 && r0 <= r1;
}

ActionCheck check_cell_input(std::string_view raw, const std::optional<std::string>& fmt)
{
    if (raw.size() > action_limits::cell_input_bytes) {
        return invalid_action_error("cell input is too large");
    }
    // The format is checked only when one is given; an absent format passes.
    if (fmt && !is_valid_format_text(*fmt)) {
        return invalid_action_error("cell format is invalid");
    }
    return {};
}

ActionCheck validate_cell_fields(const automerge::Document& doc, std::string_view sheet_id, std::uint32_t col,
                                 std::uint32_t row, std::string_view raw, const std::optional<std::string>& fmt)
{
    // The order sets which message is returned when several checks fail: identity first, then
    // coordinates, then input size and format.
    if (ActionCheck identity = check_sheet_identity(doc, sheet_id); !identity.ok()) {
        return identity;
    }
    if (col >= grid_column_count || row >= grid_row_count) {
        return invalid_action_error("cell coordinate is outside the workbook grid");
    }
    return check_cell_input(raw, fmt);
}

ActionCheck validate_cell_write(const automerge::Document& doc, std::string_view sheet_id, const CellWrite& write)
{
    return validate_cell_fields(doc, sheet_id, write.col, write.row, write.raw, write.fmt);
}

} // namespace zellix
