#include "doc/cell_entries.hpp"

#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>
#include <utility>

namespace zellix {
namespace {

// Column-major order, by column, then row.
std::uint64_t column_major_rank(CellAddress cell) noexcept
{
    return (std::uint64_t{cell.col} << 32) | cell.row;
}

// Collects the entries while the store visits the "cells" map.
struct EntryCollector {
    std::uint8_t default_currency = 0;
    std::vector<CellEntry> entries;

    void field(std::string_view name, const automerge::ValueEntry& value)
    {
        CellEntry& entry = entries.back();
        if (name == doc_keys::raw) {
            if (const std::string* text = value.value.str()) {
                entry.raw = *text;
            }
        } else if (name == doc_keys::fmt) {
            entry.has_fmt = true;
            if (const std::string* text = value.value.str()) {
                entry.format = parse_number_format(*text, default_currency);
            }
        } else {
            entry.has_other_keys = true;
        }
    }
};

} // namespace

std::vector<CellEntry> read_cell_entries(const automerge::Document& doc, const automerge::ObjId& cells,
                                         std::uint8_t default_currency)
{
    EntryCollector collector;
    collector.default_currency = default_currency;
    EntryCollector* const into = &collector; // one pointer: the visitors stay small and never allocate
    doc.for_each_entry(cells, [&doc, into](std::string_view key, const automerge::ValueEntry& value) {
        const auto cell = parse_cell_key(key);
        const automerge::ObjectRef* map = value.value.object();
        if (!cell || map == nullptr || map->type != automerge::ObjType::map) {
            return;
        }
        CellEntry& entry = into->entries.emplace_back();
        entry.cell = *cell;
        entry.map = map->id;
        doc.for_each_entry(map->id, [into](std::string_view name, const automerge::ValueEntry& field_value) {
            into->field(name, field_value);
        });
    });
    // The store visits keys in byte order ("0,1", "0,10", "0,2", ...): sort
    // small (position, index) pairs, then move each entry once.
    std::vector<CellEntry>& found = collector.entries;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    order.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        order.emplace_back(column_major_rank(found[i].cell), static_cast<std::uint32_t>(i));
    }
    std::sort(order.begin(), order.end());
    std::vector<CellEntry> sorted;
    sorted.reserve(found.size());
    for (const auto& [rank, i] : order) {
        sorted.push_back(std::move(found[i]));
    }
    return sorted;
}

} // namespace zellix
