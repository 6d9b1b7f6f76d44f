/*
 * Applies one workbook action to an open transaction. write_action visits the action's variant
 * with a Writer, whose overload for each kind resolves the target sheet before calling the
 * document function that writes; for comment replies, edits, deletes and resolutions it also
 * checks that the thread exists. The statuses of those writes become the action's outcome, so a
 * refused write fails the action rather than letting its partial writes be committed. Imports
 * build new sheets and fill them with write_fresh_cells, optionally noting the objects made. Cell
 * edits on existing sheets go through doc_write_cells, which looks the cells map up once per list.
 */
#include "doc/write_action.hpp"

#include "cell_text/number_format.hpp"
#include "doc/action_checks.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/doc_settings.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/structural_edit.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>
#include <string>

namespace zellix {
namespace {

using Action = ZellixAction;
using Outcome = varo_actions::Result<void>;

// The sheet's comment threads without creating anything.
std::vector<CommentThread> existing_threads(const automerge::Document& doc, std::uint64_t index)
{
    // Reads only. A missing sheet list, or a position without a sheet map, gives no threads.
    const auto sheet = doc_existing_sheet_map(doc, index);
    return sheet ? read_sheet_comments(doc, *sheet) : std::vector<CommentThread>{};
}

// The target sheet's position, and whether it holds the comment thread.
varo_actions::Result<std::uint64_t> find_thread(const automerge::Document& doc, std::string_view sheet_id,
                                                std::string_view comment_id)
{
    // An unresolved sheet's error is returned as is, before any threads are read.
    auto target = doc_resolve_target(doc, sheet_id);
    if (!target.ok()) {
        return target;
    }
    const auto threads = existing_threads(doc, target.value());
    const bool held = std::any_of(threads.begin(), threads.end(),
                                  [comment_id](const CommentThread& t) { return t.id == comment_id; });
    if (!held) {
        // Checked before any write, so that acting on a thread the sheet no longer holds fails
        // without changing the document.
        return invalid_action_error("comment thread no longer exists");
    }
    return target;
}

// Writes the cells of a sheet created in the same transaction, each cell at
// most once: nothing is there to read back, so each cell map is made
// straight away, and the cell keys enter the sheet's map in one sorted pass.
// The operations are those of writing each cell as an edit does (a cell
// with neither text nor format writes nothing).
// With `made`, notes the cells map and the map made for each cell.
automerge::Status write_fresh_cells(automerge::Transaction& tx, std::uint64_t index, std::span<const CellWrite> writes,
                                    MadeSheetCells* made)
{
    // An empty list returns before doc_cells_map, so no cells map is looked up. A missing map also
    // ends in success with no writes.
    const auto cells = writes.empty() ? std::nullopt : doc_cells_map(tx, index);
    if (!cells) {
        return {};
    }
    if (made != nullptr) {
        made->cells_map = *cells;
        // There is one slot per write, in the writes' order. A write skipped below keeps 0 in its
        // slot.
        made->cell_maps.assign(writes.size(), 0);
        made->actor = tx.document().actor();
    }
    std::vector<const CellWrite*> written;
    std::vector<std::string> keys;
    written.reserve(writes.size());
    keys.reserve(writes.size());
    for (const CellWrite& write : writes) {
        // A write with empty raw text and no format is left out, so no cell map is made for it.
        if (!write.raw.empty() || write.fmt) {
            written.push_back(&write);
            keys.push_back(cell_key(write.col, write.row));
        }
    }
    return tx.put_new_objects(*cells, keys, automerge::ObjType::map,
                              [&](std::size_t i, const automerge::ObjHandle& cell) -> automerge::Status {
                                  const CellWrite& write = *written[i];
                                  if (made != nullptr) {
                                      // The callback gets a position in keys, which is also the
                                      // position in written. Pointer subtraction maps it back to
                                      // the write's position in writes for the made record.
                                      made->cell_maps[static_cast<std::size_t>(&write - writes.data())] =
                                          cell.id.counter;
                                  }
                                  if (!write.raw.empty()) {
                                      // Raw text goes first, and a refused put stops this cell
                                      // before its format.
                                      if (auto put = tx.put(cell, doc_keys::raw, write.raw); !put) {
                                          return put;
                                      }
                                  }
                                  if (write.fmt) {
                                      // The format text is parsed and written back by name, so the
                                      // stored fmt is the parsed format's name rather than the
                                      // text given.
                                      return tx.put(cell, doc_keys::fmt,
                                                    number_format_name(parse_number_format_text(*write.fmt)));
                                  }
                                  return {};
                              });
}

// One write per variant, each refusing only before its first write.
struct Writer {
    automerge::Transaction& tx;
    // Where an import notes what it made; none when nobody asked.
    MadeCells* made = nullptr;

    // Reads for validation see the transaction's document, including the writes made so far.
    const automerge::Document& doc() const { return tx.document(); }

    Outcome operator()(const Action::ImportSheets& a) const
    {
        if (made != nullptr) {
            // There is one record per imported sheet, so record i always belongs to a.sheets[i],
            // even when no cells are written for it.
            made->assign(a.sheets.size(), MadeSheetCells{});
        }
        for (std::size_t i = 0; i < a.sheets.size(); ++i) {
            const ImportedSheet& sheet = a.sheets[i];
            // Each sheet is added before its cells are written, and write_fresh_cells finds it by
            // the returned position. An error stops the import, with earlier sheets already
            // written in the transaction.
            const auto index = doc_add_sheet(tx, sheet.name, sheet.sheet_id);
            if (!index) {
                return store_write_error(index.error());
            }
            MadeSheetCells* sheet_made = made != nullptr ? &(*made)[i] : nullptr;
            if (sheet_made != nullptr) {
                // When no map is found at that position, the root id is recorded instead.
                sheet_made->sheet_map = doc_sheet_map(tx, *index).value_or(automerge::ObjId::root());
            }
            if (auto written = write_fresh_cells(tx, *index, sheet.cells, sheet_made); !written) {
                return store_write_error(written.error());
            }
        }
        return {};
    }

    Outcome operator()(const Action::SetCell& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        // Raw text is written first. The format is written only when one is given and the raw
        // write succeeded; otherwise the raw write's status is the outcome.
        if (auto written = doc_set_cell_raw(tx, target.value(), a.col, a.row, a.raw); !written || !a.fmt) {
            return store_write_outcome(written);
        }
        return store_write_outcome(
            doc_set_cell_format(tx, target.value(), a.col, a.row, parse_number_format_text(*a.fmt)));
    }

    Outcome operator()(const Action::SetFormat& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        return store_write_outcome(
            doc_set_cell_format(tx, target.value(), a.col, a.row, parse_number_format_text(a.fmt)));
    }

    Outcome operator()(const Action::SetCells& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        return store_write_outcome(doc_write_cells(tx, target.value(), a.cells));
    }

    Outcome operator()(const Action::SetFormats& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        // An empty list succeeds without touching the cells map, but only after the sheet has
        // resolved, so an unknown sheet still fails.
        if (a.cells.empty()) {
            return {};
        }
        // The map is looked up once for all formats. When doc_cells_map gives nothing, the action
        // succeeds with no writes.
        if (const auto cells = doc_cells_map(tx, target.value())) {
            for (const FormatWrite& write : a.cells) {
                if (auto written
                    = set_cell_format_in(tx, *cells, write.col, write.row, parse_number_format_text(write.fmt));
                    !written) {
                    // The first refused write ends the loop. Formats written before it remain in
                    // the transaction, which the failing action does not commit.
                    return store_write_error(written.error());
                }
            }
        }
        return {};
    }

    Outcome operator()(const Action::AddSheet& a) const
    {
        return store_write_outcome(doc_add_sheet(tx, a.name, a.new_sheet_id));
    }

    Outcome operator()(const Action::InsertSheet& a) const
    {
        // No sheet is being moved, so nullopt is passed where MoveSheet passes its own id.
        const auto position = sheet_insertion_index(doc(), a.before_sheet_id, a.after_sheet_id, std::nullopt);
        if (!position.ok()) {
            return position.error();
        }
        return store_write_outcome(doc_insert_sheet(tx, position.value(), a.name, a.new_sheet_id));
    }

    Outcome operator()(const Action::DeleteSheet& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        // The last sheet stays: the action succeeds and changes nothing.
        return store_write_outcome(doc_delete_sheet(tx, target.value()));
    }

    Outcome operator()(const Action::RenameSheet& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        return store_write_outcome(doc_rename_sheet(tx, target.value(), a.name));
    }

    Outcome operator()(const Action::MoveSheet& a) const
    {
        // The source position is resolved first, so a missing sheet fails before the destination
        // is worked out.
        const auto from = doc_resolve_target(doc(), a.sheet_id);
        if (!from.ok()) {
            return from.error();
        }
        // Unlike an insert, this passes the moved sheet's id to sheet_insertion_index.
        const auto to = sheet_insertion_index(doc(), a.before_sheet_id, a.after_sheet_id, a.sheet_id);
        if (!to.ok()) {
            return to.error();
        }
        return store_write_outcome(doc_move_sheet(tx, from.value(), to.value()));
    }

    Outcome operator()(const Action::DuplicateSheet& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        return store_write_outcome(doc_duplicate_sheet(tx, target.value(), a.new_sheet_id));
    }

    Outcome operator()(const Action::SetSheetColor& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        return store_write_outcome(doc_set_sheet_color(tx, target.value(), a.color));
    }

    Outcome operator()(const Action::InsertRow& a) const
    {
        // Structural edits take the sheet id rather than a resolved position, and
        // apply_structural_edit returns the outcome itself.
        return apply_structural_edit(tx, a.sheet_id, {GridAxis::Rows, EditKind::Insert, a.at});
    }

    Outcome operator()(const Action::DeleteRow& a) const
    {
        return apply_structural_edit(tx, a.sheet_id, {GridAxis::Rows, EditKind::Delete, a.at});
    }

    Outcome operator()(const Action::InsertColumn& a) const
    {
        return apply_structural_edit(tx, a.sheet_id, {GridAxis::Columns, EditKind::Insert, a.at});
    }

    Outcome operator()(const Action::DeleteColumn& a) const
    {
        return apply_structural_edit(tx, a.sheet_id, {GridAxis::Columns, EditKind::Delete, a.at});
    }

    Outcome operator()(const Action::SetDocSettings& a) const
    {
        // make_doc_settings combines the three texts into one settings value, which is written in
        // a single call.
        return store_write_outcome(doc_write_settings(tx, make_doc_settings(a.currency, a.date_format, a.time_format)));
    }

    Outcome operator()(const Action::PutChart& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        // Validation admits only the two kind names.
        const ChartKind kind = chart_kind_from_name(a.kind).value_or(ChartKind::Column);
        return store_write_outcome(
            doc_put_chart(tx, target.value(), Chart{a.chart_id, a.title, kind, a.c0, a.r0, a.c1, a.r1}));
    }

    Outcome operator()(const Action::DeleteChart& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        return store_write_outcome(doc_delete_chart(tx, target.value(), a.chart_id));
    }

    Outcome operator()(const Action::PutComment& a) const
    {
        const auto target = doc_resolve_target(doc(), a.sheet_id);
        if (!target.ok()) {
            return target.error();
        }
        // A new thread starts unresolved and with no replies.
        return store_write_outcome(doc_put_comment(
            tx, target.value(), CommentThread{a.comment_id, a.author, a.body, a.c0, a.r0, a.c1, a.r1, false, {}}));
    }

    Outcome operator()(const Action::ReplyComment& a) const
    {
        // find_thread resolves the sheet and checks the thread, so this action and the three after
        // it fail before writing when the thread is gone.
        const auto target = find_thread(doc(), a.sheet_id, a.comment_id);
        if (!target.ok()) {
            return target.error();
        }
        return store_write_outcome(
            doc_reply_comment(tx, target.value(), a.comment_id, CommentReply{a.reply_id, a.author, a.body}));
    }

    Outcome operator()(const Action::EditComment& a) const
    {
        const auto target = find_thread(doc(), a.sheet_id, a.comment_id);
        if (!target.ok()) {
            return target.error();
        }
        return store_write_outcome(doc_edit_comment(tx, target.value(), a.comment_id, a.body));
    }

    Outcome operator()(const Action::DeleteComment& a) const
    {
        const auto target = find_thread(doc(), a.sheet_id, a.comment_id);
        if (!target.ok()) {
            return target.error();
        }
        return store_write_outcome(doc_delete_comment(tx, target.value(), a.comment_id));
    }

    Outcome operator()(const Action::SetCommentResolved& a) const
    {
        const auto target = find_thread(doc(), a.sheet_id, a.comment_id);
        if (!target.ok()) {
            return target.error();
        }
        return store_write_outcome(doc_set_comment_resolved(tx, target.value(), a.comment_id, a.resolved));
    }
};

} // namespace

automerge::Status doc_write_cells(automerge::Transaction& tx, std::uint64_t index, std::span<const CellWrite> writes)
{
    // An empty list returns before doc_cells_map is called.
    if (writes.empty()) {
        return {};
    }
    // The "cells" map is looked up once for the whole list.
    const auto cells = doc_cells_map(tx, index);
    // With no cells map, the call succeeds and writes nothing.
    if (!cells) {
        return {};
    }
    for (const CellWrite& write : writes) {
        // Unlike write_fresh_cells, every entry's raw text goes to set_cell_raw_in, empty text
        // included.
        if (auto written = set_cell_raw_in(tx, *cells, write.col, write.row, write.raw); !written) {
            // The first refused write is returned at once; writes before it stay in the
            // transaction.
            return written;
        }
        if (!write.fmt) {
            continue;
        }
        if (auto written = set_cell_format_in(tx, *cells, write.col, write.row, parse_number_format_text(*write.fmt));
            !written) {
            return written;
        }
    }
    return {};
}

varo_actions::Result<void> write_action(automerge::Transaction& tx, const ZellixAction& action, MadeCells* made)
{
    // A Writer is built for each call around the transaction and the optional made record, and
    // std::visit picks the overload for the action's alternative.
    return std::visit(Writer{tx, made}, action.value);
}

} // namespace zellix
