#pragma once
// The checks that actions share: refusals, sheet identities and anchors,
// names, comment texts, ranges and single cell writes. All of them only
// read the document they are given; none creates anything in it.

#include "actions/action_records.hpp"
#include "automerge/document.hpp"
#include "varo_actions/action_error.hpp"
#include "varo_actions/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zellix {

// Success, or the refusal of an action.
using ActionCheck = varo_actions::Result<void>;

// The refusal of an action, carrying its lower-case text.
varo_actions::action::ActionError invalid_action_error(std::string_view text);

// The end of an action one of whose writes the document store refused: the
// platform's Automerge error carrying the store's text. The platform then
// rolls back the writes the action made before it.
varo_actions::action::ActionError store_write_error(const automerge::Error& error);
// Success (whatever value the writer gave), or store_write_error of the
// refusal.
template <typename T>
varo_actions::Result<void> store_write_outcome(const automerge::Result<T>& written)
{
    if (!written) {
        return store_write_error(written.error());
    }
    return {};
}

// "sheet identity is missing" for the empty text; "sheet target no longer
// matches its identity" when no sheet has the identity.
ActionCheck check_sheet_identity(const automerge::Document& doc, std::string_view sheet_id);

// "new sheet identity is not a UUID" unless the text reads as a UUID (see
// is_uuid_text); "new sheet identity already exists" when a sheet's identity
// equals the text exactly.
ActionCheck check_new_sheet_identity(const automerge::Document& doc, std::string_view identity);

// Where a sheet is to be inserted or moved: the identities of the sheets
// meant to end up directly before it (`before_id`, the sheet that will
// follow it in tab order) and after it (`after_id`, the sheet ahead of it),
// checked against the sheets in tab order without the sheet `leave_out`
// names, when it names one. Refused with "sheet insertion anchor no longer
// matches" unless:
//   both anchors: the before-sheet is listed, not first, and the after-sheet
//                 is the one directly ahead of it;
//   one anchor:   that sheet is listed;
//   neither:      no sheet is listed.
ActionCheck check_sheet_anchors(const automerge::Document& doc, const std::optional<std::string>& before_id,
                                const std::optional<std::string>& after_id,
                                std::optional<std::string_view> leave_out);

// The position in the sheet list (without the left-out sheet) that the
// anchors give: the before-sheet's place, else one past the after-sheet,
// else 0; or the refusal of check_sheet_anchors.
varo_actions::Result<std::uint64_t> sheet_insertion_index(const automerge::Document& doc,
                                                          const std::optional<std::string>& before_id,
                                                          const std::optional<std::string>& after_id,
                                                          std::optional<std::string_view> leave_out);

// The position of the sheet with this identity, or the refusal "sheet target
// no longer exists".
varo_actions::Result<std::uint64_t> doc_resolve_target(const automerge::Document& doc, std::string_view sheet_id);

// Not blank (Unicode white space trimmed at both ends), at most 100
// characters, and no control character (U+0000 to U+001F, U+007F to U+009F).
bool valid_sheet_name(std::string_view name) noexcept;

// Not blank, at most 4096 bytes, and no control character.
bool valid_comment_text(std::string_view text) noexcept;

// Not blank and at most 4096 bytes; control characters are allowed.
bool valid_chart_title(std::string_view title) noexcept;

// Both corners inside the grid, the first not after the second.
bool range_is_valid(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1) noexcept;

// The input of one cell write: "cell input is too large" past the limit,
// then "cell format is invalid".
ActionCheck check_cell_input(std::string_view raw, const std::optional<std::string>& fmt);

// The checks of one cell write against the target sheet: its identity, then
// "cell coordinate is outside the workbook grid", "cell input is too large"
// and "cell format is invalid".
ActionCheck validate_cell_write(const automerge::Document& doc, std::string_view sheet_id, const CellWrite& write);
// The same for a write given by its fields.
ActionCheck validate_cell_fields(const automerge::Document& doc, std::string_view sheet_id, std::uint32_t col,
                                 std::uint32_t row, std::string_view raw, const std::optional<std::string>& fmt);

} // namespace zellix
