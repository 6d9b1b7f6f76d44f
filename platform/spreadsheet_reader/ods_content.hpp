#pragma once

#include <string>
#include <vector>

#include "spreadsheet_reader/sheet_builder.hpp"
#include "spreadsheet_reader/zip_archive.hpp"

namespace spreadsheet_reader::detail {

struct OdsSheet {
    std::string name;
    SheetCells cells;
};

// Whether META-INF/manifest.xml gives any entry encryption data.
Result<bool> ods_manifest_has_encryption(ZipArchive& archive, const Limits& limits);

// Reads every sheet of content.xml in one pass: value types float,
// percentage, currency, date, time, boolean and string, repeated rows and
// columns, paragraphs joined by line feeds with their spaces, tabs and line
// breaks, covered cells like any other.
Result<std::vector<OdsSheet>> read_ods_content(ZipArchive& archive, std::uint64_t content, const Limits& limits,
                                               CellBudget& budget);

} // namespace spreadsheet_reader::detail
