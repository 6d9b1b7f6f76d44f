/*
 * Moves chart and comment-thread anchors to follow a row or column insertion or deletion. Corners
 * binds references to an anchor's four fields, so the pair on the edited axis can be shifted and
 * reordered in place. shifted_chart and shifted_thread turn one anchor into its new form, or into
 * none. shift_anchors reads a sheet's anchors, then puts each one back or deletes it through the
 * transaction. The four wrappers only build the StructuralEdit.
 */
#include "doc/anchor_shift.hpp"

#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace zellix {
namespace {

// The four corner fields of a chart or thread.
struct Corners {
    // Writes through these references change the Chart or CommentThread the Corners was built
    // from, so a Corners must not outlive that object.
    std::uint32_t& c0;
    std::uint32_t& r0;
    std::uint32_t& c1;
    std::uint32_t& r1;

    // The two coordinates the edit moves: rows for a row edit.
    std::uint32_t& first(GridAxis axis) const { return axis == GridAxis::Rows ? r0 : c0; }
    std::uint32_t& second(GridAxis axis) const { return axis == GridAxis::Rows ? r1 : c1; }

    // Puts the smaller column and the smaller row first, whichever order the corners were stored
    // in.
    void order() const
    {
        if (c0 > c1) {
            std::swap(c0, c1);
        }
        if (r0 > r1) {
            std::swap(r0, r1);
        }
    }
};

Corners corners_of(Chart& chart) { return {chart.c0, chart.r0, chart.c1, chart.r1}; }
Corners corners_of(CommentThread& thread) { return {thread.c0, thread.r0, thread.c1, thread.r1}; }

// A coordinate at or after an insertion moves on by one (held at the largest
// stored value).
std::uint32_t after_insert(std::uint32_t value, std::uint32_t at) noexcept
{
    // Insert at 5: 5 becomes 6, 4 stays 4; the largest uint32 value stays put rather than wrapping
    // to 0.
    return value >= at && value < std::numeric_limits<std::uint32_t>::max() ? value + 1 : value;
}

// A coordinate after a deleted line moves back by one.
std::uint32_t after_delete(std::uint32_t value, std::uint32_t at) noexcept
{
    // Delete at 5: 7 becomes 6, 3 stays 3. A corner equal to `at` stays too, so callers must
    // handle corners on the deleted line first.
    return value > at ? value - 1 : value;
}

void shift_both(const Corners& corners, const StructuralEdit& edit)
{
    // Both helpers take (value, at), so the edit kind picks the function once and it is used for
    // both corners.
    const auto shift = edit.kind == EditKind::Insert ? after_insert : after_delete;
    corners.first(edit.axis) = shift(corners.first(edit.axis), edit.at);
    corners.second(edit.axis) = shift(corners.second(edit.axis), edit.at);
    corners.order();
}

template <typename Anchored>
bool on_last_line(GridAxis axis, Anchored anchored) noexcept
{
    // The anchor is taken by value because corners_of binds non-const references; the check
    // compares the larger corner on the axis with last_grid_line(axis).
    const Corners corners = corners_of(anchored);
    return std::max(corners.first(axis), corners.second(axis)) >= last_grid_line(axis);
}

} // namespace

std::optional<Chart> shifted_chart(const StructuralEdit& edit, Chart chart) noexcept
{
    const Corners corners = corners_of(chart);
    // Deleting row 3 removes a chart spanning rows 3 to 8; one spanning rows 2 to 8 becomes rows 2
    // to 7.
    if (edit.kind == EditKind::Delete
        && (corners.first(edit.axis) == edit.at || corners.second(edit.axis) == edit.at)) {
        return std::nullopt;
    }
    shift_both(corners, edit);
    return chart;
}

std::optional<CommentThread> shifted_thread(const StructuralEdit& edit, CommentThread thread)
{
    const Corners corners = corners_of(thread);
    if (edit.kind == EditKind::Delete) {
        const bool first_deleted = corners.first(edit.axis) == edit.at;
        const bool second_deleted = corners.second(edit.axis) == edit.at;
        // Both corners lie on the deleted line, as for a thread on that single line, so the thread
        // is dropped.
        if (first_deleted && second_deleted) {
            return std::nullopt;
        }
        // One corner's line is gone: the thread keeps the single cell at its
        // other corner.
        if (first_deleted) {
            // Both axes collapse to the other corner's cell, not only the edited one. Rows 3 to 8
            // with row 3 deleted become 8 to 8, which the shift then moves to 7.
            corners.c0 = corners.c1;
            corners.r0 = corners.r1;
        } else if (second_deleted) {
            corners.c1 = corners.c0;
            corners.r1 = corners.r0;
        }
    }
    shift_both(corners, edit);
    return thread;
}

bool chart_on_last_line(GridAxis axis, const Chart& chart) noexcept
{
    return on_last_line(axis, chart);
}

bool thread_on_last_line(GridAxis axis, const CommentThread& thread) noexcept
{
    return on_last_line(axis, thread);
}

SheetAnchors read_sheet_anchors(const automerge::Document& doc, const automerge::ObjId& sheet)
{
    return {read_sheet_charts(doc, sheet), read_sheet_comments(doc, sheet)};
}

// A sheet index with no sheet map gives success and writes nothing. Anchors are read from the
// transaction's document before any write.
automerge::Status shift_anchors(automerge::Transaction& tx, std::uint64_t index, const StructuralEdit& edit)
{
    const auto sheet = doc_sheet_map(tx, index);
    if (!sheet) {
        return {};
    }
    return shift_anchors(tx, index, read_sheet_anchors(tx.document(), *sheet), edit);
}

automerge::Status shift_anchors(automerge::Transaction& tx, std::uint64_t index, const SheetAnchors& anchors,
                                const StructuralEdit& edit)
{
    // Every surviving anchor is put back even when the edit left it unchanged. Charts go before
    // threads, and the first refused write returns; writes already made in this call are not
    // undone here.
    for (const Chart& chart : anchors.charts) {
        const auto shifted = shifted_chart(edit, chart);
        if (auto written = shifted ? doc_put_chart(tx, index, *shifted) : doc_delete_chart(tx, index, chart.id);
            !written) {
            return written;
        }
    }
    for (const CommentThread& thread : anchors.threads) {
        const auto shifted = shifted_thread(edit, thread);
        if (auto written = shifted ? doc_put_comment(tx, index, *shifted) : doc_delete_comment(tx, index, thread.id);
            !written) {
            return written;
        }
    }
    return {};
}

// The four wrappers differ only in the axis and the kind of edit they pass.
automerge::Status shift_anchors_for_row_insert(automerge::Transaction& tx, std::uint64_t index, std::uint32_t at)
{
    return shift_anchors(tx, index, {GridAxis::Rows, EditKind::Insert, at});
}

automerge::Status shift_anchors_for_row_delete(automerge::Transaction& tx, std::uint64_t index, std::uint32_t at)
{
    return shift_anchors(tx, index, {GridAxis::Rows, EditKind::Delete, at});
}

automerge::Status shift_anchors_for_column_insert(automerge::Transaction& tx, std::uint64_t index, std::uint32_t at)
{
    return shift_anchors(tx, index, {GridAxis::Columns, EditKind::Insert, at});
}

automerge::Status shift_anchors_for_column_delete(automerge::Transaction& tx, std::uint64_t index, std::uint32_t at)
{
    return shift_anchors(tx, index, {GridAxis::Columns, EditKind::Delete, at});
}

} // namespace zellix
