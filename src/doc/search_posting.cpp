// The refresh's post of a new list of sheets to the search: the list kept
// beside the catalog follows it at the cost of what changed, and the
// identities whose entries may now differ are marked for the catalog.

#include "doc/workbook_search.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

namespace zellix {

namespace {

// The entries of cells asked for in row-major order, from cells in that
// order, with where each stands there (likely at `positions`, one per cell
// asked for, when given).
class EntriesInOrder {
public:
    EntriesInOrder(const std::vector<CellDisplayEntry>& cells, const std::vector<std::size_t>& positions)
        : cells_(cells), positions_(positions)
    {
    }

    PatchEntry operator()(CellAddress cell)
    {
        const std::size_t guess = asked_ < positions_.size() ? positions_[asked_] : next_;
        ++asked_;
        next_ = row_major_position_guessed(cells_, next_, guess, cell);
        if (next_ == cells_.size() || cells_[next_].col != cell.col || cells_[next_].row != cell.row) {
            return {std::nullopt, next_};
        }
        return {cells_[next_], next_};
    }

private:
    const std::vector<CellDisplayEntry>& cells_;
    const std::vector<std::size_t>& positions_;
    std::size_t next_ = 0;
    std::size_t asked_ = 0;
};

void mark(PostedSheets& posted, std::string_view sheet_id)
{
    if (!posted.marked.contains(sheet_id)) {
        posted.marked.emplace(sheet_id);
    }
}

} // namespace

void post_search_snapshots(const SearchCatalogHandles& handles, const std::vector<SheetSnapshot>& snapshots,
                           const std::vector<SnapshotOrigin>& origins)
{
    std::unique_lock lock(handles.posted->lock);
    PostedSheets& posted = handles.posted->value;
    std::vector<SheetSnapshot> old = std::move(posted.sheets);
    std::vector<bool> continued(old.size(), false);
    std::set<std::string_view> seen;
    posted.sheets.clear();
    posted.sheets.reserve(snapshots.size());
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        const SheetSnapshot& now = snapshots[i];
        const SnapshotOrigin* origin = i < origins.size() ? &origins[i] : nullptr;
        const std::optional<std::size_t> previous = origin != nullptr ? origin->previous : std::nullopt;
        if (previous && origin->changed && *previous < old.size() && !continued[*previous]
            && old[*previous].sheet_id == now.sheet_id) {
            continued[*previous] = true;
            SheetSnapshot sheet = std::move(old[*previous]);
            if (sheet.name != now.name) {
                sheet.name = now.name;
                mark(posted, now.sheet_id);
            }
            if (!origin->changed->empty()) {
                patch_snapshot_cells(sheet.cells, *origin->changed, EntriesInOrder(now.cells, origin->positions),
                                     [&](std::vector<CellDisplayEntry>& cells) { cells = now.cells; });
                mark(posted, now.sheet_id);
            }
            posted.sheets.push_back(std::move(sheet));
        } else if (i < old.size() && !continued[i] && old[i].sheet_id == now.sheet_id && old[i].name == now.name
                   && old[i].cells == now.cells) {
            // Read afresh and found as it was.
            continued[i] = true;
            posted.sheets.push_back(std::move(old[i]));
        } else {
            posted.sheets.push_back(now);
            mark(posted, now.sheet_id);
        }
    }
    for (std::size_t j = 0; j < old.size(); ++j) {
        if (!continued[j]) {
            mark(posted, old[j].sheet_id);
        }
    }
    // Sheets that share an identity: which one's entries win depends on
    // their order, so such an identity is always compared again.
    for (const SheetSnapshot& sheet : posted.sheets) {
        if (!seen.insert(sheet.sheet_id).second) {
            mark(posted, sheet.sheet_id);
        }
    }
}

} // namespace zellix
