#pragma once
// Charts and comment threads following an inserted or deleted row or column.

#include "automerge/document.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/structural_edit.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace zellix {

// A sheet's charts and comment threads as read before an edit.
struct SheetAnchors {
    std::vector<Chart> charts;
    std::vector<CommentThread> threads;
};

SheetAnchors read_sheet_anchors(const automerge::Document& doc, const automerge::ObjId& sheet);

// The chart after the edit, corners ordered (smaller column and row first);
// none when a deleted line holds one of its corners.
std::optional<Chart> shifted_chart(const StructuralEdit& edit, Chart chart) noexcept;

// The thread after the edit, corners ordered. A deletion through both corners
// removes it (none); through one corner it shrinks to the single cell at the
// other corner.
std::optional<CommentThread> shifted_thread(const StructuralEdit& edit, CommentThread thread);

// True when an anchor reaches the last row (column) of the grid or beyond:
// an insertion would push it off the grid.
bool chart_on_last_line(GridAxis axis, const Chart& chart) noexcept;
bool thread_on_last_line(GridAxis axis, const CommentThread& thread) noexcept;

// Every chart and thread of the sheet at `index`, shifted for the edit:
// written back with doc_put_chart and doc_put_comment (a thread with its
// author, body, resolved flag and replies as read), or deleted. Stops at a
// write the store refuses and returns its error.
automerge::Status shift_anchors(automerge::Transaction& tx, std::uint64_t index, const StructuralEdit& edit);
// The same for the anchors read from that sheet before the edit's writes.
automerge::Status shift_anchors(automerge::Transaction& tx, std::uint64_t index, const SheetAnchors& anchors,
                                const StructuralEdit& edit);

automerge::Status shift_anchors_for_row_insert(automerge::Transaction& tx, std::uint64_t index, std::uint32_t at);
automerge::Status shift_anchors_for_row_delete(automerge::Transaction& tx, std::uint64_t index, std::uint32_t at);
automerge::Status shift_anchors_for_column_insert(automerge::Transaction& tx, std::uint64_t index, std::uint32_t at);
automerge::Status shift_anchors_for_column_delete(automerge::Transaction& tx, std::uint64_t index, std::uint32_t at);

} // namespace zellix
