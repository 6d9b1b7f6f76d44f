#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet_reader/date_formats.hpp"
#include "spreadsheet_reader/result.hpp"
#include "spreadsheet_reader/spreadsheet_reader.hpp"
#include "spreadsheet_reader/zip_archive.hpp"

namespace spreadsheet_reader::detail {

// The strings of sharedStrings.xml in one buffer.
class SharedStrings {
public:
    std::size_t size() const noexcept { return ends_.size(); }
    std::string_view at(std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(chars_).substr(begin, ends_[i] - begin);
    }
    void append_chars(std::string_view s) { chars_.append(s); }
    void end_string() { ends_.push_back(chars_.size()); }
    std::size_t pending_bytes() const noexcept { return chars_.size() - (ends_.empty() ? 0 : ends_.back()); }
    std::size_t total_bytes() const noexcept { return chars_.size(); }

private:
    std::string chars_;
    std::vector<std::size_t> ends_;
};

struct XlsxSheetEntry {
    std::string name;
    std::optional<std::uint64_t> part; // the worksheet's archive entry
};

// What every sheet of an XLSX workbook shares.
struct XlsxPackage {
    std::vector<XlsxSheetEntry> sheets;
    bool date1904 = false;
    std::vector<DateDisplay> cell_formats; // by style (xf) index
    SharedStrings shared_strings;
};

// Reads the package relationships, the workbook part with its
// relationships, the styles and the shared strings.
Result<XlsxPackage> read_xlsx_package(ZipArchive& archive, const Limits& limits);

// A relationship target as an archive part name: absolute targets ("/xl/x.xml")
// from the package root, relative ones from the folder of the source part;
// "." and ".." segments and %-escapes resolved.
std::string resolve_part_name(std::string_view source_part, std::string_view target);

// Expands the _xHHHH_ escapes Office writes for characters XML cannot hold.
std::string decode_ooxml_escapes(std::string_view text);

} // namespace spreadsheet_reader::detail
