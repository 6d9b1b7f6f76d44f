#pragma once

#include <filesystem>
#include <span>

#include "interchange/export_failure.hpp"
#include "interchange/sheet_table.hpp"

namespace zellix {

// Writes the tables as an OpenDocument spreadsheet at `path`, creating or
// truncating that one file and no other: the "mimetype" entry stored first,
// then the manifest and content.xml deflated. Rows are written as they are
// read from each table's stored cells; runs of empty cells and of empty rows
// are written as one repeated element each, so the file grows with the
// stored cells, not with the rectangle.
ExportFailure export_ods(const std::filesystem::path& path, std::span<const SheetTable> tables);

} // namespace zellix
