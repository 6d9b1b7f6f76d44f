/*
 * Checks a proposed action against the current document without changing it, and returns the first
 * refusal as an ActionCheck, or an empty one when every check passes. validate_action hands the
 * action's variant to Validator through std::visit. Each operator() runs its checks in a fixed
 * sequence, usually the sheet identity first, then coordinates, then payload fields, so the caller
 * sees the text of the earliest failing check. Lists of cell writes go through check_cell_list and
 * imports through check_imported_cells. Both detect repeated cells by packing each coordinate into
 * one 64-bit slot.
 */
#include "doc/validate_action.hpp"

#include "base/a1.hpp"
#include "cell_text/number_format.hpp"
#include "doc/action_limits.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/uuid_text.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>

namespace zellix {
namespace {

using Action = ZellixAction;

// Packs a coordinate into one key, with the row in the high 32 bits and the column in the low
// ones. Slots therefore compare in row-major order: column 5 of row 1 gives 4294967301, which is
// larger than any slot of row 0. Two distinct coordinates never share a slot.
std::uint64_t cell_slot(std::uint32_t col, std::uint32_t row) noexcept
{
    return (std::uint64_t{row} << 32) | col;
}

// Both bounds are exclusive, so a coordinate equal to the column or row count is already outside.
bool inside_grid(std::uint32_t col, std::uint32_t row) noexcept
{
    return col < grid_column_count && row < grid_row_count;
}

// Clamps at the largest 64-bit value instead of wrapping round to a small number that could then
// pass a limit check. For example, adding 5 to the maximum minus 1 yields the maximum.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Turns a condition into a check: the default ActionCheck when it holds, otherwise a refusal
// carrying the given text.
ActionCheck refuse_unless(bool holds, std::string_view text)
{
    if (!holds) {
        return invalid_action_error(text);
    }
    return {};
}

// The cells of one list of writes, in order: the 16385th write is too many,
// then each write's own checks, then a repeated cell.
template <typename Write, typename CheckOne>
ActionCheck check_cell_list(const std::vector<Write>& writes, CheckOne check_one)
{
    // Reserving at most the per-action limit stops an oversized list from allocating room for all
    // its writes before it is refused.
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(std::min(writes.size(), action_limits::cells_per_action));
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (i >= action_limits::cells_per_action) {
            return invalid_action_error("too many cells in one action");
        }
        const Write& write = writes[i];
        if (!inside_grid(write.col, write.row)) {
            return invalid_action_error("cell coordinate is outside the workbook grid");
        }
        // The write's own checks run before the duplicate test, so when a repeated cell's second
        // write is also malformed, the malformation is what gets reported.
        if (ActionCheck own = check_one(write); !own.ok()) {
            return own;
        }
        // insert reports false in .second when the slot is already present, which marks the second
        // write to the same cell.
        if (!seen.insert(cell_slot(write.col, write.row)).second) {
            return invalid_action_error("the same cell appears more than once in one action");
        }
    }
    return {};
}

// Hands the raw input and the optional format to check_cell_input, which decides whether the write
// is acceptable.
ActionCheck check_raw_and_format(const CellWrite& write)
{
    return check_cell_input(write.raw, write.fmt);
}

// A format-only write is accepted when is_valid_format_text accepts its format text.
ActionCheck check_format(const FormatWrite& write)
{
    return refuse_unless(is_valid_format_text(write.fmt), "cell format is invalid");
}

ActionCheck check_sheet_name(std::string_view name)
{
    return refuse_unless(valid_sheet_name(name), "sheet name is empty, too long, or contains control characters");
}

// Running totals of one import, over all its sheets.
struct ImportTotals {
    // Counted across every sheet of one import, so the import-wide cell and byte limits apply to
    // the sum, not to each sheet.
    std::uint64_t cells = 0;
    // The sum of raw input sizes in bytes; format texts are not counted.
    std::uint64_t bytes = 0;
};

ActionCheck check_imported_cells(const ImportedSheet& sheet, ImportTotals& totals)
{
    // Cells come in order (an import sorts them): while each follows the one
    // before, none repeats; the set is built only once one does not.
    std::unordered_set<std::uint64_t> seen;
    // Stays true while every slot so far is strictly greater than the one before. Strictly
    // increasing slots cannot repeat, so that path needs no set.
    bool ascending = true;
    std::size_t index = 0;
    for (const CellWrite& cell : sheet.cells) {
        const std::size_t at = index++;
        // Totals are raised before this cell's own checks, so a cell that pushes a total over its
        // limit is refused for that, even if its coordinate or size is also wrong.
        totals.cells = saturating_add(totals.cells, 1);
        totals.bytes = saturating_add(totals.bytes, cell.raw.size());
        if (totals.cells > action_limits::import_cells) {
            return invalid_action_error("an import has too many populated cells");
        }
        if (totals.bytes > action_limits::import_input_bytes) {
            return invalid_action_error("imported cell input is too large");
        }
        if (!inside_grid(cell.col, cell.row)) {
            return invalid_action_error("imported cell is outside the workbook bounds");
        }
        // A per-cell limit, separate from the import-wide byte total above. The message names the
        // cell in A1 form and its sheet.
        if (cell.raw.size() > action_limits::cell_input_bytes) {
            return invalid_action_error("imported cell " + format_a1(cell.col, cell.row) + " of sheet '" + sheet.name +
                                        "' holds more than " + std::to_string(action_limits::cell_input_bytes) +
                                        " bytes, the most a cell can hold");
        }
        if (cell.fmt && !is_valid_format_text(*cell.fmt)) {
            return invalid_action_error("imported cell format is invalid");
        }
        const std::uint64_t slot = cell_slot(cell.col, cell.row);
        // The first cell, and any cell whose slot exceeds its predecessor's, skips the set
        // entirely. With slots 1, 3, 3, the third cell fails this test because 3 is not greater
        // than 3.
        if (ascending && (at == 0 || cell_slot(sheet.cells[at - 1].col, sheet.cells[at - 1].row) < slot)) {
            continue;
        }
        // At the first out-of-order cell, every earlier cell is copied into the set once, and from
        // then on every cell goes through the set. Continuing the example, the set gets 1 and 3,
        // and inserting the third cell's 3 fails as a repeat. With slots 1, 3, 2 the insert would
        // succeed.
        if (ascending) {
            ascending = false;
            seen.reserve(std::min<std::size_t>(sheet.cells.size(), action_limits::import_cells));
            for (std::size_t i = 0; i < at; ++i) {
                seen.insert(cell_slot(sheet.cells[i].col, sheet.cells[i].row));
            }
        }
        // The set is local to one sheet, so the same coordinate on two different sheets of one
        // import is allowed.
        if (!seen.insert(slot).second) {
            return invalid_action_error("an imported sheet contains the same cell more than once");
        }
    }
    return {};
}

// One check per variant, each in the order that decides which refusal wins.
struct Validator {
    // Held by reference, so the document must outlive the visit, which it does inside
    // validate_action.
    const automerge::Document& doc;

    // The shared first step of most variants: the action's sheet identity is checked against the
    // document by check_sheet_identity.
    ActionCheck identity(std::string_view sheet_id) const { return check_sheet_identity(doc, sheet_id); }

    ActionCheck operator()(const Action::ImportSheets& a) const
    {
        // The sheet count is checked before any sheet is examined, so an empty import is refused
        // without touching the document.
        if (a.sheets.size() < action_limits::import_min_sheets || a.sheets.size() > action_limits::import_max_sheets) {
            return invalid_action_error("an import must contain between one and 64 sheets");
        }
        ImportTotals totals;
        // Views into the action's own sheet ids, which live as long as the action.
        // check_new_sheet_identity is given only the document and one id, so this set is what
        // catches two sheets of this import sharing one identity.
        std::unordered_set<std::string_view> identities;
        for (const ImportedSheet& sheet : a.sheets) {
            if (!valid_sheet_name(sheet.name)) {
                return invalid_action_error("imported sheet name is empty, too long, or contains control characters");
            }
            if (ActionCheck fresh = check_new_sheet_identity(doc, sheet.sheet_id); !fresh.ok()) {
                return fresh;
            }
            if (!identities.insert(sheet.sheet_id).second) {
                return invalid_action_error("an import reuses a sheet identity");
            }
            // totals carries over from sheet to sheet, so a later sheet can be refused because of
            // cells in earlier ones.
            if (ActionCheck cells = check_imported_cells(sheet, totals); !cells.ok()) {
                return cells;
            }
        }
        return {};
    }

    ActionCheck operator()(const Action::SetCell& a) const
    {
        // Every check for a single cell write, and their order, is left to validate_cell_fields.
        return validate_cell_fields(doc, a.sheet_id, a.col, a.row, a.raw, a.fmt);
    }

    ActionCheck operator()(const Action::SetFormat& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        if (!inside_grid(a.col, a.row)) {
            return invalid_action_error("cell coordinate is outside the workbook grid");
        }
        // The order is sheet, then coordinate, then format text, so a bad format on an off-grid
        // cell reports the coordinate.
        return refuse_unless(is_valid_format_text(a.fmt), "cell format is invalid");
    }

    ActionCheck operator()(const Action::SetCells& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        // The sheet is checked once for the whole list. Each write then goes through
        // check_raw_and_format inside check_cell_list.
        return check_cell_list(a.cells, check_raw_and_format);
    }

    ActionCheck operator()(const Action::SetFormats& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        return check_cell_list(a.cells, check_format);
    }

    ActionCheck operator()(const Action::AddSheet& a) const
    {
        if (ActionCheck name = check_sheet_name(a.name); !name.ok()) {
            return name;
        }
        // The name is checked before the new identity, so an action with both wrong reports the
        // name.
        return check_new_sheet_identity(doc, a.new_sheet_id);
    }

    ActionCheck operator()(const Action::InsertSheet& a) const
    {
        if (ActionCheck name = check_sheet_name(a.name); !name.ok()) {
            return name;
        }
        if (ActionCheck fresh = check_new_sheet_identity(doc, a.new_sheet_id); !fresh.ok()) {
            return fresh;
        }
        // No sheet is being moved here, so the last argument is empty; MoveSheet passes its own
        // sheet id in that place.
        return check_sheet_anchors(doc, a.before_sheet_id, a.after_sheet_id, std::nullopt);
    }

    // Nothing beyond the sheet's identity is checked.
    ActionCheck operator()(const Action::DeleteSheet& a) const { return identity(a.sheet_id); }

    ActionCheck operator()(const Action::RenameSheet& a) const
    {
        if (ActionCheck name = check_sheet_name(a.name); !name.ok()) {
            return name;
        }
        // The name is checked before the identity, the reverse of most variants.
        return identity(a.sheet_id);
    }

    ActionCheck operator()(const Action::MoveSheet& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        return check_sheet_anchors(doc, a.before_sheet_id, a.after_sheet_id, a.sheet_id);
    }

    ActionCheck operator()(const Action::DuplicateSheet& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        return check_new_sheet_identity(doc, a.new_sheet_id);
    }

    ActionCheck operator()(const Action::SetSheetColor& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        // An absent color passes; a present one must be below tab_color_count.
        return refuse_unless(!a.color || *a.color < action_limits::tab_color_count, "sheet color is invalid");
    }

    ActionCheck operator()(const Action::InsertRow& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        // An insertion position is compared inclusively against its own limit. DeleteRow below
        // instead requires an existing row index, strictly below grid_row_count.
        return refuse_unless(a.at <= action_limits::last_row_insert_position,
                             "row insertion position is outside the workbook grid");
    }

    ActionCheck operator()(const Action::DeleteRow& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        return refuse_unless(a.at < grid_row_count, "row is outside the workbook grid");
    }

    ActionCheck operator()(const Action::InsertColumn& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        return refuse_unless(a.at <= action_limits::last_column_insert_position,
                             "column insertion position is outside the workbook grid");
    }

    ActionCheck operator()(const Action::DeleteColumn& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        return refuse_unless(a.at < grid_column_count, "column is outside the workbook grid");
    }

    // There is nothing to check for settings, so this variant always passes.
    ActionCheck operator()(const Action::SetDocSettings&) const { return {}; }

    ActionCheck operator()(const Action::PutChart& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        // All parts are joined with && and share one refusal text, so the caller cannot tell which
        // part failed. The kind must match "column" or "line" exactly, including case.
        const bool valid = is_uuid_text(a.chart_id) && valid_chart_title(a.title)
                           && (a.kind == "column" || a.kind == "line") && range_is_valid(a.c0, a.r0, a.c1, a.r1);
        return refuse_unless(valid, "chart payload is invalid");
    }

    ActionCheck operator()(const Action::DeleteChart& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        // Only the form of the id is checked here, not whether such a chart exists.
        return refuse_unless(is_uuid_text(a.chart_id), "chart identity is invalid");
    }

    ActionCheck operator()(const Action::PutComment& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        // The author and the body must both pass valid_comment_text, and the anchored range is
        // checked as a chart's is.
        const bool valid = is_uuid_text(a.comment_id) && range_is_valid(a.c0, a.r0, a.c1, a.r1)
                           && valid_comment_text(a.author) && valid_comment_text(a.body);
        return refuse_unless(valid, "comment payload is invalid");
    }

    ActionCheck operator()(const Action::ReplyComment& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        // Unlike PutComment, no range is checked: the parent comment's id and the reply's own id
        // only need to read as UUIDs.
        const bool valid = is_uuid_text(a.comment_id) && is_uuid_text(a.reply_id) && valid_comment_text(a.author)
                           && valid_comment_text(a.body);
        return refuse_unless(valid, "comment reply payload is invalid");
    }

    ActionCheck operator()(const Action::EditComment& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        // Only the new body and the id are checked; an edit carries no author to check.
        return refuse_unless(is_uuid_text(a.comment_id) && valid_comment_text(a.body),
                             "comment edit payload is invalid");
    }

    ActionCheck operator()(const Action::DeleteComment& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        return refuse_unless(is_uuid_text(a.comment_id), "comment identity is invalid");
    }

    ActionCheck operator()(const Action::SetCommentResolved& a) const
    {
        if (ActionCheck target = identity(a.sheet_id); !target.ok()) {
            return target;
        }
        // The same test as DeleteComment: only the form of the id.
        return refuse_unless(is_uuid_text(a.comment_id), "comment identity is invalid");
    }
};

} // namespace

ActionCheck validate_action(const automerge::Document& doc, const ZellixAction& action)
{
    // std::visit picks the Validator overload for whichever alternative action.value holds.
    return std::visit(Validator{doc}, action.value);
}

} // namespace zellix
