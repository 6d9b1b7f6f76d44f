/*
 * Tests SheetTable, which stores only its non-empty cells while its readers see a full rectangle
 * of row_count by column_count cells, with empty cells wherever nothing is stored. put_cell and
 * cell take the column before the row. Putting a cell grows the rectangle to cover it, putting an
 * empty cell removes the stored entry, and resize shrinks both the rectangle and the stored cells.
 * rows() walks every row of the rectangle, and stored_rows() walks only the rows that hold stored
 * cells. Counts and area are 64-bit, so positions up to UINT32_MAX still fit.
 */
#include "interchange/sheet_table.hpp"

#include "sheet_table_test_support.hpp"

#include <gtest/gtest.h>

#include <ranges>
#include <vector>

namespace zellix {
namespace {

using test::text_cell;

// The rows and cells must be forward iterators and ranges so that standard range algorithms work
// on them, as std::ranges::distance does further down.
static_assert(std::forward_iterator<TableRow::Iterator>);
static_assert(std::forward_iterator<TableRows::Iterator>);
static_assert(std::ranges::forward_range<TableRow>);
static_assert(std::ranges::forward_range<TableRows>);
static_assert(std::ranges::forward_range<StoredTableRows>);

TEST(SheetTable, ReadersSeeTheWholeRectangleWithEmptyCellsWhereNothingIsStored)
{
    SheetTable table("S", 0, 0);
    table.put_cell(2, 1, text_cell("7"));
    table.put_cell(0, 0, text_cell("a")); // out of order: inserted in place
    table.put_cell(1, 3, text_cell("z"));
    ASSERT_EQ(table.row_count(), 4u);
    ASSERT_EQ(table.column_count(), 3u);
    EXPECT_EQ(table.area(), 12u);

    const TableCell empty;
    const test::DenseRows expected = {
        {text_cell("a"), empty, empty},
        {empty, empty, text_cell("7")},
        {empty, empty, empty},
        {empty, text_cell("z"), empty},
    };
    EXPECT_EQ(test::dense_rows(table), expected);

    std::vector<std::uint32_t> indices;
    for (const TableRow& row : table.rows()) {
        indices.push_back(row.index());
        EXPECT_EQ(row.size(), 3u);
        // The loop reads four columns of a three-column table, so column 3 lies past the edge.
        // row.cell must still agree with table.cell there, and both give an empty cell.
        for (std::uint32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(row.cell(c), table.cell(c, row.index()));
        }
    }
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2, 3}));

    indices.clear();
    // Row 2 holds no stored cell, so stored_rows skips it, while rows() above yielded it.
    for (const TableRow& row : table.stored_rows()) {
        indices.push_back(row.index());
    }
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 3}));
    EXPECT_EQ(table.row(1).stored().size(), 1u);
    EXPECT_EQ(table.row(1).stored()[0].col, 2u);
    EXPECT_TRUE(table.row(2).stored().empty());
    // Row 9 lies outside the four rows, yet a row handle there still reports the full width of
    // three.
    EXPECT_EQ(table.row(9).size(), 3u);
    EXPECT_EQ(table.cell(40, 40), empty);
}

TEST(SheetTable, EmptyCellsClearAndTheRectangleIsSetApart)
{
    SheetTable table("S", 1, 1); // one row of one empty cell
    EXPECT_EQ(test::dense_rows(table), (test::DenseRows{{TableCell{}}}));

    table.put_cell(4, 0, text_cell("x"));
    // Putting an empty cell removes the stored entry, but the column count of 5, set when column 4
    // was written, stays.
    table.put_cell(4, 0, TableCell{}); // clears; the rectangle stays
    EXPECT_TRUE(table.stored().empty());
    EXPECT_EQ(table.column_count(), 5u);

    // A formula with an empty value, or a format alone, is not empty.
    table.put_cell(0, 0, TableCell{std::string(), std::string("=B9"), NumberFormat::general()});
    table.put_cell(1, 0, TableCell{std::nullopt, std::nullopt, NumberFormat::percent()});
    EXPECT_EQ(table.stored().size(), 2u);

    // Shrinking to one column drops the percent-only cell at column 1 and keeps the formula cell
    // at column 0.
    table.resize(1, 1);
    EXPECT_EQ(table.stored().size(), 1u);
    EXPECT_EQ(table.column_count(), 1u);

    const SheetTable no_rows;
    EXPECT_EQ(no_rows.rows().begin(), no_rows.rows().end());
    EXPECT_EQ(test::dense_rows(SheetTable("rows without cells", 3, 0)), (test::DenseRows(3)));
}

TEST(SheetTable, TheLastGridCellCostsOneStoredCell)
{
    SheetTable table("far", 0, 0);
    // This is the zero-based last position of a 16384 by 1048576 grid. The area is their product,
    // 17179869184, yet only one cell is stored.
    table.put_cell(16383, 1048575, text_cell("x"));
    EXPECT_EQ(table.row_count(), 1048576u);
    EXPECT_EQ(table.column_count(), 16384u);
    EXPECT_EQ(table.area(), 17179869184u);
    EXPECT_EQ(table.stored().size(), 1u);
    // Walking the stored rows costs what is stored.
    EXPECT_EQ(std::ranges::distance(table.stored_rows()), 1);
    EXPECT_EQ(*table.row(1048575).cell(16383).text, "x");
}

TEST(SheetTable, PositionsAtTheTopOfTheRangeStayInRange)
{
    SheetTable table;
    // Position UINT32_MAX makes each count 2^32, which needs 64 bits. The true area, 2^64, is one
    // past UINT64_MAX, so the expected area is held at UINT64_MAX instead of wrapping.
    table.put_cell(UINT32_MAX, UINT32_MAX, text_cell("edge"));
    EXPECT_EQ(table.row_count(), std::uint64_t{1} << 32);
    EXPECT_EQ(table.column_count(), std::uint64_t{1} << 32);
    EXPECT_EQ(*table.cell(UINT32_MAX, UINT32_MAX).text, "edge");
    EXPECT_EQ(table.area(), UINT64_MAX);
    // Asking for more than a 32-bit position can address leaves the row count at 2^32.
    table.resize(UINT64_MAX, UINT64_MAX);
    EXPECT_EQ(table.row_count(), std::uint64_t{1} << 32);
}

} // namespace
} // namespace zellix
