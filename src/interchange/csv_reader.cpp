#include "interchange/csv_reader.hpp"

#include "base/a1.hpp"
#include "interchange/used_extent.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zellix {

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
constexpr std::uint64_t last_position = std::numeric_limits<std::uint32_t>::max();

// The bytes that end a run of plain field text outside quotes.
constexpr std::array<bool, 256> special_bytes = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {',', '\n', '\r', '"'}) {
        table[c] = true;
    }
    return table;
}();

bool is_special(char c) noexcept { return special_bytes[static_cast<unsigned char>(c)]; }

// Walks a text field by field and hands every non-empty field, with its
// column and row, to `sink`. The sink says how much of a field's text it
// wants kept (`text_room`) and whether the walk goes on (`take` returns
// false to stop).
template <typename Sink>
void walk_csv(std::string_view text, Sink& sink)
{
    if (text.starts_with(utf8_bom)) {
        text.remove_prefix(utf8_bom.size());
    }
    std::uint64_t col = 0;
    std::uint64_t row = 0;
    std::string field;
    std::uint64_t field_bytes = 0; // may pass field.size() when the sink keeps less
    bool in_quotes = false;
    // Only a field's first character can open quotes; a double quote
    // anywhere else is field text ('12" ruler').
    bool at_field_start = true;

    const auto append = [&](std::string_view run) {
        field_bytes += run.size();
        const std::size_t room = sink.text_room();
        if (field.size() < room) {
            field.append(run.substr(0, room - field.size()));
        }
    };
    // Hands the field over when it is not empty and clears it.
    const auto store = [&]() -> bool {
        bool go_on = true;
        if (field_bytes > 0) {
            go_on = sink.take(col, row, field, field_bytes);
        }
        field.clear();
        field_bytes = 0;
        return go_on;
    };

    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (in_quotes) {
            const std::size_t quote = text.find('"', i);
            if (quote == std::string_view::npos) {
                append(text.substr(i));
                break;
            }
            append(text.substr(i, quote - i));
            if (quote + 1 < n && text[quote + 1] == '"') {
                append("\"");
                i = quote + 2;
            } else {
                in_quotes = false;
                i = quote + 1;
            }
            continue;
        }
        std::size_t run_end = i;
        while (run_end < n && !is_special(text[run_end])) {
            ++run_end;
        }
        if (run_end > i) {
            append(text.substr(i, run_end - i));
            at_field_start = false;
            i = run_end;
            continue;
        }
        switch (text[i++]) {
        case '\n':
            if (!store()) {
                return;
            }
            ++row;
            col = 0;
            at_field_start = true;
            break;
        case ',':
            if (!store()) {
                return;
            }
            ++col;
            at_field_start = true;
            break;
        case '"':
            if (at_field_start) {
                in_quotes = true;
                at_field_start = false;
            } else {
                append("\"");
            }
            break;
        default: // '\r' outside quotes is dropped
            break;
        }
    }
    store();
}

// Keeps every field that has a 32-bit cell.
struct KeepAll {
    std::vector<CellAddress> keys;
    CsvFields::Values values;

    std::size_t text_room() const noexcept { return std::numeric_limits<std::size_t>::max(); }
    bool take(std::uint64_t col, std::uint64_t row, std::string& text, std::uint64_t)
    {
        if (col <= last_position && row <= last_position) {
            keys.push_back({static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row)});
            values.push_back(std::move(text));
        }
        return true;
    }
};

// Keeps fields while every limit holds; notes what a text passes.
class KeepWithinLimits {
public:
    // Every field but the last takes at least one byte and a separator.
    KeepWithinLimits(const CsvImportLimits& limits, std::size_t text_bytes) : limits_(limits)
    {
        const std::uint64_t most_fields = std::min<std::uint64_t>(limits.max_fields, text_bytes / 2 + 1);
        keys_.reserve(static_cast<std::size_t>(most_fields));
        values_.reserve(static_cast<std::size_t>(most_fields));
    }

    std::size_t text_room() const noexcept
    {
        if (!keeping_) {
            return 0;
        }
        return limits_.max_field_bytes < std::numeric_limits<std::size_t>::max()
                   ? static_cast<std::size_t>(limits_.max_field_bytes + 1)
                   : std::numeric_limits<std::size_t>::max();
    }

    bool take(std::uint64_t col, std::uint64_t row, std::string& text, std::uint64_t bytes)
    {
        ++fields_;
        if (fields_ > limits_.max_fields) {
            return false; // the first thing the import checks: nothing further can change the answer
        }
        max_col_ = std::max(max_col_, col);
        max_row_ = std::max(max_row_, row);
        if (col >= limits_.grid_columns || row >= limits_.grid_rows) {
            outside_grid_ = true;
        }
        if (!keeping_) {
            return true;
        }
        if (outside_grid_ || dense_cells() > limits_.max_dense_cells) {
            keeping_ = false;
            return true;
        }
        text_bytes_ += bytes;
        if (text_bytes_ > limits_.max_text_bytes) {
            byte_error_ = "imported cell input is too large";
        } else if (bytes > limits_.max_field_bytes) {
            // Inside the grid, so both fit in 32 bits.
            byte_error_ = oversized_cell_message(static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row),
                                                 limits_.max_field_bytes);
        }
        if (byte_error_) {
            keeping_ = false;
            return true;
        }
        // Inside the grid, so both fit in 32 bits.
        keys_.push_back({static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row)});
        values_.push_back(std::move(text));
        return true;
    }

    Expected<CsvFields, std::string> finish() &&
    {
        if (fields_ > limits_.max_fields) {
            return unexpected("more than " + std::to_string(limits_.max_fields) + " populated cells");
        }
        if (outside_grid_) {
            return unexpected(std::string("a cell is outside the supported workbook grid"));
        }
        if (dense_cells() > limits_.max_dense_cells) {
            return unexpected("CSV dimensions require " + std::to_string(dense_cells()) + " cells, above the " +
                              std::to_string(limits_.max_dense_cells) + " import limit");
        }
        if (byte_error_) {
            return unexpected(std::move(*byte_error_));
        }
        return CsvFields::from_sorted(std::move(keys_), std::move(values_));
    }

private:
    // Rows × columns from A1 to the largest field so far, saturating.
    std::uint64_t dense_cells() const noexcept
    {
        if (fields_ == 0) {
            return 1;
        }
        std::uint64_t cells = 0;
        if (max_row_ == std::numeric_limits<std::uint64_t>::max() ||
            max_col_ == std::numeric_limits<std::uint64_t>::max() ||
            __builtin_mul_overflow(max_row_ + 1, max_col_ + 1, &cells)) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        return cells;
    }

    const CsvImportLimits& limits_;
    std::vector<CellAddress> keys_;
    CsvFields::Values values_;
    std::uint64_t fields_ = 0;
    std::uint64_t max_col_ = 0;
    std::uint64_t max_row_ = 0;
    std::uint64_t text_bytes_ = 0;
    bool outside_grid_ = false;
    bool keeping_ = true;
    std::optional<std::string> byte_error_;
};

} // namespace

std::string oversized_cell_message(std::uint32_t col, std::uint32_t row, std::uint64_t limit)
{
    return "imported cell " + format_a1(col, row) + " holds more than " + std::to_string(limit) +
           " bytes, the most a cell can hold";
}

CsvFields parse_csv(std::string_view text)
{
    KeepAll sink;
    walk_csv(text, sink);
    return CsvFields::from_sorted(std::move(sink.keys), std::move(sink.values));
}

Expected<CsvFields, std::string> parse_csv_bounded(std::string_view text, const CsvImportLimits& limits)
{
    KeepWithinLimits sink(limits, text.size());
    walk_csv(text, sink);
    return std::move(sink).finish();
}

SheetTable csv_import_table(std::string name, const CsvFields& fields)
{
    const UsedExtent extent = used_extent(fields);
    SheetTable table(std::move(name), extent.row_count(), extent.column_count());
    table.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const CellAddress cell = fields.key_at(i);
        table.put_cell(cell.col, cell.row, TableCell{fields.value_at(i), std::nullopt, NumberFormat::general()});
    }
    return table;
}

} // namespace zellix
