/*
 * Tests the format index against a direct walk over cells. Random small sheets each get a few
 * formats, and for random rectangles merged_format_in must equal the row-by-row merge of every
 * cell's inferred format, where empty cells add none. Further cases cover rectangles that reach
 * the 32-bit edge, reversed corners, an empty index and repeated entries for one cell.
 */
#include "cell_text/format_index.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

namespace zellix {
namespace {

using CellMap = std::map<std::pair<std::uint32_t, std::uint32_t>, NumberFormat>;

// The merge as the rule states it: every cell of the rectangle, row by row.
InferredFormat merge_every_cell(const CellMap& formats, std::uint32_t c0, std::uint32_t r0, std::uint32_t c1,
                                std::uint32_t r1)
{
    // std::min and std::max let the two corners come in either order.
    FormatMerge merge;
    for (std::uint32_t r = std::min(r0, r1); r <= std::max(r0, r1); ++r) {
        for (std::uint32_t c = std::min(c0, c1); c <= std::max(c0, c1); ++c) {
            const auto it = formats.find({c, r});
            merge.add(it == formats.end() ? InferredFormat::none() : to_inferred_format(it->second));
        }
    }
    return merge.result();
}

TEST(FormatIndex, RectanglesAgreeWithAWalkOverEveryCell)
{
    const NumberFormat palette[] = {
        NumberFormat::currency(Currency::USD), NumberFormat::currency(Currency::EUR), NumberFormat::percent(),
        NumberFormat::date(DateFormat::ISO),   NumberFormat::date(DateFormat::US),    NumberFormat::number(),
        NumberFormat::text(),                  NumberFormat::boolean(),               NumberFormat::time(TimeFormat::H12),
    };
    // A fixed seed makes a failing sheet repeat exactly on the next run.
    std::mt19937 random(20240115);
    for (int sheet = 0; sheet < 60; ++sheet) {
        // Small sheets with few kinds of format, so that rectangles often
        // hold exactly one kind and the tree's summaries matter.
        const std::uint32_t size = 3 + random() % 14;
        const std::size_t kinds = 1 + random() % 3;
        const std::size_t first_kind = random() % (std::size(palette) - kinds + 1);
        CellMap formats;
        // Up to half of the size*size cells get a format. A repeated position overwrites the
        // earlier one, so the map may hold fewer than count cells.
        const std::size_t count = random() % (size * size / 2 + 1);
        for (std::size_t i = 0; i < count; ++i) {
            formats[{random() % size, random() % size}] = palette[first_kind + random() % kinds];
        }
        const FormatIndex index = make_format_index(formats);
        ASSERT_EQ(index.size(), formats.size());
        for (const auto& [cell, format] : formats) {
            ASSERT_EQ(index.format_at(cell.first, cell.second), format);
        }
        // Column size lies one past every column in use.
        ASSERT_EQ(index.format_at(size, 0), std::nullopt);
        for (int query = 0; query < 200; ++query) {
            const std::uint32_t c0 = random() % size, c1 = random() % size;
            const std::uint32_t r0 = random() % size, r1 = random() % size;
            ASSERT_EQ(index.merged_format_in(c0, r0, c1, r1), merge_every_cell(formats, c0, r0, c1, r1))
                << "sheet " << sheet << " rectangle " << c0 << "," << r0 << ":" << c1 << "," << r1;
        }
    }
}

TEST(FormatIndex, WholeGridAndBeyond)
{
    const std::uint32_t last = 0xFFFFFFFFu;
    CellMap formats{
        {{0, 0}, NumberFormat::currency(Currency::USD)},
        {{last, last}, NumberFormat::currency(Currency::USD)},
        {{16383, 1048575}, NumberFormat::number()},
    };
    const FormatIndex index = make_format_index(formats);
    // The number cell infers as none, so only the two USD cells decide the merge, and reversed
    // corners give the same answer.
    EXPECT_EQ(index.merged_format_in(0, 0, last, last), InferredFormat::currency(Currency::USD));
    EXPECT_EQ(index.merged_format_in(last, last, 0, 0), InferredFormat::currency(Currency::USD));
    // Starting at column 1, row 1 leaves out both USD cells, so only the number cell remains.
    EXPECT_EQ(index.merged_format_in(1, 1, 16383, 1048575), InferredFormat::none());

    formats[{5, 5}] = NumberFormat::currency(Currency::CAD);
    EXPECT_EQ(make_format_index(formats).merged_format_in(0, 0, last, last), InferredFormat::mixed());
    EXPECT_EQ(FormatIndex{}.merged_format_in(0, 0, last, last), InferredFormat::none());
}

TEST(FormatIndex, LastEntryOfACellCounts)
{
    // Entries are column, row, format. The second entry for cell 1,1 replaces the first, so two
    // cells remain.
    const FormatIndex index({{1, 1, NumberFormat::percent()}, {1, 1, NumberFormat::text()}, {0, 1, NumberFormat::number()}});
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.format_at(1, 1), NumberFormat::text());
    // Text and number both infer as none, so the merge is none.
    EXPECT_EQ(index.merged_format_in(0, 0, 5, 5), InferredFormat::none());
}

} // namespace
} // namespace zellix
