// The refresh: brings the caches up to date with the document after a
// dispatch and in every update.
//
// 1. Take the heads, clamp the active sheet to the sheet count.
// 2. The evaluation belongs to that sheet and was made at these heads:
//    nothing to do.
// 3. Store the active sheet.
// 4. The heads moved since the last re-read: names, colours and settings
//    again, and each sheet's snapshot for the search entries.
// 5. The active sheet read and evaluated: its cells, charts, comments,
//    values and display formats (own formats, else the ones formulas imply).
// 6. Its snapshot, the search entries, the grid's caches; redraw.
//
// The result is what reading and evaluating everything again gives, but an
// edit costs what it changed: the store reports which objects and keys the
// changes since the last refresh wrote, and only those cells and sheets are
// read again; sheets the changes did not touch keep their snapshots, and the
// active sheet evaluates again only the formulas that read a changed cell.

#include "app/zellix_app.hpp"

#include "automerge/changes_since.hpp"
#include "cell_text/value_display.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace zellix {

using automerge::ObjId;
using automerge::ObjType;

namespace {

// Changes of more ops than this are not followed op by op: everything is
// read again.
constexpr std::uint64_t most_ops_followed = std::uint64_t{1} << 20;

// Following changes costs about what decoding their ops does, reading the
// sheets again about what their cells do: changes of many more ops than the
// cached sheets hold cells (an import into a small workbook) are not
// followed op by op. The active sheet is read whole anyway once a quarter of
// its cells changed (see worth_reading_whole), so changes of more ops than
// that are followed only for the other sheets' sake: a row inserted at the
// top of a workbook of one large sheet is not decoded to be thrown away.
std::uint64_t ops_worth_following(const WorkbookView& view)
{
    std::uint64_t cells = 0;
    for (const SheetSnapshot& snapshot : view.sheet_snapshots) {
        cells += snapshot.cells.size();
    }
    const std::uint64_t active = view.active_recalc.raw()->size();
    const std::uint64_t others = cells - std::min(cells, active);
    return std::min(most_ops_followed, std::max<std::uint64_t>(std::uint64_t{1} << 14, 4 * others + active / 4));
}

CellContent read_cell_content(const automerge::Document& doc, const std::optional<ObjId>& cells_map, CellAddress cell,
                              std::uint8_t default_currency)
{
    CellContent content{cell, {}, NumberFormat::general()};
    if (!cells_map) {
        return content;
    }
    const auto cell_map = doc_get_object(doc, *cells_map, cell_key(cell.col, cell.row), ObjType::map);
    if (!cell_map) {
        return content;
    }
    if (auto raw = doc_get_text(doc, *cell_map, doc_keys::raw)) {
        content.raw = std::move(*raw);
    }
    if (const auto fmt = doc_get_text(doc, *cell_map, doc_keys::fmt)) {
        content.format = parse_number_format(*fmt, default_currency);
    }
    return content;
}

CellDisplayEntry display_entry(const std::string& raw, CellAddress cell, const NumberFormat* format,
                               const CellValue* value)
{
    return {raw,
            value != nullptr ? format_cell_value(*value, format != nullptr ? *format : NumberFormat::general(), raw)
                             : std::string(),
            cell.col, cell.row};
}

// The snapshot of the active sheet, from its evaluation, written over
// `cells` (their strings' room reused): one walk over its cells, values and
// display formats together.
void rewrite_snapshot_cells(const SheetRecalc& recalc, std::vector<CellDisplayEntry>& cells)
{
    const SheetCells& raw = *recalc.raw();
    const SheetValues& values = *recalc.values();
    const SheetFormats& formats = *recalc.display_formats();
    cells.resize(raw.size());
    std::size_t next_value = 0;
    std::size_t next_format = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const CellAddress cell = raw.key_at(i);
        CellDisplayEntry& entry = cells[i];
        if (entry.raw != raw.value_at(i)) {
            entry.raw = raw.value_at(i);
        }
        const CellValue* value = values.find_walking(next_value, cell);
        const NumberFormat* format = formats.find_walking(next_format, cell);
        if (value != nullptr) {
            entry.display = format_cell_value(*value, format != nullptr ? *format : NumberFormat::general(), entry.raw);
        } else {
            entry.display.clear();
        }
        entry.col = cell.col;
        entry.row = cell.row;
    }
}

// Brings the snapshot's cells in line with the evaluation at `changed`
// (row-major, each once); gives where each of them stands among the cells
// now (its entry's position, or the next entry's), none when every cell was
// written again. The cells are found from where the last one was: an edit
// touches the maps near the cells it changed, not the paths of a search
// through all of them.
std::vector<std::size_t> patch_snapshot_cells(std::vector<CellDisplayEntry>& cells, const SheetRecalc& recalc,
                                              const std::vector<CellAddress>& changed)
{
    const SheetCells& raw = *recalc.raw();
    const SheetValues& values = *recalc.values();
    const bool values_by_raw_index = values.shares_keys_with(raw);
    std::vector<std::size_t> positions;
    std::size_t next_raw = 0;
    std::size_t next_value = 0;
    std::size_t next_format = 0;
    patch_snapshot_cells(
        cells, changed,
        [&](CellAddress cell) {
            next_raw = raw.lower_bound_from(next_raw, cell);
            positions.push_back(next_raw);
            if (next_raw == raw.size() || raw.key_at(next_raw) != cell) {
                return PatchEntry{std::nullopt, next_raw};
            }
            const CellValue* value =
                values_by_raw_index ? &values.value_at(next_raw) : values.find_from(next_value, cell);
            return PatchEntry{display_entry(raw.value_at(next_raw), cell,
                                            recalc.display_formats()->find_from(next_format, cell), value),
                              next_raw};
        },
        [&](std::vector<CellDisplayEntry>& all) { rewrite_snapshot_cells(recalc, all); });
    if (positions.size() != changed.size()) {
        positions.clear();
    }
    return positions;
}

std::vector<CellAddress> unique_row_major(std::vector<CellAddress> cells)
{
    // A lambda, not the function's address, so that the comparison is inlined.
    std::sort(cells.begin(), cells.end(), [](CellAddress a, CellAddress b) { return row_major_less(a, b); });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

// Patching a cell costs several times what reading it with the whole sheet
// does (it is looked up by its key, and moves the cells after it in the
// caches): when the changes wrote a good part of the sheet (a row inserted
// near the top), the sheet is read and evaluated whole instead.
bool worth_reading_whole(const SheetRecalc& recalc, std::size_t changed_cells)
{
    const std::size_t sheet_cells = recalc.raw()->size() + recalc.formats()->size();
    return changed_cells > 16 && changed_cells > sheet_cells / 4;
}

// One position of the sheet list during a refresh.
struct SheetSlot {
    SheetObjects objects;
    std::optional<SheetSnapshot> snapshot;
    // Cells of the active sheet to read again (the active sheet only).
    std::vector<CellAddress> changed_cells;
    // The active sheet's contents when it was read again here, for its
    // evaluation.
    std::optional<SheetContents> contents;
    // Its snapshot (and for the active sheet, its evaluation) was kept.
    bool kept = false;
    bool annotations_changed = false;
    // Where its snapshot comes from, for the search entries.
    SnapshotOrigin origin;
};

// Names, colours, settings and the sheet count again. Gives whether the
// effective currency is the one of the last re-read (its snapshots' texts
// hold).
bool read_sheet_list(WorkbookView& view, automerge::Transaction& tx)
{
    view.sheet_names = doc_sheet_names(tx);
    view.sheet_colors = doc_sheet_colors(tx);
    view.doc_settings = doc_read_settings(tx);
    view.sheet_count = doc_sheet_count(tx);
    const auto currency = static_cast<std::uint8_t>(effective_currency(view.locale, view.doc_settings));
    const bool same_currency = currency == view.refresh_currency;
    view.refresh_currency = currency;
    return same_currency;
}

// The positions of the last read by their sheet maps, with the snapshots
// taken out of the view.
struct OldPositions {
    std::unordered_map<ObjectKey, std::size_t, ObjectKeyHash> by_map;
    std::vector<std::optional<SheetSnapshot>> snapshots;
    std::vector<std::size_t> snapshot_positions;
};

OldPositions take_old_positions(WorkbookView& view)
{
    OldPositions old;
    old.snapshots.resize(view.sheet_objects.size());
    old.snapshot_positions.resize(view.sheet_objects.size());
    std::size_t next_snapshot = 0;
    for (std::size_t j = 0; j < view.sheet_objects.size(); ++j) {
        if (view.sheet_objects[j].sheet_map) {
            old.by_map.emplace(view.object_actors.key(*view.sheet_objects[j].sheet_map), j);
            if (next_snapshot < view.sheet_snapshots.size()) {
                old.snapshot_positions[j] = next_snapshot;
                old.snapshots[j] = std::move(view.sheet_snapshots[next_snapshot++]);
            }
        }
    }
    return old;
}

// Position `i` keeps what old position `from` held (its objects, its
// snapshot under the sheet's identity and name now) with the changes to
// follow there.
void keep_sheet(WorkbookView& view, const automerge::Document& doc, std::uint64_t i, const ObjId& map,
                std::size_t from, const SheetChanges& changed, OldPositions& old, SheetSlot& slot)
{
    slot.kept = true;
    slot.objects = std::move(view.sheet_objects[from]);
    slot.snapshot = std::move(old.snapshots[from]);
    slot.snapshot->sheet_id = doc_sheet_identity(doc, map);
    slot.snapshot->name = doc_get_text(doc, map, doc_keys::name).value_or(std::string());
    slot.changed_cells = changed.cells;
    slot.annotations_changed = changed.annotations;
    slot.origin.previous = old.snapshot_positions[from];
    // The active sheet's changed cells are known once it is evaluated.
    if (i != view.active_sheet) {
        slot.origin.changed.emplace();
    }
}

// The position at the last read of the sheet with that map, when it was
// there.
std::optional<std::size_t> old_position(ActorTable& actors, const std::optional<ObjId>& map, const OldPositions& old)
{
    if (!map) {
        return std::nullopt;
    }
    const auto found = old.by_map.find(actors.key(*map));
    return found != old.by_map.end() ? std::optional(found->second) : std::nullopt;
}

// The sheets the last dispatch imported, with what it made of them, while
// nothing else changed the document.
struct JustImported {
    const std::vector<ImportedSheet>* sheets = nullptr;
    const MadeCells* made = nullptr;

    // The index of the imported sheet whose map is `map`, with its cells.
    IndexedSheet index(const automerge::Document& doc, const std::optional<ObjId>& map, ActorTable& actors,
                       std::uint8_t currency) const
    {
        for (std::size_t i = 0; map && sheets != nullptr && i < made->size() && i < sheets->size(); ++i) {
            if ((*made)[i].sheet_map == *map && (*made)[i].cells_map) {
                return index_imported_sheet(doc, (*made)[i], (*sheets)[i].cells, actors, currency);
            }
        }
        return index_sheet(doc, map, actors, currency);
    }
};

JustImported just_imported(const DispatchState& dispatch, const Heads& heads)
{
    if (!dispatch.last_action || !dispatch.last_import || dispatch.last_import->heads != heads) {
        return {};
    }
    const auto* import = std::get_if<ZellixAction::ImportSheets>(&dispatch.last_action->action.value);
    return import != nullptr ? JustImported{&import->sheets, &dispatch.last_import->sheets} : JustImported{};
}

// Position `i` read from the document: its objects, and its snapshot (for
// the active sheet, the contents its evaluation makes the snapshot from).
void read_sheet_afresh(WorkbookView& view, const automerge::Document& doc, std::uint64_t i,
                       const std::optional<ObjId>& map, const JustImported& imported, SheetSlot& slot)
{
    IndexedSheet indexed = imported.index(doc, map, view.object_actors, view.refresh_currency);
    slot.objects = std::move(indexed.objects);
    if (map && i != view.active_sheet) {
        slot.snapshot = sheet_snapshot_of(doc, *map, std::move(indexed.contents));
    } else if (map) {
        slot.contents = std::move(indexed.contents);
    }
}

// The workbook-wide re-read: names, colours, settings, and every sheet's
// objects and snapshot, keeping what the changes did not touch.
void read_workbook(WorkbookView& view, automerge::Transaction& tx, const std::optional<automerge::ChangesSince>& changes,
                   const JustImported& imported, std::vector<SheetSlot>& slots, bool& unknown_objects)
{
    const automerge::Document& doc = tx.document();
    const bool same_currency = read_sheet_list(view, tx);

    // What the changes wrote, by the positions of the last read.
    std::vector<SheetChanges> old_changes;
    if (changes && same_currency) {
        WorkbookChanges classified = classify_changes(*changes, view.sheet_objects, view.object_actors);
        old_changes = std::move(classified.sheets);
        unknown_objects = classified.unknown_objects;
    }
    OldPositions old_positions = take_old_positions(view);

    slots.clear();
    slots.resize(view.sheet_count);
    for (std::uint64_t i = 0; i < view.sheet_count; ++i) {
        const std::optional<ObjId> map = doc_existing_sheet_map(doc, i);
        const std::optional<std::size_t> old =
            old_changes.empty() ? std::nullopt : old_position(view.object_actors, map, old_positions);
        if (old && !old_changes[*old].whole && old_positions.snapshots[*old]) {
            const SheetChanges& changed = old_changes[*old];
            // A sheet the changes did not write into keeps its snapshot; so
            // does the active one, whose cells are patched below.
            if (i == view.active_sheet || changed.cells.empty()) {
                keep_sheet(view, doc, i, *map, *old, changed, old_positions, slots[i]);
                continue;
            }
        }
        read_sheet_afresh(view, doc, i, map, imported, slots[i]);
    }
}

// Moves the slots' objects and snapshots back into the application and
// posts the snapshots to the search.
void keep_slots(WorkbookView& view, SearchCatalogHandles& search_catalog, std::vector<SheetSlot>& slots)
{
    view.sheet_objects.clear();
    view.sheet_snapshots.clear();
    std::vector<SnapshotOrigin> origins;
    for (SheetSlot& slot : slots) {
        if (slot.snapshot) {
            view.sheet_snapshots.push_back(std::move(*slot.snapshot));
            origins.push_back(std::move(slot.origin));
        }
        view.sheet_objects.push_back(std::move(slot.objects));
    }
    post_search_snapshots(search_catalog, view.sheet_snapshots, origins);
}

// The active sheet within the sheet count (the count of the last re-read
// when nothing changed since).
std::uint64_t active_sheet_within_count(const WorkbookView& view, automerge::Document& document, bool heads_moved)
{
    const std::uint64_t count = heads_moved ? doc_sheet_count_existing(document) : view.sheet_count;
    return count == 0 ? 0 : std::min(view.active_sheet, count - 1);
}

bool nothing_moved(const WorkbookView& view, const Heads& heads, std::uint64_t active)
{
    return view.evaluation && view.evaluation_sheet == active && view.evaluation->heads == heads;
}

// What the changes since the last refresh wrote; asked before a transaction
// opens.
std::optional<automerge::ChangesSince> changes_since_refresh(const WorkbookView& view, automerge::Document& document,
                                                             bool heads_moved)
{
    std::optional<automerge::ChangesSince> changes;
    if (heads_moved && view.refresh_heads && view.evaluation) {
        changes = document.changes_since(*view.refresh_heads, ops_worth_following(view));
    }
    return changes;
}

// Workbook-wide caches.
void read_workbook_caches(WorkbookView& view, automerge::Transaction& tx,
                          const std::optional<automerge::ChangesSince>& changes, const Heads& heads,
                          const JustImported& imported, std::vector<SheetSlot>& slots, bool& unknown_objects)
{
    read_workbook(view, tx, changes, imported, slots, unknown_objects);
    view.refresh_heads = heads;
    // A read may have put missing structure in place (wb, sheets,
    // settings) and then the count may have changed.
    view.active_sheet = view.sheet_count == 0 ? 0 : std::min(view.active_sheet, view.sheet_count - 1);
}

// The active sheet: patched when the evaluation holds it and the changes are
// known, else read and evaluated whole. Gives the cells a patch changed.
std::optional<RecalcChanges> refresh_active_sheet(WorkbookView& view, automerge::Transaction& tx,
                                                  std::vector<SheetSlot>& slots, bool heads_moved, bool unknown_objects,
                                                  SheetSlot* active_slot)
{
    const auto currency = static_cast<std::uint8_t>(effective_currency(view.locale, view.doc_settings));
    const std::optional<ObjId> active_map =
        heads_moved ? (view.active_sheet < slots.size() ? slots[view.active_sheet].objects.sheet_map : std::nullopt)
                    : (view.active_sheet < view.sheet_objects.size() ? view.sheet_objects[view.active_sheet].sheet_map
                                                                  : std::nullopt);
    bool patch = heads_moved && active_slot != nullptr && active_slot->kept && view.recalc_sheet_map
        && active_map && *view.recalc_sheet_map == *active_map && view.evaluation_sheet == view.active_sheet;
    std::vector<CellAddress> changed_cells;
    if (patch) {
        changed_cells = unique_row_major(std::move(active_slot->changed_cells));
        patch = !worth_reading_whole(view.active_recalc, changed_cells.size());
    }

    std::optional<RecalcChanges> recalc_changes;
    bool annotations = !patch;
    if (patch) {
        std::vector<CellContent> contents;
        contents.reserve(changed_cells.size());
        for (const CellAddress cell : changed_cells) {
            contents.push_back(read_cell_content(tx.document(), active_slot->objects.cells_map, cell, currency));
        }
        recalc_changes = view.active_recalc.update(contents);
        annotations = active_slot->annotations_changed || unknown_objects;
    } else {
        view.active_recalc.load(active_slot != nullptr && active_slot->contents
                                        ? std::move(*active_slot->contents)
                                        : doc_read_sheet(tx, view.active_sheet, currency));
        view.recalc_sheet_map = active_map;
    }
    if (annotations) {
        view.charts = doc_read_charts(tx, view.active_sheet);
        view.comments = doc_read_comments(tx, view.active_sheet);
    }
    return recalc_changes;
}

// The active sheet's snapshot when the sheets were read again.
void update_active_snapshot(const WorkbookView& view, automerge::Transaction& tx, SheetSlot& active_slot,
                            const std::optional<RecalcChanges>& recalc_changes)
{
    if (!active_slot.snapshot || !recalc_changes) {
        if (!active_slot.snapshot) {
            const ObjId& map = *active_slot.objects.sheet_map;
            active_slot.snapshot = SheetSnapshot{doc_sheet_identity(tx.document(), map),
                                                 doc_get_text(tx.document(), map, doc_keys::name).value_or(""), {}};
        }
        rewrite_snapshot_cells(view.active_recalc, active_slot.snapshot->cells);
        active_slot.origin.changed.reset();
    } else {
        active_slot.origin.positions =
            patch_snapshot_cells(active_slot.snapshot->cells, view.active_recalc, recalc_changes->cells);
        active_slot.origin.changed = recalc_changes->cells;
    }
}

void publish_evaluation(ZellixApp& app, const Heads& heads, const std::optional<RecalcChanges>& recalc_changes)
{
    app.view.evaluation = SheetEvaluation{heads, app.view.active_recalc.display_formats(), app.view.active_recalc.values()};
    app.view.evaluation_sheet = app.view.active_sheet;
    set_sheet_data(app.grid, app.view.active_recalc.raw(), app.view.active_recalc.display_formats(), app.view.active_recalc.values(),
                   recalc_changes ? &recalc_changes->cells : nullptr);
    app.redraw = true;
}

} // namespace

NumberFormat active_cell_format(const WorkbookView& view, const GridView& grid)
{
    if (!view.evaluation || !view.evaluation->display_formats) {
        return NumberFormat::none();
    }
    const NumberFormat* format =
        view.evaluation->display_formats->find({grid.current_range.active_col, grid.current_range.active_row});
    return format != nullptr ? *format : NumberFormat::none();
}

void show_status_pill(StatusDisplay& status)
{
    status.pill_shown = true;
    status.bubble.poke(varo_ui::status_bubble::Clock::now());
}

void refresh_after_change(ZellixApp& app, automerge::Document& document)
{
    const Heads heads = document.heads();
    const bool heads_moved = !app.view.refresh_heads || *app.view.refresh_heads != heads;
    const std::uint64_t active = active_sheet_within_count(app.view, document, heads_moved);
    app.view.active_sheet = active;
    if (nothing_moved(app.view, heads, active)) {
        return;
    }

    const std::optional<automerge::ChangesSince> changes = changes_since_refresh(app.view, document, heads_moved);
    auto opened = document.transaction();
    if (!opened) {
        return; // another transaction is open: the next update refreshes
    }
    automerge::Transaction tx = std::move(*opened);

    std::vector<SheetSlot> slots;
    bool unknown_objects = false;
    if (heads_moved) {
        read_workbook_caches(app.view, tx, changes, heads, just_imported(app.dispatch_state, heads), slots,
                             unknown_objects);
    }
    SheetSlot* active_slot = heads_moved && app.view.active_sheet < slots.size() ? &slots[app.view.active_sheet] : nullptr;
    const std::optional<RecalcChanges> recalc_changes =
        refresh_active_sheet(app.view, tx, slots, heads_moved, unknown_objects, active_slot);
    if (active_slot != nullptr && active_slot->objects.sheet_map) {
        update_active_snapshot(app.view, tx, *active_slot, recalc_changes);
    }
    if (heads_moved) {
        keep_slots(app.view, app.search_catalog, slots);
    }
    tx.commit();
    publish_evaluation(app, heads, recalc_changes);
}

} // namespace zellix
