/*
 * Turns command inputs into ZellixAction variants. Cell edits and format targets become write
 * records whose number format travels as its name text. Every builder for something new (chart,
 * comment thread, reply, duplicate, added or inserted sheet) calls fresh_uuid at build time for
 * that item's id. Arguments are moved into the records as given, with no checks on indices, names
 * or order.
 */
#include "actions/action_builders.hpp"

#include "actions/fresh_uuid.hpp"

#include <utility>

namespace zellix {
namespace {

// An absent format and a none-kind format both become nullopt, so a cell write never stores a text
// for none. Any other format is stored under number_format_name.
std::optional<std::string> stored_format_text(const std::optional<NumberFormat>& format)
{
    if (!format || format->is_none()) {
        return std::nullopt;
    }
    return number_format_name(*format);
}

} // namespace

CellWrite cell_to_cell_write(CellEdit edit)
{
    return CellWrite{edit.col, edit.row, std::move(edit.raw), stored_format_text(edit.format)};
}

FormatWrite format_write_from_target(const FormatTarget& target)
{
    // Unlike stored_format_text, no none-kind check is made: the target's format is always named.
    return FormatWrite{target.col, target.row, number_format_name(target.format)};
}

ZellixAction make_set_cell_action(std::uint64_t sheet, std::string sheet_id, std::uint32_t col, std::uint32_t row,
                                  std::string raw, std::optional<NumberFormat> format)
{
    // The single-cell action follows the same format rule as cell_to_cell_write.
    return ZellixAction::SetCell{sheet, std::move(sheet_id), col, row, std::move(raw), stored_format_text(format)};
}

ZellixAction make_set_cells_action(std::uint64_t sheet, std::string sheet_id, std::vector<CellEdit> edits)
{
    std::vector<CellWrite> cells;
    cells.reserve(edits.size());
    for (CellEdit& edit : edits) {
        // Each edit is moved, so its raw text is not copied. The edits vector is taken by value,
        // so a caller can move it in.
        cells.push_back(cell_to_cell_write(std::move(edit)));
    }
    return ZellixAction::SetCells{sheet, std::move(sheet_id), std::move(cells)};
}

ZellixAction make_set_formats_action(std::uint64_t sheet, std::string sheet_id,
                                     const std::vector<FormatTarget>& targets)
{
    std::vector<FormatWrite> cells;
    cells.reserve(targets.size());
    for (const FormatTarget& target : targets) {
        cells.push_back(format_write_from_target(target));
    }
    return ZellixAction::SetFormats{sheet, std::move(sheet_id), std::move(cells)};
}

ZellixAction make_put_chart_action(std::uint64_t sheet, std::string sheet_id, std::string title, bool line,
                                   std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1)
{
    // The chart id is drawn on each call. Dispatching the same built action again reuses that id,
    // while building it again draws another.
    return ZellixAction::PutChart{sheet,           std::move(sheet_id), fresh_uuid(), std::move(title),
                                  line ? "line" : "column", c0, r0, c1, r1};
}

ZellixAction make_put_comment_action(std::uint64_t sheet, std::string sheet_id, std::uint32_t c0, std::uint32_t r0,
                                     std::uint32_t c1, std::uint32_t r1, std::string author, std::string body)
{
    return ZellixAction::PutComment{sheet, std::move(sheet_id), fresh_uuid(),     c0,
                                    r0,    c1,                  r1, std::move(author), std::move(body)};
}

ZellixAction make_reply_comment_action(std::uint64_t sheet, std::string sheet_id, std::string comment_id,
                                       std::string author, std::string body)
{
    // comment_id names the thread replied to. The fresh id goes to the reply itself.
    return ZellixAction::ReplyComment{sheet,        std::move(sheet_id), std::move(comment_id),
                                      fresh_uuid(), std::move(author),   std::move(body)};
}

ZellixAction make_edit_comment_action(std::uint64_t sheet, std::string sheet_id, std::string comment_id,
                                      std::string body)
{
    // An edit keeps the existing comment_id and carries no author.
    return ZellixAction::EditComment{sheet, std::move(sheet_id), std::move(comment_id), std::move(body)};
}

ZellixAction make_rename_sheet_action(std::uint64_t idx, std::string sheet_id, std::string name)
{
    // Both the index and the sheet id are passed on; which one identifies the sheet is left to
    // whoever applies the action.
    return ZellixAction::RenameSheet{idx, std::move(sheet_id), std::move(name)};
}

ZellixAction make_duplicate_sheet_action(std::uint64_t idx, std::string sheet_id)
{
    // The source keeps sheet_id, and the copy's id is drawn here.
    return ZellixAction::DuplicateSheet{idx, std::move(sheet_id), fresh_uuid()};
}

ZellixAction make_add_sheet_action(std::string name)
{
    return ZellixAction::AddSheet{std::move(name), fresh_uuid()};
}

ZellixAction make_insert_sheet_action(std::uint64_t at, std::optional<std::string> before_sheet_id,
                                      std::optional<std::string> after_sheet_id, std::string name)
{
    // The neighbour ids may both be absent. They and `at` are passed on as given.
    return ZellixAction::InsertSheet{at, std::move(before_sheet_id), std::move(after_sheet_id), std::move(name),
                                     fresh_uuid()};
}

ZellixAction make_import_action(std::vector<ImportedSheet> sheets)
{
    // Unlike add and insert, no id is drawn here.
    return ZellixAction::ImportSheets{std::move(sheets)};
}

} // namespace zellix
