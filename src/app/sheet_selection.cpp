#include "app/sheet_selection.hpp"

#include "app/cell_commands.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/grid_selection.hpp"

namespace zellix {

bool select_sheet(ZellixApp& app, automerge::Document& document, std::uint64_t index)
{
    // An open cell editor is committed to the sheet it was opened on; when
    // that is refused the editor stays and the sheet does not change.
    DocumentChanges changes{app, document};
    if (!commit_open_editor(app.grid, app.view, changes)) {
        return false;
    }
    const std::uint64_t count = doc_sheet_count_existing(document);
    app.view.active_sheet = count == 0 ? 0 : std::min(index, count - 1);
    // The refresh compares the document's heads with those of its own last
    // re-read, so a change that arrived since is read as well: the heads it
    // keeps are never replaced here.
    select_cell(app.grid, 0, 0);
    refresh_after_change(app, document);
    app.persistence.status_message = "Sheet: " + (index < app.view.sheet_names.size() ? app.view.sheet_names[index] : std::string());
    return true;
}

} // namespace zellix
