#include "app/sheet_selection.hpp"

#include "app/cell_commands.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/grid_selection.hpp"

#include <algorithm>
#include <string>

namespace zellix {

bool select_sheet(GridView& grid, WorkbookView& view, DocumentChanges& changes, std::uint64_t index)
{
    // An open cell editor is committed to the sheet it was opened on; when
    // that is refused the editor stays and the sheet does not change.
    if (!commit_open_editor(grid, view, changes)) {
        return false;
    }
    const std::uint64_t count = doc_sheet_count_existing(changes.document());
    view.active_sheet = count == 0 ? 0 : std::min(index, count - 1);
    // The refresh compares the document's heads with those of its own last
    // re-read, so a change that arrived since is read as well: the heads it
    // keeps are never replaced here.
    select_cell(grid, 0, 0);
    changes.refresh();
    changes.say("Sheet: " + (index < view.sheet_names.size() ? view.sheet_names[index] : std::string()));
    return true;
}

} // namespace zellix
