#pragma once
// WorkbookView: what the application has read from the workbook document
// and keeps between changes, brought up to date by refresh_after_change.
// It holds the sheet list (names, colours, snapshots), the charts and
// comments, the workbook's settings and the user's locale they are laid
// over, and the active sheet as read and evaluated.
//
// Invariants a refresh restores: `active_sheet` is below the sheet count
// when there is a sheet; `sheet_names`, `sheet_colors` and `sheet_snapshots`
// follow the document's sheet list position by position; `evaluation` is the
// evaluation of `evaluation_sheet` at its heads; `sheet_objects`,
// `object_actors`, `sheet_count` and `refresh_currency` are what the last
// re-read saw, so the next one reads again only what new changes wrote.

#include "actions/locale.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/doc_settings.hpp"
#include "doc/effective_conventions.hpp"
#include "doc/persistence_records.hpp"
#include "doc/sheet_snapshot.hpp"
#include "recalc/sheet_recalc.hpp"
#include "recalc/workbook_objects.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zellix {

// The active sheet's evaluation and the document heads it was made at.
struct SheetEvaluation {
    Heads heads;
    std::shared_ptr<const SheetFormats> display_formats;
    std::shared_ptr<const SheetValues> values;
};

struct WorkbookView {
    std::uint64_t active_sheet = 0;
    std::vector<std::string> sheet_names;
    std::vector<std::optional<std::uint32_t>> sheet_colors;
    std::vector<SheetSnapshot> sheet_snapshots;
    std::vector<Chart> charts;
    std::vector<CommentThread> comments;
    std::optional<SheetEvaluation> evaluation;
    std::uint64_t evaluation_sheet = 0;
    // Heads at the last re-read of names, colours, settings and search entries.
    std::optional<Heads> refresh_heads;
    DocSettings doc_settings;
    // The user's own conventions, which the workbook's settings override.
    Locale locale;
    // The active cell's display format, for the status line.
    NumberFormat active_format = NumberFormat::general();

    // The objects of each position of the sheet list as last read.
    std::vector<SheetObjects> sheet_objects;
    ActorTable object_actors;
    // The sheet count and effective currency of the last re-read.
    std::uint64_t sheet_count = 0;
    std::uint8_t refresh_currency = 0;
    // The active sheet as read and evaluated, and the sheet map it came from.
    SheetRecalc active_recalc;
    std::optional<automerge::ObjId> recalc_sheet_map;
};

// The `sheet_id` of that entry of the sheet snapshots; empty when out of range.
std::string sheet_id_at(const WorkbookView& view, std::uint64_t index);

// The workbook's settings laid over the user's locale, one by one.
EffectiveConventions effective_locale(const WorkbookView& view);

// The active sheet's chart or comment thread with that id; none when it is
// no longer there.
const Chart* chart_with_id(const WorkbookView& view, std::string_view id);
const CommentThread* thread_with_id(const WorkbookView& view, std::string_view id);

} // namespace zellix
