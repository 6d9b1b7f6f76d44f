/*
 * Reads and writes the cells of one sheet in the workbook document, where each cell is a map under
 * the sheet's "cells" map, keyed by "{col},{row}" text and holding "raw" and "fmt" texts. cell_key
 * writes keys and parse_cell_key reads them back, refusing any key that is not exactly what
 * cell_key would write. Reading walks the cells map with visit_entries and feeds each cell map's
 * fields to a CellCollector. The collector gathers non-empty raw texts with their row-major
 * position and formats other than general, then sorts the texts into a SheetCells.
 * sheet_contents_of_writes builds the same contents straight from an import's writes, and the
 * writers put or remove entries through a Transaction and return its Status.
 */
#include "doc/sheet_cells.hpp"

#include "base/a1.hpp"
#include "base/radix_sort.hpp"
#include "doc/doc_values.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>
#include <vector>

namespace zellix {

using automerge::ObjId;
using automerge::ObjType;

std::string cell_key(std::uint32_t col, std::uint32_t row)
{
    // Written in place and copied once: a key inside the grid is short
    // enough for the string's own room, so no key allocates.
    std::array<char, 21> text{};
    // A uint32 has at most 10 decimal digits (4294967295), so each number fits its 10-char window
    // and two numbers plus the comma fit in 21 chars; for example col 2, row 0 gives "2,0".
    char* end = std::to_chars(text.data(), text.data() + 10, col).ptr;
    *end++ = ',';
    end = std::to_chars(end, end + 10, row).ptr;
    return std::string(text.data(), end);
}

namespace {

// A decimal number below `bound`, written without sign, blanks or leading
// zeros.
std::optional<std::uint32_t> canonical_decimal(std::string_view text, std::uint32_t bound) noexcept
{
    // Texts longer than 10 digits are refused before the loop, so the uint64 accumulator cannot
    // overflow; a leading zero is refused unless the text is "0" itself, so "07" is none while "0"
    // is 0.
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // The bound is exclusive: with grid_column_count 16384, "16383" is accepted and "16384" is
    // none.
    if (value >= bound) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<CellAddress> parse_cell_key(std::string_view key) noexcept
{
    // Only the first comma splits the key, so in "1,2,3" the row text is "2,3", which fails the
    // digit check and makes the whole key none.
    const std::size_t comma = key.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const auto col = canonical_decimal(key.substr(0, comma), grid_column_count);
    const auto row = canonical_decimal(key.substr(comma + 1), grid_row_count);
    if (!col || !row) {
        return std::nullopt;
    }
    return CellAddress{*col, *row};
}

// This is not read-only: when the sheet exists but lacks a "cells" map, one is put in place.
std::optional<ObjId> doc_cells_map(automerge::Transaction& tx, std::uint64_t index)
{
    const auto sheet = doc_sheet_map(tx, index);
    if (!sheet) {
        return std::nullopt;
    }
    return doc_get_or_put_object(tx, *sheet, doc_keys::cells, ObjType::map);
}

namespace {

// Collects a sheet's cells while the store visits its "cells" map.
struct CellCollector {
    // The keys come in byte order ("0,0", "0,1", "0,10", ...): the raw texts
    // are collected with their position, then sorted by position only.
    struct FoundRaw {
        // Packing the row above the column makes plain integer order row-major: row 3, col 5 is (3
        // << 32) | 5, which sorts after every cell of rows 0 to 2.
        std::uint64_t row_major; // row in the high half, column in the low
        std::uint32_t slot;      // index into raw_texts
    };

    std::uint8_t default_currency = 0;
    CellAddress address;
    // Only the small FoundRaw pairs are sorted; each text is moved out of raw_texts once, by its
    // slot, after the order is settled.
    std::vector<FoundRaw> raw_order;
    std::vector<std::string> raw_texts;
    std::vector<SheetFormats::Entry> formats;

    // Values that are not text are ignored, and so are fields other than "raw" and "fmt".
    void field(std::string_view name, const automerge::ValueView& value)
    {
        const std::optional<std::string_view> text = value.str();
        if (!text) {
            return;
        }
        if (name == doc_keys::raw) {
            raw(*text);
        } else if (name == doc_keys::fmt) {
            fmt(*text);
        }
    }

    // The "raw" text of the cell at `address`.
    void raw(std::string_view text)
    {
        // An empty raw text is left out, so a cell that keeps only a "fmt" beside an empty "raw"
        // adds no entry to the sheet's raw texts.
        if (!text.empty()) {
            raw_order.push_back(
                {(std::uint64_t{address.row} << 32) | address.col, static_cast<std::uint32_t>(raw_texts.size())});
            raw_texts.emplace_back(text);
        }
    }

    // The "fmt" text of the cell at `address`.
    void fmt(std::string_view text)
    {
        const NumberFormat format = parse_number_format(text, default_currency);
        // A "fmt" that parses as general is dropped, so such a cell has no entry in the formats.
        if (format.kind != NumberFormatKind::General) {
            formats.push_back({address, format});
        }
    }

    // Meant to be called once, after every field is seen: it moves the formats and the raw texts
    // out of the collector.
    SheetContents contents(std::string name)
    {
        SheetContents contents;
        contents.name = std::move(name);
        contents.raw = sorted_raw();
        contents.formats = SheetFormats::from_entries(std::move(formats));
        return contents;
    }

    SheetCells sorted_raw()
    {
        // An import's writes come in row-major order already.
        const auto by_position = [](const FoundRaw& a, const FoundRaw& b) { return a.row_major < b.row_major; };
        // Keys visited in byte order put "0,10" before "0,2", so the order is usually not
        // row-major; the is_sorted check only skips the radix sort when it already is.
        if (!std::is_sorted(raw_order.begin(), raw_order.end(), by_position)) {
            radix_sort(raw_order, [](const FoundRaw& found) { return found.row_major; });
        }
        std::vector<CellAddress> keys;
        SheetCells::Values values;
        keys.reserve(raw_order.size());
        values.reserve(raw_order.size());
        for (const FoundRaw& found : raw_order) {
            // Unpacks the position: the low 32 bits give the column and the high 32 bits the row.
            keys.push_back({static_cast<std::uint32_t>(found.row_major & 0xffffffffu),
                            static_cast<std::uint32_t>(found.row_major >> 32)});
            values.push_back(std::move(raw_texts[found.slot]));
        }
        // Canonical keys name distinct cells, so the keys are unique.
        return SheetCells::from_sorted(std::move(keys), std::move(values));
    }
};

} // namespace

SheetContents read_sheet_contents(const automerge::Document& doc, const ObjId& sheet, std::uint8_t default_currency,
                                  automerge::FunctionRef<void(CellAddress cell, const ObjId& map)> cell_map)
{
    SheetContents contents;
    // A missing name, or one that is not text, reads as the empty string.
    contents.name = doc_get_text(doc, sheet, doc_keys::name).value_or(std::string());
    const auto cells = doc_get_object(doc, sheet, doc_keys::cells, ObjType::map);
    if (!cells) {
        return contents;
    }
    CellCollector collector;
    collector.default_currency = default_currency;
    // Values are read in place, and each cell map is visited through the
    // value that holds it, without looking it up by id.
    doc.visit_entries(*cells, [&](std::string_view key, const automerge::ValueView& value) {
        const auto address = parse_cell_key(key);
        // Keys that do not parse, and entries that are not maps, are skipped whole: cell_map is
        // not told of them and none of their fields is read.
        if (!address || value.object_type() != ObjType::map) {
            return;
        }
        cell_map(*address, value.id());
        // The address must be set before the cell's fields are visited, since raw() and fmt()
        // record under it.
        collector.address = *address;
        doc.visit_entries(value, [&collector](std::string_view name, const automerge::ValueView& field_value) {
            collector.field(name, field_value);
        });
    });
    return collector.contents(std::move(contents.name));
}

SheetContents sheet_contents_of_writes(std::string name, std::span<const CellWrite> writes,
                                       std::uint8_t default_currency)
{
    CellCollector collector;
    collector.default_currency = default_currency;
    // An import's writes come in row-major order, each cell once: their
    // texts go straight where the sheet keeps them.
    const auto after = [](const CellWrite& a, const CellWrite& b) {
        // True when a is not strictly before b, so adjacent_find also stops at a repeated cell;
        // in_order therefore means strictly ascending, with each cell at most once.
        return !row_major_less(CellAddress{a.col, a.row}, CellAddress{b.col, b.row});
    };
    const bool in_order = std::adjacent_find(writes.begin(), writes.end(), after) == writes.end();
    std::vector<CellAddress> keys;
    SheetCells::Values values;
    // In order, texts go straight into the key and value vectors; otherwise they go through the
    // collector and are sorted in contents().
    if (in_order) {
        keys.reserve(writes.size());
        values.reserve(writes.size());
    } else {
        collector.raw_order.reserve(writes.size());
        collector.raw_texts.reserve(writes.size());
    }
    for (const CellWrite& write : writes) {
        collector.address = {write.col, write.row};
        // The out-of-order path uses collector.raw, which drops empty texts just as the in-order
        // branch below does.
        if (!in_order) {
            collector.raw(write.raw);
        } else if (!write.raw.empty()) {
            keys.push_back(collector.address);
            values.push_back(write.raw);
        }
        if (write.fmt) {
            // The text stored for the format, read back as the store gives it.
            collector.fmt(number_format_name(parse_number_format_text(*write.fmt)));
        }
    }
    SheetContents contents = collector.contents(std::move(name));
    // On the in-order path the collector gathered no raw texts, so the empty SheetCells from
    // contents() is replaced here.
    if (in_order) {
        contents.raw = SheetCells::from_sorted(std::move(keys), std::move(values));
    }
    return contents;
}

SheetContents read_sheet_contents(const automerge::Document& doc, const ObjId& sheet, std::uint8_t default_currency)
{
    // Passes a callback that ignores every cell map.
    return read_sheet_contents(doc, sheet, default_currency, [](CellAddress, const ObjId&) {});
}

SheetContents doc_read_sheet(automerge::Transaction& tx, std::uint64_t index, std::uint8_t default_currency)
{
    const auto sheet = doc_sheet_map(tx, index);
    if (!sheet) {
        // A sheet that does not exist gives default, empty contents.
        return {};
    }
    return read_sheet_contents(tx.document(), *sheet, default_currency);
}

std::optional<std::string> doc_cell_raw(automerge::Transaction& tx, std::uint64_t index, std::uint32_t col,
                                        std::uint32_t row)
{
    const auto cells = doc_cells_map(tx, index);
    if (!cells) {
        return std::nullopt;
    }
    // doc_cells_map may put an empty "cells" map before this lookup.
    const auto cell = doc_get_object(tx.document(), *cells, cell_key(col, row), ObjType::map);
    if (!cell) {
        return std::nullopt;
    }
    return doc_get_text(tx.document(), *cell, doc_keys::raw);
}

automerge::Status set_cell_raw_in(automerge::Transaction& tx, const ObjId& cells, std::uint32_t col, std::uint32_t row,
                                  std::string_view raw)
{
    const std::string key = cell_key(col, row);
    // A non-empty text creates the cell map when it is missing.
    if (!raw.empty()) {
        const ObjId cell = doc_get_or_put_object(tx, cells, key, ObjType::map);
        return tx.put(cell, doc_keys::raw, std::string(raw));
    }
    const auto cell = doc_get_object(tx.document(), cells, key, ObjType::map);
    if (!cell) {
        return {};
    }
    // An empty text with a "fmt" keeps the entry with an empty "raw", so the format survives;
    // otherwise the whole cell entry is removed, and a cell that is not there needs no write.
    if (tx.document().get(*cell, doc_keys::fmt)) {
        return tx.put(*cell, doc_keys::raw, std::string());
    }
    return tx.remove(cells, key);
}

automerge::Status set_cell_format_in(automerge::Transaction& tx, const ObjId& cells, std::uint32_t col,
                                     std::uint32_t row, NumberFormat format)
{
    // The cell map is created when missing, and a general format is still written as its name
    // rather than removed.
    const ObjId cell = doc_get_or_put_object(tx, cells, cell_key(col, row), ObjType::map);
    return tx.put(cell, doc_keys::fmt, number_format_name(format));
}

automerge::Status doc_set_cell_raw(automerge::Transaction& tx, std::uint64_t index, std::uint32_t col,
                                   std::uint32_t row, std::string_view raw)
{
    // Without the sheet, a default Status is returned and nothing is written.
    if (const auto cells = doc_cells_map(tx, index)) {
        return set_cell_raw_in(tx, *cells, col, row, raw);
    }
    return {};
}

automerge::Status doc_set_cell_format(automerge::Transaction& tx, std::uint64_t index, std::uint32_t col,
                                      std::uint32_t row, NumberFormat format)
{
    if (const auto cells = doc_cells_map(tx, index)) {
        return set_cell_format_in(tx, *cells, col, row, format);
    }
    return {};
}

automerge::Status set_cell_by_a1(automerge::Transaction& tx, std::uint64_t index, std::string_view a1,
                                 std::string_view raw)
{
    // A reference that parse_a1 cannot read writes nothing.
    if (const auto address = parse_a1(a1)) {
        return doc_set_cell_raw(tx, index, address->col, address->row, raw);
    }
    return {};
}

automerge::Status set_format_by_a1(automerge::Transaction& tx, std::uint64_t index, std::string_view a1,
                                   NumberFormatKind kind)
{
    if (const auto address = parse_a1(a1)) {
        return doc_set_cell_format(tx, index, address->col, address->row, NumberFormat{kind, 0});
    }
    return {};
}

automerge::Status set_format_by_a1_param1(automerge::Transaction& tx, std::uint64_t index, std::string_view a1,
                                          NumberFormatKind kind)
{
    if (const auto address = parse_a1(a1)) {
        // The same as set_format_by_a1 except that the format's parameter is 1 instead of 0.
        return doc_set_cell_format(tx, index, address->col, address->row, NumberFormat{kind, 1});
    }
    return {};
}

} // namespace zellix
