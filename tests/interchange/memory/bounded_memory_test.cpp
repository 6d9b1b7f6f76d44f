// Tables, exports and imports whose size on disk or on the grid is large
// while what they keep in memory stays small.

#include "interchange/csv_reader.hpp"
#include "interchange/csv_writer.hpp"
#include "interchange/export_table.hpp"
#include "interchange/ods_export.hpp"
#include "interchange/xlsx_export.hpp"

#include "heap_counter.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace zellix {
namespace {

constexpr std::int64_t mib = 1024 * 1024;

TEST(BoundedMemory, HeapCounterSeesAllocations)
{
    const std::int64_t growth = test::heap_growth_during([] {
        std::string big(3 * mib, 'x');
        ASSERT_EQ(big.size(), 3u * mib);
    });
    EXPECT_GE(growth, 3 * mib);
}

TEST(BoundedMemory, OnlyCellXFD1048576SnapshotAndCsvExport)
{
    SheetContents contents;
    contents.name = "far";
    contents.raw = SheetCells::from_entries({{{16383, 1048575}, "=2^10"}});
    SheetTable table;
    const std::int64_t snapshot_growth = test::heap_growth_during([&] { table = snapshot_sheet_for_export(contents); });
    EXPECT_EQ(table.area(), std::uint64_t{1048576} * 16384);
    EXPECT_LT(snapshot_growth, mib);

    std::uint64_t bytes = 0;
    const std::int64_t export_growth = test::heap_growth_during([&] {
        const auto written = write_csv_file(table, "/dev/null");
        ASSERT_TRUE(written) << written.error();
        bytes = *written;
    });
    EXPECT_EQ(bytes, std::uint64_t{1048576} * 16384 + 4); // "1024" before the last line feed
    EXPECT_LT(export_growth, 4 * mib);
}

TEST(BoundedMemory, OnlyCellXFD1048576XlsxAndOdsExports)
{
    SheetContents contents;
    contents.name = "far";
    contents.raw = SheetCells::from_entries({{{16383, 1048575}, "=2^10"}});
    const std::vector<SheetTable> tables{snapshot_sheet_for_export(contents)};
    const auto path = std::filesystem::temp_directory_path()
                      / ("zellix-bounded-memory-export-" + std::to_string(std::random_device()()));
    for (const auto export_file : {export_ods, export_xlsx}) {
        const std::int64_t growth = test::heap_growth_during([&] { EXPECT_EQ(export_file(path, tables), std::nullopt); });
        EXPECT_LT(growth, 4 * mib);
        EXPECT_LT(std::filesystem::file_size(path), 16384u);
    }
    std::filesystem::remove(path);
}

TEST(BoundedMemory, MebibytesOfTinyFieldsAreRefusedEarly)
{
    std::string text;
    text.reserve(16 * mib);
    while (text.size() < 16 * mib) {
        text.append("a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a\n");
    }
    std::string error;
    const std::int64_t growth = test::heap_growth_during([&] {
        const auto fields = parse_csv_bounded(text);
        ASSERT_FALSE(fields);
        error = fields.error();
    });
    EXPECT_EQ(error, "more than 65536 populated cells");
    // 65536 fields with their cells, never more.
    EXPECT_LT(growth, 8 * mib);
}

TEST(BoundedMemory, AFieldPastTheLimitIsNotKept)
{
    // One quoted field of 16 MiB, read to its end to settle the answer.
    std::string text = "\"";
    text.append(16 * mib, 'x');
    std::string error;
    const std::int64_t growth = test::heap_growth_during([&] {
        const auto fields = parse_csv_bounded(text);
        ASSERT_FALSE(fields);
        error = fields.error();
    });
    EXPECT_EQ(error, "imported cell input is too large"); // the running total is checked first
    // The field is kept only up to the limit, beside room for the fields the text could hold.
    EXPECT_LT(growth, 4 * mib);
}

} // namespace
} // namespace zellix
