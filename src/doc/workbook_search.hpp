#pragma once
// The workbook in the platform's global search: one entry per sheet and one
// per stored cell, kept in a search catalog named "Zellix", and the provider
// that answers the platform's queries from it and turns a chosen cell result
// back into the cell's resource.
//
//   sheet  key "zellix.sheet:{sheet_id}"            group "Zellix"       title: the name
//   cell   key "zellix.cell:{sheet_id}:{col}:{row}" group "Sheet cells"  title "{name}!{A1}"
//
// A cell is found by its A1 name, its title, its raw text and its display
// text; its subtitle is the raw text, or "{display} · {raw}" when the two
// differ and the display is not empty. Each result's action is the "open"
// address of its resource, whose id is the entry's key.
//
// The refresh posts each new list of sheets on the platform's thread, at the
// cost of what it changed: the cells it names are patched into the listed
// sheets and their identities marked for the catalog. The catalog itself is
// brought up to date later, off the keystroke: by the next search, stats,
// cursor check or resolution, whichever thread makes it, before it reads
// (so none answers from a list older than the last one posted before it
// began), or by the application when it is idle. The provider may be used
// from any thread. The catalog guards its own index; the posted sheets, the
// entries of the last update and the hits each have their own lock, taken
// one after the other, never together; one bringing up to date runs at a
// time. Only marked identities are compared with what the catalog holds,
// and only entries that differ are written.

#include "doc/sheet_snapshot.hpp"
#include "formula/cell_map.hpp"
#include "varo_actions/action_address.hpp"
#include "varo_actions/resource.hpp"
#include "varo_search/search_catalog.hpp"
#include "varo_search/search_provider.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zellix {

using varo_ui::search::provider::SearchCatalog;

// The catalog's name and the provider's.
inline constexpr std::string_view search_catalog_name = "Zellix";
inline constexpr std::string_view sheet_search_group = "Zellix";
inline constexpr std::string_view cell_search_group = "Sheet cells";

// One sheet's part of the entries: its name and its cells (row by row, then
// by column), shared and never changed once made.
struct EnteredSheet {
    std::string name;
    std::shared_ptr<const std::vector<CellDisplayEntry>> cells;

    friend bool operator==(const EnteredSheet&, const EnteredSheet&) = default;
};

// The sheets an update entered, by identity; an identity that several
// sheets hold lists each of them in tab order (the later one's entries win).
using EnteredSheets = std::map<std::string, std::vector<EnteredSheet>, std::less<>>;

// A value with its own reader-writer lock.
template <typename T>
struct Guarded {
    mutable std::shared_mutex lock;
    T value;
};

// The sheets as the refresh last listed them, and the identities whose
// entries in the catalog may differ from them.
struct PostedSheets {
    std::vector<SheetSnapshot> sheets;
    std::set<std::string, std::less<>> marked;
};

// The shared handles; the provider holds second references.
struct SearchCatalogHandles {
    std::shared_ptr<SearchCatalog> catalog;
    std::shared_ptr<Guarded<PostedSheets>> posted;
    // Held while the catalog is brought up to date.
    std::shared_ptr<std::mutex> bringing;
    // What the last update entered, for the next one to compare with.
    std::shared_ptr<Guarded<EnteredSheets>> entered;
    // The cells a chosen result may resolve to.
    std::shared_ptr<Guarded<EnteredSheets>> hits;
};

// One cell a result stands for.
struct SearchHit {
    std::string sheet_id;
    CellDisplayEntry cell;

    friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

// An empty catalog named "Zellix" filled from the snapshots.
SearchCatalogHandles create_search_catalog(const std::vector<SheetSnapshot>& snapshots);

// Brings the catalog in line with the snapshots now: entries of sheets and
// cells no longer listed are removed, new and changed ones put in.
void update_search_entries(const SearchCatalogHandles& handles, const std::vector<SheetSnapshot>& snapshots);

// Where a listed sheet comes from, for a post to cost what changed.
struct SnapshotOrigin {
    // Its position in the previously posted list, when it continues that
    // sheet; none: read afresh.
    std::optional<std::size_t> previous;
    // With `previous`: the only cells that may differ from it (row-major,
    // each once); none: any of them.
    std::optional<std::vector<CellAddress>> changed;
    // With `changed`, when known: where each of those cells stands among the
    // sheet's cells now (its entry's position, or the next entry's).
    std::vector<std::size_t> positions;
};

// Posts the new list of sheets (one origin per snapshot), leaving the
// catalog to be brought up to date later.
void post_search_snapshots(const SearchCatalogHandles& handles, const std::vector<SheetSnapshot>& snapshots,
                           const std::vector<SnapshotOrigin>& origins);

// Brings the catalog and the hits in line with the last posted list; does
// nothing when nothing was marked since.
void bring_search_up_to_date(const SearchCatalogHandles& handles);

// The texts of one cell's entry.
struct CellSearchTexts {
    std::string title;
    std::optional<std::string> subtitle;
    std::string indexed; // A1 name, title, raw and display joined by U+0000
};
CellSearchTexts cell_search_texts(std::string_view sheet_name, const CellDisplayEntry& cell);

// The cell listed by the last update under the resource id (exactly as the
// entry's key reads); none otherwise.
std::optional<SearchHit> find_search_hit(const SearchCatalogHandles& handles, std::string_view resource_id);

class ZellixSearchProvider final : public varo_ui::search::provider::SearchProvider {
public:
    explicit ZellixSearchProvider(SearchCatalogHandles handles) : handles_(std::move(handles)) {}

    std::optional<std::string> icon_name() const override;
    std::string name() const override;
    std::optional<std::size_t> stats() const override;
    bool cursor_is_current(const varo_ui::search::provider::QueryCursor& cursor) const override;
    std::vector<varo_ui::search::provider::SearchResult> search(std::string_view query) const override;
    std::vector<varo_ui::search::provider::SearchResult> search_limited(std::string_view query,
                                                                        std::size_t limit) const override;
    varo_ui::search::provider::QueryPage query_page(std::string_view query,
                                                    const std::optional<varo_ui::search::provider::QueryCursor>& after,
                                                    std::size_t page_size) const override;
    // The cell resource of a cell result's "open" address while the cell is
    // listed; none for a sheet result, another verb or a cell gone since.
    std::optional<varo_actions::resource::Resource>
    resolve_hit(const varo_actions::ActionAddress& address) const override;

private:
    SearchCatalogHandles handles_;
};

} // namespace zellix
