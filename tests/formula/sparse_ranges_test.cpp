// Ranges are held sparsely (stored cells only) and lookups may use a per-pass
// index. Both must give exactly what a plain walk over every cell of the
// rectangle gives: this test computes that walk here, cell by cell from the
// definitions, on small random sheets, and compares.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/a1.hpp"
#include "formula/cell_index.hpp"
#include "formula/criteria.hpp"
#include "formula/evaluator.hpp"
#include "formula/number_text.hpp"
#include "formula/values.hpp"
#include "sheet_fixture.hpp"

namespace zellix {
namespace {

using testing::describe;

// The data block spans columns 0 to 4 and rows 0 to 23. Random ranges may reach past it, where
// every cell reads as empty.
constexpr std::uint32_t data_cols = 5;
constexpr std::uint32_t data_rows = 24;

// Mixes numbers, texts that differ only in case, a digit padded with spaces, booleans, and
// formulas yielding an empty text, an error, a digit text, a number and a text.
const char* const pool[] = {"1", "2", "3", "0", "-1", "2.5", "abc", "ABC", "x", "5", " 5 ", "TRUE", "FALSE",
    "=\"\"", "=1/0", "=\"7\"", "=2*3", "=\"abc\""};

// Reads the sparse values as though every cell existed, with an absent cell as a default (empty)
// CellValue. cells flattens a rectangle row by row, which is the order the probes pair positions
// in. It holds a reference, so the SheetValues must outlive it.
struct Dense {
    const SheetValues& values;

    CellValue at(std::uint32_t col, std::uint32_t row) const
    {
        const CellValue* v = values.find({col, row});
        return v ? *v : CellValue{};
    }
    std::vector<CellValue> cells(const RangeBounds& b) const
    {
        std::vector<CellValue> out;
        for (std::uint32_t r = b.r0; r <= b.r1; ++r) {
            for (std::uint32_t c = b.c0; c <= b.c1; ++c) {
                out.push_back(at(c, r));
            }
        }
        return out;
    }
};

std::string range_text(const RangeBounds& b)
{
    return format_a1(b.c0, b.r0) + ":" + format_a1(b.c1, b.r1);
}

RangeBounds random_range(std::mt19937& rng, std::uint32_t max_width, std::uint32_t max_height)
{
    // The top-left corner lies in the data block, with a width of 1 to max_width and a height of 1
    // to max_height. One range in eight gains 40 rows: r0 = 5 with height 4 gives r1 = 8, then 48.
    // With max_width 3, c1 is at most 6.
    RangeBounds b;
    b.c0 = rng() % data_cols;
    b.r0 = rng() % data_rows;
    b.c1 = b.c0 + rng() % max_width;
    b.r1 = b.r0 + rng() % max_height;
    if (rng() % 8 == 0) {
        b.r1 += 40; // well past the stored cells
    }
    return b;
}

// Quoted entries are text criteria, some with a comparison prefix. 5 and TRUE are a bare number
// and a bare boolean.
const char* const criteria[] = {"\">2\"", "\"<2\"", "\"<>5\"", "\"=\"", "\"<>\"", "\"abc\"", "5", "TRUE", "\"x\"",
    "\"<=abc\"", "\"=ABC\"", "\"\""};

// A formula over the sheet and the value a plain walk gives for it.
struct Probe {
    std::string formula;
    std::string expected;
};

Probe aggregate_probe(std::mt19937& rng, const Dense& dense)
{
    const RangeBounds b = random_range(rng, 3, 12);
    const std::vector<CellValue> cells = dense.cells(b);
    static const char* const names[] = {"SUM", "COUNT", "COUNTA", "COUNTBLANK", "AND", "OR", "XOR", "MIN", "MAX",
        "AVERAGE"};
    const std::string name = names[rng() % std::size(names)];
    Probe p{"=" + name + "(" + range_text(b) + ")", ""};
    // Starting at -0.0 makes an empty sum expect -0, while adding any number, even 0, turns it
    // into +0.
    double sum = -0.0;
    double count = 0;
    // MIN and MAX fall back to 0 below, when no number or boolean was counted.
    double low = 1.0 / 0.0;
    double high = -1.0 / 0.0;
    std::uint64_t trues = 0;
    bool any_false = false;
    std::optional<CellValue> error;
    for (const CellValue& v : cells) {
        // COUNT, COUNTA and COUNTBLANK look past errors. Every other function expects the first
        // error in row-major order.
        if (name == "COUNT") {
            count += v.is_number();
        } else if (name == "COUNTA") {
            count += !v.is_empty();
        } else if (name == "COUNTBLANK") {
            count += v.is_empty();
        } else if (v.is_error()) {
            error = v;
            break;
        } else if (name == "AND" || name == "OR" || name == "XOR") {
            // Only values that value_to_number converts take part. AND stays TRUE unless one of
            // them is 0, so a range with nothing convertible expects TRUE.
            if (const auto x = value_to_number(v)) {
                *x != 0 ? ++trues : (any_false = true, trues);
            }
        } else if (v.is_number() || v.is_bool()) {
            // Booleans count as 0 or 1, and texts and empties are skipped.
            const double x = v.is_number() ? v.as_number() : v.as_bool();
            sum += x;
            count += 1;
            low = std::min(low, x);
            high = std::max(high, x);
        }
    }
    CellValue result;
    if (error) {
        result = *error;
    } else if (name == "SUM") {
        result = CellValue::number(sum);
    } else if (name == "AVERAGE") {
        result = count == 0 ? CellValue::error(ErrorKind::DivZero) : CellValue::number(sum / count);
    } else if (name == "MIN") {
        result = CellValue::number(count == 0 ? 0 : low);
    } else if (name == "MAX") {
        result = CellValue::number(count == 0 ? 0 : high);
    } else if (name == "AND") {
        result = CellValue::boolean(!any_false);
    } else if (name == "OR") {
        result = CellValue::boolean(trues > 0);
    } else if (name == "XOR") {
        result = CellValue::boolean(trues % 2 == 1);
    } else {
        result = CellValue::number(count);
    }
    p.expected = describe(result);
    return p;
}

Probe criteria_probe(std::mt19937& rng, const Dense& dense)
{
    // Two or three ranges of unrelated shapes, matched position by position.
    const RangeBounds r1 = random_range(rng, 3, 10);
    const RangeBounds r2 = random_range(rng, 3, 10);
    const RangeBounds sums = random_range(rng, 3, 10);
    const std::string c1 = criteria[rng() % std::size(criteria)];
    const std::string c2 = criteria[rng() % std::size(criteria)];
    // Strips the quotes from a text criterion. The only bare number in the list is 5, so
    // number_from_text always succeeds here.
    const auto criterion_value = [](const std::string& c) {
        if (c.front() == '"') {
            return CellValue::text(c.substr(1, c.size() - 2));
        }
        return c == "TRUE" ? CellValue::boolean(true) : CellValue::number(*number_from_text(c));
    };
    const std::vector<CellValue> a = dense.cells(r1);
    const std::vector<CellValue> b = dense.cells(r2);
    const std::vector<CellValue> s = dense.cells(sums);
    const unsigned kind = rng() % 5;
    std::size_t length = 0;
    std::vector<bool> mask;
    Probe p;
    switch (kind) {
    case 0:
        p.formula = "=COUNTIF(" + range_text(r1) + "," + c1 + ")";
        length = a.size();
        break;
    case 1:
    case 2:
        p.formula = std::string(kind == 1 ? "=SUMIF(" : "=AVERAGEIF(") + range_text(r1) + "," + c1 + ","
            + range_text(sums) + ")";
        // Ranges of unrelated shapes are paired by flattened position, up to the shorter one: a
        // 2x3 criteria range and a 1x4 sum range pair only the first four cells.
        length = std::min(a.size(), s.size());
        break;
    default:
        // The ternary's else branch holds the concatenation, so kind 3 gives "=COUNTIFS(" alone,
        // while kind 4 gives "=SUMIFS(" followed by the sum range and a comma.
        p.formula = std::string(kind == 3 ? "=COUNTIFS(" : "=SUMIFS(" + range_text(sums) + ",") + range_text(r1)
            + "," + c1 + "," + range_text(r2) + "," + c2 + ")";
        length = std::min(a.size(), b.size());
        if (kind == 4) {
            length = std::min(length, s.size());
        }
        break;
    }
    double count = 0;
    double sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // The library's matches_criterion judges each criterion; the walk fixes which cells are
        // paired, selected and counted.
        bool selected = matches_criterion(a[i], criterion_value(c1));
        if (kind >= 3) {
            selected = selected && matches_criterion(b[i], criterion_value(c2));
        }
        if (!selected) {
            continue;
        }
        if (kind == 0 || kind == 3) {
            count += 1;
        } else if (const auto x = value_to_number(s[i])) {
            sum += *x;
            count += 1;
        }
    }
    CellValue result = CellValue::number(kind == 0 || kind == 3 ? count : sum);
    if (kind == 2) {
        result = count == 0 ? CellValue::error(ErrorKind::DivZero) : CellValue::number(sum / count);
    }
    p.expected = describe(result);
    return p;
}

Probe lookup_probe(std::mt19937& rng, const Dense& dense)
{
    // Tall enough, often, for the shared index (16 stored cells or more).
    RangeBounds t = random_range(rng, 3, 24);
    // Starting within the first three rows, with heights up to 24, often spans the 16 stored cells
    // the shared index needs.
    t.r0 %= 3;
    if (rng() % 2 == 0) {
        // Shifts the range left while keeping its width: c0 = 3, c1 = 5 becomes c0 = 1, c1 = 3.
        t.c1 -= t.c0 - t.c0 % 2; // start in one of the first two columns
        t.c0 %= 2;
    }
    static const char* const keys[] = {"1", "2", "3", "0", "5", "2.5", "\"abc\"", "\"x\"", "\"5\"", "TRUE", "\"\"",
        "-1", "-9", "17", "30", "99"};
    const std::string key_text = keys[rng() % std::size(keys)];
    CellValue key = key_text.front() == '"' ? CellValue::text(key_text.substr(1, key_text.size() - 2))
        : key_text == "TRUE"                ? CellValue::boolean(true)
                                            : CellValue::number(*number_from_text(key_text));
    const unsigned kind = rng() % 4;
    const bool single_row = t.r0 == t.r1;
    // The line searched and the walk over it.
    std::vector<CellValue> line;
    // A single-row MATCH searches across that row. Every other probe searches down the first
    // column.
    if (kind == 3 && single_row) {
        for (std::uint32_t c = t.c0; c <= t.c1; ++c) {
            line.push_back(dense.at(c, t.r0));
        }
    } else {
        for (std::uint32_t r = t.r0; r <= t.r1; ++r) {
            line.push_back(dense.at(t.c0, r));
        }
    }
    const int type = static_cast<int>(rng() % 3) - 1; // MATCH's type: -1, 0, 1
    const bool match = kind == 3;
    // MATCH type 0 and VLOOKUP with FALSE (kind 0) are exact. Kinds 1 and 2 are approximate
    // VLOOKUPs.
    const bool exact = match ? type == 0 : kind == 0;
    const bool descending = match && type < 0;
    constexpr std::size_t none = SIZE_MAX;
    std::size_t found = none;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (exact) {
            if (values_equal(line[i], key)) {
                found = i;
                break;
            }
            continue;
        }
        // An approximate search keeps the last position still at or below the key (at or above it
        // when descending) and stops at the first cell that is not. For 1, 3, 5 with key 4 it
        // stops at 5, keeping index 1, so MATCH expects 2.
        if (!(descending ? value_less_or_equal(key, line[i]) : value_less_or_equal(line[i], key))) {
            break;
        }
        found = i;
    }
    Probe p;
    if (match) {
        p.formula = "=MATCH(" + key_text + "," + range_text(t) + "," + std::to_string(type) + ")";
        p.expected = found == none ? "#N/A" : describe(CellValue::number(static_cast<double>(found + 1)));
        return p;
    }
    // A 1-based column within the range's width.
    const std::uint32_t column = 1 + rng() % (t.c1 - t.c0 + 1);
    p.formula = "=VLOOKUP(" + key_text + "," + range_text(t) + "," + std::to_string(column) + (exact ? ",FALSE)" : ")");
    p.expected = found == none ? "#N/A" : describe(dense.at(t.c0 + column - 1, t.r0 + static_cast<std::uint32_t>(found)));
    return p;
}

TEST(SparseRanges, AgreeWithAWalkOverEveryCell)
{
    std::mt19937 rng(1214);
    for (int trial = 0; trial < 60; ++trial) {
        // Every other sheet holds numbers in order in its first two columns
        // (ascending, then descending, with a few blanks), for the
        // approximate searches that bisect.
        std::vector<SheetCells::Entry> data;
        const bool ordered = trial % 2 == 1;
        int up = -3 - static_cast<int>(rng() % 3);
        int down = 40;
        for (std::uint32_t r = 0; r < data_rows; ++r) {
            for (std::uint32_t c = 0; c < data_cols; ++c) {
                if (ordered && c < 2) {
                    up += static_cast<int>(rng() % 3);
                    down -= static_cast<int>(rng() % 3);
                    if (rng() % 10 != 0) {
                        data.push_back({{c, r}, std::to_string(c == 0 ? up : down)});
                    }
                } else if (rng() % 6 != 0) {
                    data.push_back({{c, r}, pool[rng() % std::size(pool)]});
                }
            }
        }
        // The data is evaluated alone first, so the walk sees the values the probes will read.
        const SheetValues data_values = evaluate_sheet_values(SheetCells::from_entries(data));
        const Dense dense{data_values};
        std::vector<Probe> probes;
        for (int i = 0; i < 60; ++i) {
            switch (i % 3) {
            case 0:
                probes.push_back(aggregate_probe(rng, dense));
                break;
            case 1:
                probes.push_back(criteria_probe(rng, dense));
                break;
            default:
                probes.push_back(lookup_probe(rng, dense));
                break;
            }
        }
        // Each probe three times, so that repeated lookups go through the
        // shared index; the first probes sit beside the data, so that they
        // meet its formulas before the pass does.
        std::vector<SheetCells::Entry> cells = data;
        for (std::size_t i = 0; i < probes.size(); ++i) {
            for (std::uint32_t copy = 0; copy < 3; ++copy) {
                // Probes sit in columns 10 to 12, beyond any random range (c1 is at most 6), so no
                // probe reads another's result.
                cells.push_back({{10 + copy, static_cast<std::uint32_t>(i)}, probes[i].formula});
            }
        }
        const SheetValues values = evaluate_sheet_values(SheetCells::from_entries(std::move(cells)));
        for (std::size_t i = 0; i < probes.size(); ++i) {
            for (std::uint32_t copy = 0; copy < 3; ++copy) {
                EXPECT_EQ(describe(*values.find({10 + copy, static_cast<std::uint32_t>(i)})), probes[i].expected)
                    << probes[i].formula << " (trial " << trial << ")";
            }
        }
    }
}

} // namespace
} // namespace zellix
