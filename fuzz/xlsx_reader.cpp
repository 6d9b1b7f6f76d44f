// Fuzz target: the XLSX reader. An input that is an archive (or an OLE
// compound file) is read as it is; any other input is the XML of one part
// of a small workbook, chosen by its first byte (worksheet, shared strings,
// styles, workbook), so that mutations reach the parsers uncompressed.
#include "stored_zip.hpp"
#include "workbook_reading.hpp"

#include <string>

namespace {

// Default namespace of the worksheet, shared strings, styles and workbook templates below; rel_ns
// supplies the workbook's r: prefix and the relationship types.
constexpr std::string_view main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view rel_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Splices main_ns between the two pieces: with_ns("<sst xmlns=\"", "\">") yields an opening sst
// tag that declares main_ns as its default namespace.
std::string with_ns(std::string_view before, std::string_view after)
{
    return std::string(before) + std::string(main_ns) + std::string(after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    // Inputs opening with "PK", or with the byte 0xD0, go to the reader whole; the size test keeps
    // data[1] in range, so a lone 0xD0 byte takes the part path instead.
    if (size >= 2 && ((data[0] == 'P' && data[1] == 'K') || data[0] == 0xD0)) {
        fuzz_support::read_whole_workbook(bytes, spreadsheet_reader::WorkbookKind::Xlsx);
        return 0;
    }
    // The first byte picks the part to replace, for example 97 % 4 = 1 selects shared strings; an
    // empty input puts empty text in place of the worksheet.
    const int part = size == 0 ? 0 : data[0] % 4;
    const std::string_view fuzzed(reinterpret_cast<const char*>(data) + (size == 0 ? 0 : 1), size == 0 ? 0 : size - 1);
    // A1 refers to shared string 0 with style 1 and B1 holds a number with style 2, so a replaced
    // shared strings or styles part is what these cells refer to.
    const std::string sheet = with_ns("<worksheet xmlns=\"", "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\" s=\"1\">"
                                                            "<v>0</v></c><c r=\"B1\" s=\"2\"><v>45306</v></c></row></sheetData></worksheet>");
    const std::string strings = with_ns("<sst xmlns=\"", "\"><si><t>a</t></si><si><r><t>b</t></r></si></sst>");
    // Three cell formats make style indexes 1 and 2 valid: index 1 names format id 14 and index 2
    // the custom id 164 declared just above.
    const std::string styles = with_ns("<styleSheet xmlns=\"", "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\"/>"
                                                               "</numFmts><cellXfs><xf/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>");
    const std::string workbook = with_ns("<workbook xmlns=\"", "\" xmlns:r=\"" + std::string(rel_ns) +
                                                               "\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
    // No value of `part` replaces this relationships part; it ties rId1 to the sheet named in the
    // workbook template and lists shared strings and styles, one of them by an absolute target.
    const std::string rels = "<Relationships><Relationship Id=\"rId1\" Type=\"" + std::string(rel_ns) +
                             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                             std::string(rel_ns) + "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>"
                                                   "<Relationship Id=\"rId3\" Type=\"" +
                             std::string(rel_ns) + "/styles\" Target=\"styles.xml\"/></Relationships>";
    // stored_zip copies every byte into its vector, so the archive no longer depends on the
    // template strings or on `fuzzed`.
    const auto archive = fuzz_support::stored_zip({
        {"xl/workbook.xml", part == 3 ? fuzzed : std::string_view(workbook)},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet1.xml", part == 0 ? fuzzed : std::string_view(sheet)},
        {"xl/sharedStrings.xml", part == 1 ? fuzzed : std::string_view(strings)},
        {"xl/styles.xml", part == 2 ? fuzzed : std::string_view(styles)},
    });
    fuzz_support::read_whole_workbook(archive, spreadsheet_reader::WorkbookKind::Xlsx);
    return 0;
}
