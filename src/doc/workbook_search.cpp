/*
 * Keeps the search catalog in step with the sheets posted for it, and answers the provider's calls
 * from that catalog. bring_search_up_to_date takes the marked identities and their posted
 * snapshots. update_marked then compares them, identity by identity, with what the last update
 * entered. It writes only the sheet and cell entries that differ and removes those no longer
 * listed. The entered sheets are then replaced for the next comparison and copied into the hits,
 * which find_search_hit reads to turn a result key back into a cell. Each provider call that reads
 * the catalog first brings it up to date, so it answers from what was posted before the call
 * began.
 */
#include "doc/workbook_search.hpp"

#include "actions/resource_ids.hpp"
#include "base/a1.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

namespace zellix {

using varo_ui::search::provider::QueryCursor;
using varo_ui::search::provider::QueryPage;
using varo_ui::search::provider::SearchResult;

namespace {

// Row first, then column. kept_cells sorts into this order, the merge walks in update_identity
// follow it, and the lower_bound in find_search_hit relies on it.
bool row_major_before(const CellDisplayEntry& a, const CellDisplayEntry& b) noexcept
{
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}

bool same_cell(const CellDisplayEntry& a, const CellDisplayEntry& b) noexcept
{
    return a.col == b.col && a.row == b.row;
}

// A sheet's cells as they are to be kept: shared, in row-major order.
std::shared_ptr<const std::vector<CellDisplayEntry>> kept_cells(std::vector<CellDisplayEntry> cells)
{
    // The vector is moved in. Sorting is skipped when it is already in order, and the stable sort
    // keeps cells that share a position in their given order.
    auto copy = std::make_shared<std::vector<CellDisplayEntry>>(std::move(cells));
    if (!std::is_sorted(copy->begin(), copy->end(), row_major_before)) {
        std::stable_sort(copy->begin(), copy->end(), row_major_before);
    }
    return copy;
}

// One listed cell with the name of the sheet it was listed under.
struct ListedCell {
    // Both pointers point into the EnteredSheet list given to listed_cells. A ListedCell is valid
    // only while that list lives unchanged.
    const std::string* sheet_name;
    const CellDisplayEntry* cell;
};

bool same_entry(const ListedCell& a, const ListedCell& b) noexcept
{
    // The sheet name is compared too, because a cell's title contains it. Renaming a sheet makes
    // every one of its cells differ, so each is written again.
    return *a.sheet_name == *b.sheet_name && *a.cell == *b.cell;
}

// The cells of an identity in row-major order, each once: when several
// sheets share the identity, the later sheet's cell wins.
std::vector<ListedCell> listed_cells(const std::vector<EnteredSheet>& parts)
{
    std::vector<ListedCell> cells;
    for (const EnteredSheet& part : parts) {
        for (const CellDisplayEntry& cell : *part.cells) {
            cells.push_back({&part.name, &cell});
        }
    }
    // With one part the cells are already row-major from kept_cells, so sorting and merging are
    // skipped.
    if (parts.size() > 1) {
        // The stable sort keeps the parts' tab order among the entries of one cell, so the last of
        // each run comes from the latest sheet. For a cell listed in both the first and the third
        // sheet of one identity, the third sheet's entry is kept.
        std::stable_sort(cells.begin(), cells.end(),
                         [](const ListedCell& a, const ListedCell& b) { return row_major_before(*a.cell, *b.cell); });
        // Keep the last of each run of one cell.
        std::vector<ListedCell> unique;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // When i + 1 equals the size, the final entry is kept. Otherwise an entry is kept only
            // when the next one is a different cell.
            if (i + 1 == cells.size() || !same_cell(*cells[i].cell, *cells[i + 1].cell)) {
                unique.push_back(cells[i]);
            }
        }
        cells = std::move(unique);
    }
    return cells;
}

void upsert_sheet(SearchCatalog& catalog, std::string_view sheet_id, const std::string& name)
{
    // A sheet entry has no subtitle and is indexed by its name alone. The catalog's return value
    // is ignored.
    const SearchResult result{std::string(sheet_search_group), name, std::nullopt,
                              SearchResult::action_text(open_sheet_address(sheet_id))};
    (void)catalog.upsert(sheet_resource_id(sheet_id), name, result);
}

void upsert_cell(SearchCatalog& catalog, std::string_view sheet_id, const ListedCell& listed)
{
    const CellDisplayEntry& cell = *listed.cell;
    // The title embeds the sheet name this cell was listed under, the same name that same_entry
    // compares.
    CellSearchTexts texts = cell_search_texts(*listed.sheet_name, cell);
    const SearchResult result{std::string(cell_search_group), std::move(texts.title), std::move(texts.subtitle),
                              SearchResult::action_text(open_cell_address(sheet_id, cell.col, cell.row))};
    (void)catalog.upsert(cell_resource_id(sheet_id, cell.col, cell.row), texts.indexed, result);
}

void remove_cell(SearchCatalog& catalog, std::string_view sheet_id, const CellDisplayEntry& cell)
{
    catalog.remove(cell_resource_id(sheet_id, cell.col, cell.row));
}

// Brings one identity's entries from `before` (none: not entered) to `after`.
void update_identity(SearchCatalog& catalog, std::string_view sheet_id, const std::vector<EnteredSheet>* before,
                     const std::vector<EnteredSheet>& after)
{
    // after is not empty here, because update_marked calls this only for identities it pushed a
    // sheet to. The last sheet holding the identity gives the name.
    const std::string& name = after.back().name;
    // The sheet entry is written only when the identity is new or the last sheet's name changed.
    if (before == nullptr || before->back().name != name) {
        upsert_sheet(catalog, sheet_id, name);
    }
    const std::vector<ListedCell> old_cells = before != nullptr ? listed_cells(*before) : std::vector<ListedCell>{};
    const std::vector<ListedCell> new_cells = listed_cells(after);
    // Both lists are row-major, so one forward pass with o matches each new cell to the old cell
    // at the same position, if there is one.
    std::size_t o = 0;
    for (const ListedCell& cell : new_cells) {
        while (o < old_cells.size() && row_major_before(*old_cells[o].cell, *cell.cell)) {
            ++o;
        }
        const bool same = o < old_cells.size() && same_cell(*old_cells[o].cell, *cell.cell);
        // The short-circuit keeps old_cells[o] from being read when o is past the end. A cell is
        // written when it is new, or when its sheet name or contents changed.
        if (!same || !same_entry(old_cells[o], cell)) {
            upsert_cell(catalog, sheet_id, cell);
        }
    }
    // Cells no longer listed.
    std::size_t n = 0;
    for (const ListedCell& cell : old_cells) {
        while (n < new_cells.size() && row_major_before(*new_cells[n].cell, *cell.cell)) {
            ++n;
        }
        if (n == new_cells.size() || !same_cell(*new_cells[n].cell, *cell.cell)) {
            remove_cell(catalog, sheet_id, *cell.cell);
        }
    }
}

void remove_identity(SearchCatalog& catalog, std::string_view sheet_id, const std::vector<EnteredSheet>& parts)
{
    // Used for an identity that lost every sheet: its sheet entry and each cell entry it had are
    // removed.
    catalog.remove(sheet_resource_id(sheet_id));
    for (const ListedCell& cell : listed_cells(parts)) {
        remove_cell(catalog, sheet_id, *cell.cell);
    }
}

// Brings the marked identities' entries from what the catalog holds to the
// sheets listed under them (in list order).
void update_marked(const SearchCatalogHandles& handles, const std::set<std::string, std::less<>>& marked,
                   std::vector<SheetSnapshot> sheets)
{
    // One thread brings the catalog up to date at a time: the entered
    // sheets are read here without blocking anyone and replaced under the
    // write lock below.
    EnteredSheets before;
    {
        // Only a copy is taken, under the shared lock. The bringing mutex held by the caller keeps
        // any other update from replacing the value between this read and the write below.
        std::shared_lock lock(handles.entered->lock);
        before = handles.entered->value;
    }
    // Marked identities start empty in after and are rebuilt from the snapshots; unmarked ones are
    // carried over as they were.
    EnteredSheets after = before;
    for (const std::string& sheet_id : marked) {
        after.erase(sheet_id);
    }
    std::vector<std::string_view> order;
    for (SheetSnapshot& sheet : sheets) {
        // The snapshots hold only marked identities, which were just erased from after, so an
        // identity is fresh on its first snapshot. order lists identities in first-appearance
        // order, and its views point at map keys, which std::map nodes keep in place.
        auto [slot, fresh] = after.try_emplace(std::move(sheet.sheet_id));
        if (fresh) {
            order.push_back(slot->first);
        }
        // Later sheets with the same identity are appended, which keeps the tab order that
        // listed_cells and find_search_hit depend on.
        slot->second.push_back(EnteredSheet{std::move(sheet.name), kept_cells(std::move(sheet.cells))});
    }

    SearchCatalog& catalog = *handles.catalog;
    for (const std::string_view sheet_id : order) {
        const auto old = before.find(sheet_id);
        // These catalog writes run with none of this file's locks held; the catalog guards its own
        // index.
        update_identity(catalog, sheet_id, old != before.end() ? &old->second : nullptr, after.find(sheet_id)->second);
    }
    {
        std::unique_lock lock(handles.entered->lock);
        // A marked identity that had entries but got no snapshot this time has lost its last
        // sheet, so all its entries are removed.
        for (const std::string& sheet_id : marked) {
            const auto old = before.find(sheet_id);
            if (old != before.end() && !after.contains(sheet_id)) {
                remove_identity(catalog, sheet_id, old->second);
            }
        }
        // after is copied here and moved into the hits next, so both end up equal. The two locks
        // are taken one after the other.
        handles.entered->value = after;
    }
    {
        std::unique_lock lock(handles.hits->lock);
        handles.hits->value = std::move(after);
    }
}

} // namespace

CellSearchTexts cell_search_texts(std::string_view sheet_name, const CellDisplayEntry& cell)
{
    const std::string a1 = format_a1(cell.col, cell.row);
    CellSearchTexts texts;
    texts.title.reserve(sheet_name.size() + 1 + a1.size());
    texts.title.append(sheet_name).append("!").append(a1);
    // The display is shown only when it adds something. With raw "=1+1" and display "2" the
    // subtitle is "2 · =1+1"; with an empty display, or one equal to raw, it is just the raw text.
    if (cell.display.empty() || cell.display == cell.raw) {
        texts.subtitle = cell.raw;
    } else {
        texts.subtitle = cell.display + " \xc2\xb7 " + cell.raw;
    }
    // For sheet "Q1" and a cell named "B3", the title is "Q1!B3" and the indexed text is "B3",
    // NUL, "Q1!B3", NUL, raw, NUL, display. The + 3 below reserves room for the three separators.
    constexpr char separator = '\0';
    texts.indexed.reserve(a1.size() + texts.title.size() + cell.raw.size() + cell.display.size() + 3);
    texts.indexed.append(a1).append(1, separator).append(texts.title).append(1, separator);
    texts.indexed.append(cell.raw).append(1, separator).append(cell.display);
    return texts;
}

SearchCatalogHandles create_search_catalog(const std::vector<SheetSnapshot>& snapshots)
{
    // Five handles are made: the catalog, the posted sheets, the bringing mutex, the entered
    // sheets and the hits. Each starts empty and is then filled by update_search_entries.
    SearchCatalogHandles handles{std::make_shared<SearchCatalog>(std::string(search_catalog_name)),
                                 std::make_shared<Guarded<PostedSheets>>(), std::make_shared<std::mutex>(),
                                 std::make_shared<Guarded<EnteredSheets>>(),
                                 std::make_shared<Guarded<EnteredSheets>>()};
    update_search_entries(handles, snapshots);
    return handles;
}

void update_search_entries(const SearchCatalogHandles& handles, const std::vector<SheetSnapshot>& snapshots)
{
    // Default origins have no previous position, so each snapshot counts as read afresh. The
    // catalog is then brought up to date at once rather than later.
    post_search_snapshots(handles, snapshots, std::vector<SnapshotOrigin>(snapshots.size()));
    bring_search_up_to_date(handles);
}

void bring_search_up_to_date(const SearchCatalogHandles& handles)
{
    // The mutex is held for the whole update so that two threads never interleave reading the
    // entered sheets with writing them. A caller arriving during an update waits, and then finds
    // nothing marked unless more was posted meanwhile.
    std::lock_guard bringing(*handles.bringing);
    std::set<std::string, std::less<>> marked;
    std::vector<SheetSnapshot> sheets;
    {
        std::unique_lock lock(handles.posted->lock);
        PostedSheets& posted = handles.posted->value;
        if (posted.marked.empty()) {
            return;
        }
        // Swapping empties the posted marks under the lock. A post made after this point marks
        // afresh, and the next call picks it up.
        marked.swap(posted.marked);
        for (const SheetSnapshot& sheet : posted.sheets) {
            // Only the marked identities' snapshots are copied, in their posted order.
            if (marked.contains(sheet.sheet_id)) {
                sheets.push_back(sheet);
            }
        }
    }
    // The posted lock is released first, so posting can go on while the catalog is written.
    update_marked(handles, marked, std::move(sheets));
}

std::optional<SearchHit> find_search_hit(const SearchCatalogHandles& handles, std::string_view resource_id)
{
    bring_search_up_to_date(handles);
    const std::optional<CellId> id = parse_cell_resource_id(resource_id);
    // The id is rebuilt from its parsed parts and must read exactly the same. Only the key in the
    // form an entry writes it is accepted.
    if (!id || cell_resource_id(id->sheet_id, id->col, id->row) != resource_id) {
        return std::nullopt;
    }
    // Only the position matters for the search, so the texts are left empty.
    const CellDisplayEntry wanted{{}, {}, id->col, id->row};
    std::shared_lock lock(handles.hits->lock);
    const auto found = handles.hits->value.find(id->sheet_id);
    if (found == handles.hits->value.end()) {
        return std::nullopt;
    }
    // Parts are searched from last to first, so the latest sheet holding the identity wins, as in
    // listed_cells. lower_bound relies on each part's cells being row-major.
    for (auto part = found->second.rbegin(); part != found->second.rend(); ++part) {
        const std::vector<CellDisplayEntry>& cells = *part->cells;
        const auto cell = std::lower_bound(cells.begin(), cells.end(), wanted, row_major_before);
        if (cell != cells.end() && same_cell(*cell, wanted)) {
            return SearchHit{found->first, *cell};
        }
    }
    return std::nullopt;
}

std::optional<std::string> ZellixSearchProvider::icon_name() const { return std::nullopt; }

std::string ZellixSearchProvider::name() const { return std::string(search_catalog_name); }

std::optional<std::size_t> ZellixSearchProvider::stats() const
{
    bring_search_up_to_date(handles_);
    // The count is the catalog's entry count, sheets and cells together, taken after the update.
    return handles_.catalog->stats().entries;
}

bool ZellixSearchProvider::cursor_is_current(const QueryCursor& cursor) const
{
    bring_search_up_to_date(handles_);
    return handles_.catalog->cursor_is_current(cursor);
}

std::vector<SearchResult> ZellixSearchProvider::search(std::string_view query) const
{
    return search_limited(query, varo_ui::search::provider::default_search_limit);
}

std::vector<SearchResult> ZellixSearchProvider::search_limited(std::string_view query, std::size_t limit) const
{
    bring_search_up_to_date(handles_);
    return handles_.catalog->search_limited(query, limit);
}

QueryPage ZellixSearchProvider::query_page(std::string_view query, const std::optional<QueryCursor>& after,
                                           std::size_t page_size) const
{
    bring_search_up_to_date(handles_);
    return handles_.catalog->query_page(query, after, page_size);
}

std::optional<varo_actions::resource::Resource>
ZellixSearchProvider::resolve_hit(const varo_actions::ActionAddress& address) const
{
    const std::optional<SearchHit> hit = find_search_hit(handles_, address.resource_id);
    if (!hit) {
        return std::nullopt;
    }
    const varo_actions::ActionAddress open = open_cell_address(hit->sheet_id, hit->cell.col, hit->cell.row);
    // Rebuilding the open address from the hit and comparing both id and verb rejects any address
    // whose verb is not the cell's open verb.
    if (open.resource_id != address.resource_id || open.verb != address.verb) {
        return std::nullopt;
    }
    return cell_resource(hit->sheet_id, hit->cell.col, hit->cell.row);
}

} // namespace zellix
