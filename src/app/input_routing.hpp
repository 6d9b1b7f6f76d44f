#pragma once
// The stages of the window's input handling (ZellixApp::handle_event):
// presses of the primary button and keys, each routed to the first part of
// the window that takes it. Positions are read from `pointer`, in logical
// units.

#include "app/document_changes.hpp"
#include "app/zellix_app.hpp"
#include "varo_ui/events.hpp"

#include <chrono>
#include <optional>
#include <vector>

namespace zellix {

// A second press on the same cell sooner than this opens the editor.
inline constexpr std::chrono::milliseconds double_click_time{350};

// A press of the primary button at `pointer`, `now` being the time of the
// press (for double clicks in the grid): the open palette, tab menu,
// settings panel or toolbar menu, the toolbar, the name box, the formula
// bar, the tab strip, the cards, then the grid. A press taken asks for a
// redraw.
bool primary_press(ZellixApp& app, automerge::Document& document, const varo_ui::events::Modifiers& modifiers,
                   std::chrono::steady_clock::time_point now);

// A key: the open palette, the application's shortcuts, Escape closing
// menus, the clipboard, fill and select-all shortcuts, then the grid.
bool key_input(ZellixApp& app, automerge::Document& document, const varo_ui::events::KeyEvent& event,
               const varo_ui::events::Modifiers& modifiers, double window_scale);

// The open editor and the selection before a grid handler ran, put back
// when the handler ended the editor and its commit was refused.
struct EditorBeforeHandler {
    CellEditor editor;
    SelectionRange range;
    std::vector<SelectionRange> saved_ranges;
};

// The editor and selection as they are; none without an open editor.
std::optional<EditorBeforeHandler> editor_before_handler(const GridView& view);

// Takes the grid's status note to the status line and commits the edits a
// grid handler left to the view's active sheet. A refused commit of the
// editor shows the refusal and opens the editor again as it was, on the
// selection it had. The caller asks for the redraw.
void commit_pending_edits(GridView& grid, const WorkbookView& view, DocumentChanges& changes,
                          const std::vector<PendingCellEdit>& pending, std::optional<EditorBeforeHandler> before);

// Runs a grid handler on `grid` with a fresh list of edits and commits them
// right after; returns what the handler returned.
template <typename Handler>
bool with_pending_edits(GridView& grid, const WorkbookView& view, DocumentChanges& changes, Handler handler)
{
    std::optional<EditorBeforeHandler> before = editor_before_handler(grid);
    std::vector<PendingCellEdit> pending;
    const bool handled = handler(pending);
    commit_pending_edits(grid, view, changes, pending, std::move(before));
    return handled;
}

} // namespace zellix
