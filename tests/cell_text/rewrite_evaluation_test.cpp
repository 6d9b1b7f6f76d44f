// Rewriting the formulas of a sheet for an inserted or deleted row or
// column, then evaluating it, must give every kept cell the value it had
// before the edit, as long as no formula refers to a deleted cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/a1.hpp"
#include "cell_text/formula_references.hpp"
#include "cell_text/reference_rewrite.hpp"
#include "formula/cell_map.hpp"
#include "formula/evaluator.hpp"

namespace zellix {
namespace {

struct Edit {
    bool rows = true;   // rows, else columns
    bool insert = true; // insert, else delete
    std::uint32_t at = 0;
};

std::string describe(const Edit& e)
{
    return std::string(e.insert ? "insert " : "delete ") + (e.rows ? "row " : "column ") + std::to_string(e.at);
}

// Where a cell lands after the edit; nothing when it is deleted.
std::optional<CellAddress> moved(CellAddress cell, const Edit& e)
{
    std::uint32_t& index = e.rows ? cell.row : cell.col;
    if (e.insert) {
        index += index >= e.at ? 1 : 0;
    } else if (index == e.at) {
        return std::nullopt;
    } else if (index > e.at) {
        --index;
    }
    return cell;
}

std::string rewrite(const std::string& raw, const Edit& e)
{
    if (e.rows) {
        return e.insert ? rewrite_formula_refs_insert_row(raw, e.at) : rewrite_formula_refs_delete_row(raw, e.at);
    }
    return e.insert ? rewrite_formula_refs_insert_column(raw, e.at) : rewrite_formula_refs_delete_column(raw, e.at);
}

// Random sheets and edits over a small grid, with the forms that rewriting
// must get right: "$" marks, lower case, ranges with corners either way
// round, string literals that look like references, function names with
// white space before "(", non-ASCII text. For a deletion, no formula refers
// to the deleted line by a cell reference or by a range of that line alone;
// ranges may span it or end on it, and they sum, count and take the maximum
// of their cells, which the deleted cells (left out of the sheet, so blank
// before the edit) do not change.
class SheetGenerator {
public:
    static constexpr std::uint32_t columns = 5;
    static constexpr std::uint32_t rows = 7;

    explicit SheetGenerator(std::uint32_t seed) : rng_(seed) {}

    Edit edit()
    {
        edit_ = {chance(50), chance(50), static_cast<std::uint32_t>(pick(0, rows))};
        return edit_;
    }

    SheetCells sheet()
    {
        std::vector<SheetCells::Entry> entries;
        for (std::uint32_t row = 0; row < rows; ++row) {
            for (std::uint32_t col = 0; col < columns; ++col) {
                const int kind = pick(0, 9);
                if (kind < 3) {
                    continue;
                }
                std::string raw = kind < 5 ? std::to_string(pick(-9, 99)) : kind < 6 ? "B3" : "=" + term(2);
                entries.push_back({{col, row}, std::move(raw)});
            }
        }
        return SheetCells::from_entries(std::move(entries));
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    // Which side of a deleted line the indexes of one reference lie on.
    enum class Side { Any, Before, After };

    Side side_of_deleted_line()
    {
        if (edit_.insert) {
            return Side::Any;
        }
        const bool before_possible = edit_.at > 0;
        return before_possible && chance(50) ? Side::Before : Side::After;
    }

    // An index on the axis below `count` (one past the sheet's cells),
    // on the given side of the deleted line when the edit moves that axis.
    std::uint32_t index(std::uint32_t count, bool axis_edited, Side side)
    {
        if (!axis_edited || side == Side::Any) {
            return static_cast<std::uint32_t>(pick(0, static_cast<int>(count)));
        }
        if (side == Side::Before) {
            return static_cast<std::uint32_t>(pick(0, static_cast<int>(edit_.at) - 1));
        }
        return static_cast<std::uint32_t>(pick(static_cast<int>(edit_.at) + 1, static_cast<int>(edit_.at + count)));
    }

    std::string reference_at(std::uint32_t col, std::uint32_t row)
    {
        std::string letters = column_letters(col);
        if (chance(20)) {
            letters[0] = static_cast<char>(letters[0] - 'A' + 'a');
        }
        return (chance(25) ? "$" : "") + letters + (chance(25) ? "$" : "") + std::to_string(row + 1);
    }

    std::string reference(Side side)
    {
        const std::uint32_t col = index(columns, !edit_.rows, side);
        return reference_at(col, index(rows, edit_.rows, side));
    }

    // A reference whose index on the edited axis is `edited`.
    std::string reference_on_edited_axis(std::uint32_t edited)
    {
        if (edit_.rows) {
            return reference_at(index(columns, false, Side::Any), edited);
        }
        return reference_at(edited, index(rows, false, Side::Any));
    }

    std::string range(const char* separator)
    {
        if (!edit_.insert && chance(50)) {
            // Across the deleted line or ending on it, with another line.
            const int count = static_cast<int>(edit_.rows ? rows : columns);
            const int at = static_cast<int>(edit_.at);
            const int lo = pick(std::max(0, at - count), at);
            const int hi = lo == at && (at == 0 || chance(50)) ? pick(at + 1, at + count) : pick(at, at + count);
            const int first = lo == at && hi == at ? at - 1 : lo;
            std::string a = reference_on_edited_axis(static_cast<std::uint32_t>(first));
            std::string b = reference_on_edited_axis(static_cast<std::uint32_t>(hi));
            return chance(50) ? a + separator + b : b + separator + a;
        }
        const Side side = side_of_deleted_line();
        return reference(side) + separator + reference(side);
    }

    std::string term(int depth)
    {
        switch (depth > 0 ? pick(0, 9) : pick(0, 3)) {
        case 0:
        case 1:
            return reference(side_of_deleted_line());
        case 2:
            return chance(25) ? std::to_string(pick(1, 9)) + "E" + std::to_string(pick(0, 3))
                              : std::to_string(pick(-5, 9));
        case 3:
            return chance(50) ? "\"A1\"" : "\"é B2\"";
        case 4:
            return "SUM(" + range(":") + ")";
        case 5:
            return "MAX (" + range(" : ") + ")";
        case 6:
            return "COUNT(" + range(":") + ")";
        case 7:
            return "IF(" + term(depth - 1) + ">" + term(depth - 1) + "," + term(depth - 1) + ",\"日本\")";
        default: {
            static const char* const ops[] = {"+", "-", "*", "&"};
            return "(" + term(depth - 1) + ops[pick(0, 3)] + term(depth - 1) + ")";
        }
        }
    }

    std::mt19937 rng_;
    Edit edit_;
};

// Whether a kept formula refers to a cell that the deletion removes by a
// cell reference, or by a range that holds nothing else.
bool refers_to_deleted_line_alone(const SheetCells& cells, const Edit& e)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string& raw = cells.value_at(i);
        if (e.insert || raw.empty() || raw.front() != '=' || !moved(cells.key_at(i), e)) {
            continue;
        }
        for (const FormulaReference& ref : formula_references(raw)) {
            const std::uint32_t lo = e.rows ? ref.r0 : ref.c0;
            const std::uint32_t hi = e.rows ? ref.r1 : ref.c1;
            if (lo == e.at && hi == e.at) {
                return true;
            }
        }
    }
    return false;
}

TEST(RewriteEvaluation, MovedSheetKeepsItsValues)
{
    SheetGenerator gen(20261214);
    for (int trial = 0; trial < 500; ++trial) {
        const Edit e = gen.edit();
        const SheetCells sheet = gen.sheet();
        ASSERT_FALSE(refers_to_deleted_line_alone(sheet, e)) << describe(e);
        // The deleted cells are left out of both sheets: nothing refers to
        // them, but visiting them first could enter a cycle elsewhere and
        // so change which error the cells of the cycle meet first.
        std::vector<SheetCells::Entry> kept;
        std::vector<SheetCells::Entry> moved_entries;
        for (std::size_t i = 0; i < sheet.size(); ++i) {
            if (const auto to = moved(sheet.key_at(i), e)) {
                kept.push_back({sheet.key_at(i), sheet.value_at(i)});
                moved_entries.push_back({*to, rewrite(sheet.value_at(i), e)});
            }
        }
        const SheetCells before = SheetCells::from_entries(std::move(kept));
        const SheetCells after = SheetCells::from_entries(std::move(moved_entries));
        const SheetValues values_before = evaluate_sheet_values(before);
        const SheetValues values_after = evaluate_sheet_values(after);
        ASSERT_EQ(values_after.size(), values_before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            const CellAddress from = before.key_at(i);
            const CellValue* value = values_after.find(*moved(from, e));
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(*value, values_before.value_at(i)) << describe(e) << ": " << format_a1(from.col, from.row) << " "
                                                         << before.value_at(i) << " became "
                                                         << rewrite(before.value_at(i), e);
        }
    }
}

} // namespace
} // namespace zellix
