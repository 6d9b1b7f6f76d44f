/*
 * Tests sheet snapshots: sheet_snapshot reads one sheet into evaluated display entries in
 * row-major order, next_sheet_snapshot walks a list of positions, skipping those without a sheet,
 * and patch_snapshot_cells applies changed cells to a sorted entry vector using position hints.
 * PrintTo lets gtest print CellDisplayEntry values in failure messages. The patch test checks
 * randomly generated grids against several ways of guessing positions, from exact to arbitrary.
 */
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/sheet_snapshot.hpp"
#include "doc/workbook_schema.hpp"

#include "doc_test_support.hpp"

#include <cstdint>
#include <random>
#include <utility>

namespace zellix {

// Found by gtest through argument-dependent lookup in namespace zellix. It prints the raw, the
// display and the column,row of an entry.
void PrintTo(const CellDisplayEntry& entry, std::ostream* out)
{
    *out << "{" << entry.raw << " | " << entry.display << " @" << entry.col << "," << entry.row << "}";
}

namespace {

using automerge::Document;
using automerge::ObjType;
using automerge::Transaction;
using test::edit;
using test::written;

TEST(SheetSnapshot, EvaluatedCellsInRowMajorOrderWithTheirFormats)
{
    Document doc = test::one_sheet_document("Plan", "plan-id");
    edit(doc, [](Transaction& tx) {
        // B1 is written before A1, but the snapshot still lists A1 first.
        written(doc_set_cell_raw(tx, 0, 1, 0, "=A1*2"));
        written(doc_set_cell_raw(tx, 0, 0, 0, "12.5"));
        // A stored "currency" without a code takes the default currency given to the reader.
        const auto a1 = doc_get_object(tx.document(), *doc_cells_map(tx, 0), "0,0", ObjType::map);
        test::put(tx, *a1, "fmt", std::string("currency"));
        written(doc_set_cell_raw(tx, 0, 0, 1, "=1/0"));
        written(doc_set_cell_raw(tx, 0, 2, 0, "note"));
        written(doc_set_cell_format(tx, 0, 5, 5, NumberFormat::percent())); // a format alone is no stored cell
    });
    // GBP is the default currency, so the bare "currency" on A1 displays in pounds.
    const auto snapshot = sheet_snapshot(doc, 0, static_cast<std::uint8_t>(Currency::GBP));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->sheet_id, "plan-id");
    EXPECT_EQ(snapshot->name, "Plan");
    const std::vector<CellDisplayEntry> expected = {
        {"12.5", "£12.50", 0, 0},
        {"=A1*2", "£25.00", 1, 0}, // the formula shows in the format it infers from A1
        {"note", "note", 2, 0},
        {"=1/0", "#DIV/0!", 0, 1},
    };
    EXPECT_EQ(snapshot->cells, expected);
}

TEST(SheetSnapshot, NextSkipsPositionsWithoutASheet)
{
    Document doc = test::one_sheet_document("First");
    edit(doc, [](Transaction& tx) {
        ASSERT_TRUE(tx.insert(doc_sheets_list(tx), 1, std::string("not a sheet")).ok());
        written(doc_append_sheet_named(tx, "Third"));
    });
    // Position 1 holds a plain string, so no snapshot is made.
    EXPECT_FALSE(sheet_snapshot(doc, 1, 0));
    // 7 and 3 have no entry, and 1 is not a sheet. Only positions 0 and 2 yield snapshots, in that
    // order.
    const std::vector<std::uint64_t> positions = {7, 0, 1, 2, 3};
    auto next = positions.begin();
    std::vector<std::string> names;
    // Each call advances next past the skipped positions and the one it used, and returns empty
    // once the end is reached.
    while (auto snapshot = next_sheet_snapshot(doc, next, positions.end(), 0)) {
        names.push_back(snapshot->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Third"}));
    EXPECT_EQ(next, positions.end());
    EXPECT_FALSE(sheet_snapshot(Document(), 0, 0));
}

// A patch lands each changed cell where it belongs whether the position it
// is given for it is right, off by one, or nonsense.
TEST(SheetSnapshot, PatchedCellsAreTheNewCellsWhateverPositionsTheyAreGiven)
{
    using Guess = std::size_t (*)(std::size_t right, std::mt19937& random);
    // Strategies for the position hint handed to the patch: exact, off by one in either direction,
    // always zero, SIZE_MAX, and random.
    const std::pair<const char*, Guess> guesses[] = {
        {"right", [](std::size_t right, std::mt19937&) { return right; }},
        {"one after", [](std::size_t right, std::mt19937&) { return right + 1; }},
        {"one before", [](std::size_t right, std::mt19937&) { return right == 0 ? 0 : right - 1; }},
        {"the start", [](std::size_t, std::mt19937&) { return std::size_t{0}; }},
        {"past the end", [](std::size_t, std::mt19937&) { return SIZE_MAX; }},
        {"any", [](std::size_t, std::mt19937& random) { return static_cast<std::size_t>(random() % 1000); }},
    };
    // The version goes into raw and display, so a changed cell that existed before and after still
    // differs from its old entry.
    const auto entry = [](std::uint32_t col, std::uint32_t row, int version) {
        return CellDisplayEntry{"r" + std::to_string(version), "d" + std::to_string(version), col, row};
    };
    // A fixed seed makes each round reproducible.
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        // Old and new states of a 30x30 range, about half of it filled;
        // a few cells gained, lost or changed.
        std::vector<CellDisplayEntry> old_cells;
        std::vector<CellDisplayEntry> new_cells;
        std::vector<CellAddress> changed;
        for (std::uint32_t row = 0; row < 30; ++row) {
            for (std::uint32_t col = 0; col < 30; ++col) {
                const bool had = random() % 2 == 0;
                // About one cell in 25 changes. A changing cell is present afterward with
                // probability two in three, regardless of whether it was present before.
                const bool changes = random() % 25 == 0;
                const bool has = changes ? random() % 3 != 0 : had;
                if (had) {
                    old_cells.push_back(entry(col, row, 0));
                }
                if (has) {
                    new_cells.push_back(entry(col, row, changes ? 1 : 0));
                }
                if (changes) {
                    changed.push_back({col, row});
                }
            }
        }
        for (const auto& [name, guess] : guesses) {
            SCOPED_TRACE(std::string(name) + " in round " + std::to_string(round));
            std::vector<CellDisplayEntry> cells = old_cells;
            patch_snapshot_cells(
                cells, changed,
                [&](CellAddress cell) {
                    // The index where cell sits, or would sit, in the row-major new_cells. It
                    // counts as present only if the entry there has the same column and row.
                    const std::size_t right = row_major_position_from(new_cells, 0, cell);
                    const bool present = right < new_cells.size() && new_cells[right].col == cell.col
                        && new_cells[right].row == cell.row;
                    // nullopt tells the patch to remove the cell. The position is the strategy's
                    // guess, which may be wrong.
                    return PatchEntry{present ? std::optional(new_cells[right]) : std::nullopt, guess(right, random)};
                },
                [](std::vector<CellDisplayEntry>&) { FAIL() << "a few changes are patched in"; });
            EXPECT_EQ(cells, new_cells);
        }
    }
}

} // namespace
} // namespace zellix
