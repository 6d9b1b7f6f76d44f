// The close step: the workbook is saved continuously, but a change made
// while a save ran waits for the next update to be saved, and after the
// window closes there is none. So the close waits for the running save and
// writes once more when the document moved past it.

#include "app/cell_commands.hpp"
#include "app/persistence_replies.hpp"
#include "app/zellix_app.hpp"

#include <cstdio>

namespace zellix {

void ZellixApp::before_exit(automerge::Document& document)
{
    // Before the workbook opens nothing can have been typed into it; the
    // load under way is joined when the application goes.
    if (!persistence.workbook_open || persistence.screenshot_mode) {
        return;
    }
    // Text typed into the cell editor is kept as if the user had pressed
    // Enter; a refused commit leaves the document as it was.
    DocumentChanges changes{*this, document};
    (void)commit_open_editor(grid, view, changes);
    persistence.persistence_thread.join();
    poll_persistence(*this, document);
    if (persistence.unreadable_workbook_in_place || document.heads() == persistence.saved_heads) {
        return;
    }
    // The last chance to save: no back-off after an earlier failure.
    persistence.last_persistence_failure.reset();
    start_workbook_save(persistence, document);
    persistence.persistence_thread.join();
    poll_persistence(*this, document);
    if (document.heads() != persistence.saved_heads) {
        std::fprintf(stderr, "zellix: the last changes were not saved before closing: %s\n", persistence.status_message.c_str());
    }
}

} // namespace zellix
