// Importing a workbook of 65,536 cells (4096 rows of a text, 14 numbers and
// a formula) from XLSX and from ODS, beside the floor: libzip inflating the
// same parts and expat parsing them with handlers that do nothing.
#include "interchange/spreadsheet_import.hpp"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

// 4096 rows of 16 columns make the 65,536 cells each import must return: A holds text, B to O the
// 14 numbers, and P the formula.
constexpr int rows = 4096;
constexpr int cols = 16;

// Gives one letter per column, which only works below 26; cols = 16 keeps it to A through P.
std::string column_name(int c)
{
    return std::string(1, static_cast<char>('A' + c));
}

void write_zip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& parts)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, text] : parts) {
        zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive); // compresses while the texts are still alive
}

std::filesystem::path xlsx_file()
{
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string sheet = "<worksheet xmlns=\"" + ns + "\"><sheetData>";
    std::string strings = "<sst xmlns=\"" + ns + "\">";
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        // Each row's A cell points at shared string r-1, the r-th <si> appended just below, so row
        // 1 reads "item 1".
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r - 1) + "</v></c>";
        strings += "<si><t>item " + n + "</t></si>";
        for (int c = 1; c < cols - 1; ++c) {
            // Each value is r*c plus a quarter, so row 3, column C (c = 2) holds 6.25.
            sheet += "<c r=\"" + column_name(c) + n + "\"><v>" + std::to_string(r * c) + ".25</v></c>";
        }
        // The cached result is the row's sum: the 14 cells give r*(1+…+14) + 14*0.25 = r*105 +
        // 3.5, and std::to_string writes it with six decimals, 108.500000 for row 1.
        sheet += "<c r=\"P" + n + "\"><f>SUM(B" + n + ":O" + n + ")</f><v>" + std::to_string(r * 105 + 3.5) + "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    strings += "</sst>";
    // The process id keeps parallel runs apart, and the two formats' files differ by extension.
    const auto path = std::filesystem::temp_directory_path() / ("bench-import-" + std::to_string(::getpid()) + ".xlsx");
    // The package holds the root relationship to the workbook, a workbook of one sheet named Data,
    // and that workbook's relationships to the sheet and the shared strings.
    write_zip(path, {
        {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\"><sheets><sheet name=\"Data\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                       "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", strings},
    });
    return path;
}

std::filesystem::path ods_file()
{
    std::string content = "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
                          "<table:table table:name=\"Data\">";
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        content += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>item " + n + "</text:p></table:table-cell>";
        for (int c = 1; c < cols - 1; ++c) {
            const std::string v = std::to_string(r * c) + ".25";
            // Each number is given both as office:value and as the cell's display text.
            content += "<table:table-cell office:value-type=\"float\" office:value=\"" + v + "\"><text:p>" + v + "</text:p></table:table-cell>";
        }
        // The formula uses OpenFormula's bracketed reference syntax and carries the same cached
        // sum as office:value, while its display text is 0.
        content += "<table:table-cell table:formula=\"of:=SUM([.B" + n + ":.O" + n + "])\" office:value-type=\"float\" office:value=\"" +
                   std::to_string(r * 105 + 3.5) + "\"><text:p>0</text:p></table:table-cell></table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    const auto path = std::filesystem::temp_directory_path() / ("bench-import-" + std::to_string(::getpid()) + ".ods");
    write_zip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
    return path;
}

// libzip and expat alone over the named parts: the cost any reader pays.
std::size_t bare_scan(const std::filesystem::path& path, const std::vector<std::string>& parts)
{
    // Counts start tags over every part; the count is returned so the scan cannot be optimized
    // away.
    std::size_t elements = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    for (const std::string& name : parts) {
        zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
        // Namespace processing is on, with a space joining namespace and local name, so expat does
        // the same name work a namespace-aware reader would, while the handlers only count.
        XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
        XML_SetUserData(parser, &elements);
        // Captureless lambdas convert to the plain function pointers expat takes.
        XML_SetElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<std::size_t*>(data); },
            [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
        for (;;) {
            // Inflating straight into expat's own 64 KiB buffer saves a copy. When zip_fread
            // returns 0 at the end, the call is marked final, which closes the document, and the
            // loop stops.
            void* buffer = XML_GetBuffer(parser, 64 * 1024);
            const zip_int64_t n = zip_fread(file, buffer, 64 * 1024);
            XML_ParseBuffer(parser, static_cast<int>(n), n <= 0);
            if (n <= 0) {
                break;
            }
        }
        XML_ParserFree(parser);
        zip_fclose(file);
    }
    // The archive was opened read-only, so it is discarded rather than closed.
    zip_discard(archive);
    return elements;
}

void BM_ImportXlsx(benchmark::State& state)
{
    const auto path = xlsx_file();
    for (auto _ : state) {
        auto tables = zellix::import_xlsx(path);
        // A result with fewer than 65,536 cells on its first sheet stops the benchmark with an
        // error, so a partial import is not reported as a normal time.
        if (!tables.has_value() || tables->front().stored().size() != rows * cols) {
            state.SkipWithError("import failed");
            break;
        }
        benchmark::DoNotOptimize(tables);
    }
    // The file is built before the loop, outside timing, and each benchmark writes and removes its
    // own.
    std::filesystem::remove(path);
}

void BM_ImportOds(benchmark::State& state)
{
    const auto path = ods_file();
    for (auto _ : state) {
        auto tables = zellix::import_ods(path);
        if (!tables.has_value() || tables->front().stored().size() != rows * cols) {
            state.SkipWithError("import failed");
            break;
        }
        benchmark::DoNotOptimize(tables);
    }
    std::filesystem::remove(path);
}

void BM_BareScanXlsx(benchmark::State& state)
{
    const auto path = xlsx_file();
    for (auto _ : state) {
        // Only the parts holding cells are scanned, not the relationships or the workbook list.
        benchmark::DoNotOptimize(bare_scan(path, {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}));
    }
    std::filesystem::remove(path);
}

void BM_BareScanOds(benchmark::State& state)
{
    const auto path = ods_file();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bare_scan(path, {"content.xml"}));
    }
    std::filesystem::remove(path);
}

// Each import is registered beside its bare scan so the two read as a pair.
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareScanXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareScanOds)->Unit(benchmark::kMillisecond);

} // namespace
