/*
 * Reads and writes a sheet's charts. read_sheet_charts gathers every map under the sheet's
 * "charts" key and parses each map-valued entry with read_chart in one pass over its keys. It
 * drops entries that lack a text title, a known kind or complete corners, then sorts the rest by
 * id. doc_put_chart writes the title, kind and four corners into each entry map that
 * entry_maps_for_write returns. doc_delete_chart removes the id from every "charts" map that
 * already exists.
 */
#include "doc/charts.hpp"

#include "doc/anchor_fields.hpp"
#include "doc/child_maps.hpp"
#include "doc/doc_values.hpp"
#include "doc/entry_maps.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>

namespace zellix {

using automerge::ObjId;
using automerge::ObjType;

namespace {

inline constexpr std::string_view title_key = "title";
inline constexpr std::string_view kind_key = "kind";

// The chart of one entry map, its fields read in one pass.
std::optional<Chart> read_chart(const automerge::Document& doc, std::string_view id, const automerge::ValueView& entry)
{
    std::optional<std::string_view> title;
    std::optional<ChartKind> kind;
    AnchorFields corners;
    doc.visit_entries(entry, [&](std::string_view key, const automerge::ValueView& value) {
        // AnchorFields takes the corner keys. Any key it takes skips the title and kind checks.
        if (corners.take(key, value)) {
            return;
        }
        if (key == title_key) {
            // value.str() is none for a non-text value, so a non-text title rejects the entry
            // below.
            title = value.str();
        } else if (key == kind_key) {
            const std::optional<std::string_view> name = value.str();
            // An unknown or non-text kind name becomes none, which also rejects the entry.
            kind = name ? chart_kind_from_name(*name) : std::nullopt;
        }
    });
    // The corners are dereferenced only after complete() has been checked here.
    if (!title || !kind || !corners.complete()) {
        return std::nullopt;
    }
    // The id and title views are copied into owned strings, because the views last only as long as
    // the enclosing visit.
    return Chart{std::string(id), std::string(*title), *kind, *corners.c0, *corners.r0, *corners.c1, *corners.r1};
}

} // namespace

std::optional<ChartKind> chart_kind_from_name(std::string_view name) noexcept
{
    if (name == "column") {
        return ChartKind::Column;
    }
    if (name == "line") {
        return ChartKind::Line;
    }
    return std::nullopt;
}

std::string_view chart_kind_name(ChartKind kind) noexcept
{
    // Any kind other than Line is stored as "column".
    return kind == ChartKind::Line ? "line" : "column";
}

std::vector<Chart> read_sheet_charts(const automerge::Document& doc, const ObjId& sheet)
{
    const std::vector<ObjId> maps = doc_map_entries(doc, sheet, doc_keys::charts);
    std::vector<Chart> charts;
    // Reserves the total key count of all containers. This is an upper bound, since skipped
    // entries are never pushed.
    charts.reserve(entries_in(doc, maps));
    for (const ObjId& map : maps) {
        for_each_map_entry(doc, map, [&](std::string_view id, const automerge::ValueView& entry) {
            if (auto chart = read_chart(doc, id, entry)) {
                charts.push_back(*std::move(chart));
            }
        });
    }
    // Each container is already in key order, so only entries from several containers can be out
    // of order. The stable sort keeps duplicate ids in container order.
    sort_by_id(charts);
    return charts;
}

std::vector<Chart> doc_read_charts(automerge::Transaction& tx, std::uint64_t index)
{
    const auto sheet = doc_sheet_map(tx, index);
    if (!sheet) {
        return {};
    }
    return read_sheet_charts(tx.document(), *sheet);
}

automerge::Status doc_put_chart(automerge::Transaction& tx, std::uint64_t index, const Chart& chart)
{
    // Each map holding the id, or else the new one, gets every field. Stored text is always one of
    // the two names chart_kind_name returns.
    for (const ObjId& entry : entry_maps_for_write(tx, index, doc_keys::charts, chart.id)) {
        if (auto written = doc_put_fields(
                tx, entry, {{title_key, chart.title}, {kind_key, std::string(chart_kind_name(chart.kind))}});
            !written) {
            // The first refused write ends the loop, and maps written before it keep their new
            // values.
            return written;
        }
        if (auto written = put_corners(tx, entry, chart.c0, chart.r0, chart.c1, chart.r1); !written) {
            return written;
        }
    }
    return {};
}

automerge::Status doc_delete_chart(automerge::Transaction& tx, std::uint64_t index, std::string_view chart_id)
{
    // Only existing containers are visited, so a delete never creates one.
    for (const ObjId& map : doc_child_map_entries(tx, index, doc_keys::charts)) {
        if (auto removed = tx.remove(map, chart_id); !removed) {
            return removed;
        }
    }
    return {};
}

} // namespace zellix
