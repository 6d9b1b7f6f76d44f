// Fuzz target: the ODS reader. An input that is an archive is read as it
// is; any other input is content.xml (first byte even) or the manifest
// (odd) of a small workbook.
#include "stored_zip.hpp"
#include "workbook_reading.hpp"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    // Input starting with the zip signature "PK" is read whole as an ODS archive.
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
        fuzz_support::read_whole_workbook(bytes, spreadsheet_reader::WorkbookKind::Ods);
        return 0;
    }
    // The first byte picks which part is fuzzed and is dropped from it; empty input fuzzes
    // content.xml with an empty text.
    const bool manifest = size > 0 && data[0] % 2 == 1;
    const std::string_view fuzzed(reinterpret_cast<const char*>(data) + (size == 0 ? 0 : 1), size == 0 ? 0 : size - 1);
    // The fixed content is one table "T" with one float cell of value 1, used when the manifest is
    // fuzzed.
    const std::string content =
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"T\"><table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
        "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";
    // An empty manifest element, used when content.xml is fuzzed.
    const std::string default_manifest =
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>";
    // The mimetype entry is placed first, as ODS packages put it.
    const auto archive = fuzz_support::stored_zip({
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"META-INF/manifest.xml", manifest ? fuzzed : std::string_view(default_manifest)},
        {"content.xml", manifest ? std::string_view(content) : fuzzed},
    });
    fuzz_support::read_whole_workbook(archive, spreadsheet_reader::WorkbookKind::Ods);
    return 0;
}
