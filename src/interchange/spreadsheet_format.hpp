#pragma once

#include <cstdint>
#include <string_view>

namespace zellix {

// The file formats a workbook is imported from and exported to.
enum class SpreadsheetFormat : std::uint8_t {
    Csv = 0,
    Xlsx = 1,
    Ods = 2,
};

// "csv", "xlsx" or "ods": the extension used in file names and messages.
constexpr std::string_view spreadsheet_format_extension(SpreadsheetFormat format) noexcept
{
    switch (format) {
    case SpreadsheetFormat::Csv:
        return "csv";
    case SpreadsheetFormat::Xlsx:
        return "xlsx";
    case SpreadsheetFormat::Ods:
        return "ods";
    }
    return "csv";
}

} // namespace zellix
