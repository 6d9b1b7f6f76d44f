// The interchange worker: the import's limits at their boundaries, paths
// that are no regular file, the export's temporary file (its name, its
// reservation under injected UUIDs, its removal on every failure and when
// nobody takes the result), and one job through the channel each way.
#include "interchange/interchange_job.hpp"

#include "actions/fresh_uuid.hpp"
#include "interchange/spreadsheet_import.hpp"
#include "test_support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zellix {
namespace {

namespace fs = std::filesystem;

// Fixture workbooks in the source tree, located through the ZELLIX_SOURCE_DIR definition.
const fs::path fixtures = fs::path(ZELLIX_SOURCE_DIR) / "tests/interchange/fixtures/import";

// A fixture over a scratch folder. write puts a file in the folder, and names lists what the
// folder holds, sorted, so tests can check that nothing else was left behind.
class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test stops here if the scratch folder has no path, so write never joins names to an
        // empty root.
        ASSERT_FALSE(scratch_.path().empty());
        root_ = scratch_.path();
    }

    fs::path write(const std::string& name, const std::string& text) const
    {
        const fs::path path = root_ / name;
        // Binary mode keeps the bytes as given, so the sizes and line-feed counts the tests rely
        // on are exact.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(root_)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    test_support::ScratchFolder scratch_;
    fs::path root_;
};

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An import reduced to its error message, or to the word imported on success, so each check is one
// string comparison.
std::string import_error(const fs::path& path, SpreadsheetFormat format = SpreadsheetFormat::Csv)
{
    auto imported = import_workbook(path, format);
    return imported ? std::string("imported") : imported.error();
}

// ---------------------------------------------------------------- import

TEST_F(Folder, ImportFileSizeLimitIsSixtyFourMebibytes)
{
    // Line feeds only: a file at the limit that parses into no cells.
    const std::uint64_t limit = 64ull << 20;
    // 64 MiB is 67108864 bytes. A file of that many line feeds sits exactly at the limit and is
    // accepted, giving one sheet with no stored cell.
    const fs::path at_limit = write("at_limit.csv", std::string(limit, '\n'));
    auto tables = import_workbook(at_limit, SpreadsheetFormat::Csv);
    ASSERT_TRUE(tables) << tables.error();
    ASSERT_EQ(tables->size(), 1u);
    EXPECT_TRUE(tables->front().stored().empty());

    // One byte more is refused, and the message names the limit in MiB.
    const fs::path over = write("over.csv", std::string(limit + 1, '\n'));
    EXPECT_EQ(import_error(over), "over.csv is larger than the 64 MiB import limit");
    // The same limit stands before XLSX and ODS reading.
    EXPECT_EQ(import_error(over, SpreadsheetFormat::Xlsx), "over.csv is larger than the 64 MiB import limit");
}

TEST_F(Folder, ReadingStopsOneBytePastTheLimit)
{
    const fs::path path = write("small.csv", std::string(11, 'x'));
    // With a limit of 11 the 11-byte file is read. With 10 it is refused, and the message shows
    // the 10-byte limit as 0 MiB.
    EXPECT_EQ(read_import_file(path, 11)->size(), 11u);
    EXPECT_EQ(read_import_file(path, 10).error(), "small.csv is larger than the 0 MiB import limit");
}

// Writes count fields of 1, 256 to a row. A line feed follows every 256th field and the last
// field, and a comma follows every other field. For 65537 fields that makes 256 full rows and one
// row of a single field.
std::string fields_text(std::uint64_t count)
{
    // 256 fields a row.
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i) {
        text += "1";
        text += (i % 256 == 255 || i + 1 == count) ? "\n" : ",";
    }
    return text;
}

TEST_F(Folder, CsvImportLimits)
{
    struct Case {
        const char* name;
        std::string text;
        const char* expected; // nullptr: imported
    };
    // Each case sits at a limit or one past it: 65536 populated cells against 65537, and column
    // index 16383 against 16384. The area cases set 999 line feeds and 999 commas, giving 1000 by
    // 1000, against 1001 rows, or 1001000 cells. Each area case fills one cell, so the area limit
    // counts the rectangle, not the populated cells. The last case holds a byte the reader rejects
    // as invalid UTF-8.
    const Case cases[] = {
        {"fields_65536", fields_text(65536), nullptr},
        {"fields_65537", fields_text(65537), "more than 65536 populated cells"},
        {"column_16383", std::string(16383, ',') + "x\n", nullptr},
        {"column_16384", std::string(16384, ',') + "x\n", "a cell is outside the supported workbook grid"},
        {"area_1000x1000", std::string(999, '\n') + std::string(999, ',') + "x", nullptr},
        {"area_1001x1000", std::string(1000, '\n') + std::string(999, ',') + "x",
         "CSV dimensions require 1001000 cells, above the 1000000 import limit"},
        {"latin1", "caf\xe9,1\n", "stream did not contain valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = write(std::string(c.name) + ".csv", c.text);
        auto tables = import_workbook(path, SpreadsheetFormat::Csv);
        if (c.expected == nullptr) {
            EXPECT_TRUE(tables) << tables.error();
        } else {
            ASSERT_FALSE(tables);
            EXPECT_EQ(tables.error(), c.expected);
        }
    }
}

TEST_F(Folder, PathsThatAreNoRegularFileAreRefusedWithoutBeingRead)
{
    fs::create_directory(root_ / "folder.csv");
    // A folder and a FIFO both carry a .csv name, so only the file-type check can refuse them.
    const fs::path fifo = root_ / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a writer: a blocking open or read would hang here.
    EXPECT_EQ(import_error(root_ / "folder.csv"), "the selected path is not a regular file");
    EXPECT_EQ(import_error(fifo), "the selected path is not a regular file");
    EXPECT_EQ(import_error(fifo, SpreadsheetFormat::Ods), "the selected path is not a regular file");
    // /dev/zero is a character device with endless contents, and it is refused by its type before
    // any size check.
    EXPECT_EQ(import_error("/dev/zero"), "the selected path is not a regular file");
    // A missing path fails while it is being inspected, with the system's message after the file
    // name.
    EXPECT_EQ(import_error(root_ / "missing.csv"), "cannot inspect missing.csv: No such file or directory");
    // A link to a regular file is followed.
    fs::create_symlink(write("target.csv", "a\n"), root_ / "link.csv");
    // The link's target is a regular file, so the link imports.
    EXPECT_EQ(import_error(root_ / "link.csv"), "imported");
}

TEST_F(Folder, CsvImportMakesOneSheetNamedAfterTheFile)
{
    // The quoted b,c is one field. The blank line is an empty row that still counts, giving 3 rows
    // of 2 columns, and $5 stays text with no formula.
    auto budget = import_workbook(write("budget.csv", "a,\"b,c\"\n\n,$5\n"), SpreadsheetFormat::Csv);
    ASSERT_TRUE(budget);
    ASSERT_EQ(budget->size(), 1u);
    const SheetTable& table = budget->front();
    EXPECT_EQ(table.name, "budget");
    EXPECT_EQ(table.row_count(), 3u);
    EXPECT_EQ(table.column_count(), 2u);
    EXPECT_EQ(table.cell(1, 0).text, "b,c");
    EXPECT_EQ(table.cell(1, 2).text, "$5");
    EXPECT_FALSE(table.cell(1, 2).formula);

    // An empty file still gives one sheet, named after the file, with no stored cell.
    auto empty = import_workbook(write("empty.csv", ""), SpreadsheetFormat::Csv);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->front().name, "empty");
    EXPECT_TRUE(empty->front().stored().empty());

    // A stem with a byte the code does not accept gives Imported. A name that is only the
    // extension keeps it whole, and only the last extension is dropped.
    EXPECT_EQ(csv_sheet_name("/x/r\xffport.csv"), "Imported");
    EXPECT_EQ(csv_sheet_name("/x/.csv"), ".csv");
    EXPECT_EQ(csv_sheet_name("/x/a.b.csv"), "a.b");
}

TEST_F(Folder, XlsxAndOdsAreReadFromTheBytesReadOnce)
{
    for (const auto& [file, format] : {std::pair{"cell_kinds.xlsx", SpreadsheetFormat::Xlsx},
                                       std::pair{"cell_kinds.ods", SpreadsheetFormat::Ods}}) {
        SCOPED_TRACE(file);
        // import_workbook and the readers that open the path themselves must give equal workbooks
        // for both fixtures.
        auto from_bytes = import_workbook(fixtures / file, format);
        auto from_path = format == SpreadsheetFormat::Xlsx ? import_xlsx(fixtures / file) : import_ods(fixtures / file);
        ASSERT_TRUE(from_bytes) << from_bytes.error();
        ASSERT_TRUE(from_path);
        EXPECT_EQ(*from_bytes, *from_path);
    }
    // A CSV file chosen as a workbook: the reader's message.
    EXPECT_NE(import_error(write("plain.xlsx", "a,b\n"), SpreadsheetFormat::Xlsx), "imported");
}

// ---------------------------------------------------------------- export

TEST(ExportTemporaryName, NamesTheDestinationOrWorkbook)
{
    const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // The name is a hidden file beside the destination: a dot, the destination's file name, the
    // generation, the UUID and .tmp.
    EXPECT_EQ(export_temporary_name("/d/Budget.csv", 7, uuid),
              ".Budget.csv.varo-export-7-0f8fad5b-d9cb-469f-a165-70867728950e.tmp");
    // With a trailing slash, a .. component, or a file name with a byte the code rejects, workbook
    // is used instead. The largest 64-bit generation is written in full.
    EXPECT_EQ(export_temporary_name("/d/", 1, "u"), ".workbook.varo-export-1-u.tmp");
    EXPECT_EQ(export_temporary_name("/d/..", 1, "u"), ".workbook.varo-export-1-u.tmp");
    EXPECT_EQ(export_temporary_name("/d/caf\xe9.ods", 18446744073709551615ull, "u"),
              ".workbook.varo-export-18446744073709551615-u.tmp");
}

// UUIDs handed out in order, counted.
struct Uuids {
    // The texts are handed out in order. at throws once they run out, so an extra draw would fail
    // the test.
    std::vector<std::string> texts;
    std::size_t drawn = 0;
    UuidSource source()
    {
        // The lambda captures this, so the Uuids object must outlive every export that uses its
        // source.
        return [this] { return texts.at(drawn++); };
    }
};

// A SheetContents built from address and raw pairs, with no explicit formats.
SheetContents sheet(std::string name, std::vector<std::pair<CellAddress, std::string>> raws)
{
    std::vector<SheetCells::Entry> entries;
    for (auto& [at, raw] : raws) {
        entries.push_back({at, std::move(raw)});
    }
    return SheetContents{std::move(name), SheetCells::from_entries(std::move(entries)), {}};
}

TEST_F(Folder, TemporaryFileNamesTakenAreRetriedFourTimesInAll)
{
    const fs::path destination = root_ / "out.csv";
    Uuids uuids{{"u1", "u2", "u3", "u4", "u5"}};
    // The names for u1 to u3 are already taken by files with other contents.
    for (const char* taken : {"u1", "u2", "u3"}) {
        write(export_temporary_name(destination, 3, taken), "someone else's");
    }
    const std::vector<SheetContents> snapshot{sheet("S", {{{0, 0}, "=1+1"}})};
    // Generation 3 matches the taken names, so the first three draws collide.
    auto exported = export_workbook(destination, snapshot, SpreadsheetFormat::Csv, 3, uuids.source());
    ASSERT_TRUE(exported) << exported.error();
    // u4 gives the first free name, after four draws.
    EXPECT_EQ(*exported, root_ / ".out.csv.varo-export-3-u4.tmp");
    EXPECT_EQ(uuids.drawn, 4u);
    std::ifstream written(*exported);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "2\n");
    std::ifstream taken(root_ / ".out.csv.varo-export-3-u1.tmp");
    // A taken name keeps its earlier contents, so the reservation never writes into an existing
    // file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "someone else's");

    // All four names taken: the fifth is never drawn.
    write(export_temporary_name(destination, 3, "u4"), "");
    // With u1 to u4 all taken the export gives up after four draws. It writes neither the
    // destination nor a file under u5.
    Uuids again{{"u1", "u2", "u3", "u4", "u5"}};
    auto refused = export_workbook(destination, snapshot, SpreadsheetFormat::Csv, 3, again.source());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "could not reserve an exclusive export temporary file");
    EXPECT_EQ(again.drawn, 4u);
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(fs::exists(root_ / ".out.csv.varo-export-3-u5.tmp"));
}

TEST_F(Folder, AFailedExportLeavesNoTemporaryFileAndTheDestinationUntouched)
{
    const fs::path destination = write("out.csv", "kept\n");
    Uuids uuids{{"u1"}};
    // An empty snapshot has no active sheet, so the export fails.
    auto failed = export_workbook(destination, {}, SpreadsheetFormat::Csv, 1, uuids.source());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "there is no active sheet to export");
    // No temporary file remains, and the destination keeps its old text.
    EXPECT_EQ(names(), std::vector<std::string>{"out.csv"});
    std::ifstream kept(destination);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");

    // A folder that cannot be made: a file stands where it should be.
    write("blocker", "");
    // A regular file named blocker stands where a parent folder is needed, so creating the folders
    // fails with the system's message.
    auto no_folder = export_workbook(root_ / "blocker" / "out.csv", std::vector{sheet("S", {})}, SpreadsheetFormat::Ods, 1,
                                     uuids.source());
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error(), "Not a directory");

    // The root path has no parent folder to hold a temporary file.
    auto no_parent = export_workbook("/", std::vector{sheet("S", {})}, SpreadsheetFormat::Csv, 1, uuids.source());
    ASSERT_FALSE(no_parent);
    EXPECT_EQ(no_parent.error(), "export destination has no parent directory");
}

// Writes past a size stop with EFBIG while it is in place.
class FileSizeLimit {
public:
    // Only the soft limit rlim_cur is lowered, and the saved value restores it later. SIGXFSZ is
    // ignored so that a write past the limit fails instead of ending the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Puts back both the saved limit and the earlier SIGXFSZ handler.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(Folder, AWriterThatFailsLeavesNoTemporaryFileAndTheDestinationUntouched)
{
    // 2000 rows of texts over 40 bytes each, so every format's output exceeds the 4096-byte limit.
    std::vector<std::pair<CellAddress, std::string>> cells;
    for (std::uint32_t row = 0; row < 2000; ++row) {
        cells.push_back({{0, row}, "a text long enough to pass the size limit " + std::to_string(row)});
    }
    const std::vector<SheetContents> snapshot{sheet("S", cells)};
    for (const SpreadsheetFormat format : {SpreadsheetFormat::Csv, SpreadsheetFormat::Xlsx, SpreadsheetFormat::Ods}) {
        SCOPED_TRACE(spreadsheet_format_extension(format));
        const std::string name = "out." + std::string(spreadsheet_format_extension(format));
        const fs::path destination = write(name, "kept");
        // Declared outside the inner block so the size limit ends before the checks below run.
        Expected<fs::path, std::string> exported = unexpected(std::string());
        {
            const FileSizeLimit limit(4096);
            exported = export_workbook(destination, snapshot, format, 1, UuidSource(fresh_uuid));
        }
        ASSERT_FALSE(exported);
        EXPECT_FALSE(exported.error().empty());
        // Only the destination, with its old text, remains. It is then removed so the next format
        // starts from a folder holding nothing.
        EXPECT_EQ(names(), std::vector<std::string>{name});
        EXPECT_EQ(file_text(destination), "kept");
        fs::remove(destination);
    }
}

TEST_F(Folder, ExportCreatesMissingFoldersAndWritesEachFormat)
{
    const std::vector<SheetContents> snapshot{sheet("One", {{{0, 0}, "5"}, {{1, 0}, "=A1*2"}}),
                                              sheet("Two", {{{0, 1}, "x"}})};
    for (const SpreadsheetFormat format : {SpreadsheetFormat::Csv, SpreadsheetFormat::Xlsx, SpreadsheetFormat::Ods}) {
        const fs::path destination =
            root_ / "new" / "folder" / ("out." + std::string(spreadsheet_format_extension(format)));
        // Folders that do not exist are created, and the export returns its temporary file there.
        auto exported = export_workbook(destination, snapshot, format, 9, UuidSource(fresh_uuid));
        ASSERT_TRUE(exported) << exported.error();
        EXPECT_EQ(exported->parent_path(), destination.parent_path());
        // The destination itself is not written; the result names only the temporary file.
        EXPECT_FALSE(fs::exists(destination));
        if (format == SpreadsheetFormat::Csv) {
            std::ifstream text(*exported);
            // CSV writes one sheet here: One's 5 and the value 10 of its formula.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(text), {}), "5,10\n");
            continue;
        }
        // XLSX and ODS hold both sheets. Reading the file back shows the formula text and the
        // second sheet's name kept.
        auto tables = import_workbook(*exported, format);
        ASSERT_TRUE(tables) << tables.error();
        ASSERT_EQ(tables->size(), 2u);
        EXPECT_EQ((*tables)[0].cell(1, 0).formula, "=A1*2");
        EXPECT_EQ((*tables)[1].name, "Two");
    }
}

// ---------------------------------------------------------------- the job

struct JobSpec {
    // The defaults make a CSV import at generation 0, so each test sets only what it needs.
    fs::path path;
    std::vector<SheetContents> snapshot;
    std::uint64_t generation = 0;
    InterchangeDirection direction = InterchangeDirection::Import;
    SpreadsheetFormat format = SpreadsheetFormat::Csv;
};

// Runs a job on this thread; its result, or nothing when the receiver was
// dropped before the job ran.
std::optional<InterchangeResult> run(JobSpec spec, bool keep_receiver = true)
{
    auto [sender, receiver] = platform_threads::channel<InterchangeResult>();
    InterchangeJob job{std::move(sender), spec.path, std::move(spec.snapshot), spec.generation, spec.direction,
                       spec.format, {}};
    // The receiver is moved into a scope that ends at once, so it is dropped before the job runs
    // and the job finds nobody to take its result.
    if (!keep_receiver) {
        { auto dropped = std::move(receiver); }
        run_interchange_job(std::move(job));
        return std::nullopt;
    }
    run_interchange_job(std::move(job));
    // The job ran on this thread, so its single result is already in the channel and try_receive
    // need not wait.
    auto received = receiver.try_receive();
    EXPECT_EQ(received.state, platform_threads::ReceiveState::value);
    return std::move(received.value);
}

TEST_F(Folder, AJobAnswersOnceWithItsIdentityAndOutcome)
{
    // The generation and the path come back with the outcome, which holds the imported tables. The
    // 2 sits at column 1 of row 0.
    std::optional<InterchangeResult> imported = run({write("t.csv", "1,2\n"), {}, 41});
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->generation, 41u);
    EXPECT_EQ(imported->direction, InterchangeDirection::Import);
    EXPECT_EQ(imported->path, root_ / "t.csv");
    ASSERT_TRUE(imported->outcome);
    EXPECT_EQ(std::get<ImportedTables>(*imported->outcome).tables.front().cell(1, 0).text, "2");

    std::optional<InterchangeResult> exported = run(
        {root_ / "x.xlsx", {sheet("S", {{{0, 0}, "1"}})}, 42, InterchangeDirection::Export, SpreadsheetFormat::Xlsx});
    ASSERT_TRUE(exported);
    ASSERT_TRUE(exported->outcome) << exported->outcome.error();
    const fs::path temporary = std::get<ExportedFile>(*exported->outcome).temporary();
    EXPECT_TRUE(fs::exists(temporary));
    // The temporary name carries the destination's file name and the generation 42.
    EXPECT_TRUE(temporary.filename().string().starts_with(".x.xlsx.varo-export-42-"));
    // The result owns its file: dropped unreleased, the file goes.
    exported.reset();
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(Folder, AnExportNobodyWaitsForLeavesNoFile)
{
    run({root_ / "x.ods", {sheet("S", {{{0, 0}, "1"}})}, 1, InterchangeDirection::Export, SpreadsheetFormat::Ods},
        false);
    // With the receiver dropped the result is discarded, its temporary file goes with it, and the
    // folder is left empty.
    EXPECT_TRUE(names().empty());
}

} // namespace
} // namespace zellix
