#include "doc/cell_entries.hpp"

#include "base/radix_sort.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"

#include <utility>

namespace zellix {
namespace {

// Collects the entries while the store visits the "cells" map.
struct EntryCollector {
    std::uint8_t default_currency = 0;
    std::vector<CellEntry> entries;

    void field(std::string_view name, const automerge::ValueView& value)
    {
        CellEntry& entry = entries.back();
        if (name == doc_keys::raw) {
            if (const auto text = value.str()) {
                entry.raw = *text;
            }
        } else if (name == doc_keys::fmt) {
            entry.has_fmt = true;
            if (const auto text = value.str()) {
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
    collector.entries.reserve(doc.length(cells));
    // Values are read in place, and each cell map is visited through the
    // value that holds it, without looking it up by id.
    doc.visit_entries(cells, [&doc, &collector](std::string_view key, const automerge::ValueView& value) {
        const auto cell = parse_cell_key(key);
        if (!cell || value.object_type() != automerge::ObjType::map) {
            return;
        }
        CellEntry& entry = collector.entries.emplace_back();
        entry.cell = *cell;
        entry.map = value.handle();
        entry.only_value = value.only_value();
        doc.visit_entries(value, [&collector](std::string_view name, const automerge::ValueView& field_value) {
            collector.field(name, field_value);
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
    radix_sort(order, [](const std::pair<std::uint64_t, std::uint32_t>& p) { return p.first; });
    std::vector<CellEntry> sorted;
    sorted.reserve(found.size());
    for (const auto& [rank, i] : order) {
        sorted.push_back(std::move(found[i]));
    }
    return sorted;
}

} // namespace zellix
