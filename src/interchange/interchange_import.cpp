// The import direction of an interchange job: the file read once through
// one descriptor and checked on it, then parsed within the import's limits.

#include "atomic_file/bounded_read.hpp"
#include "base/unicode_text.hpp"
#include "doc/workbook_file.hpp"
#include "interchange/interchange_job.hpp"
#include "interchange/spreadsheet_import.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace zellix {

namespace {

namespace fs = std::filesystem;

std::string too_large(const fs::path& path, std::uint64_t max_file_bytes)
{
    // The limit is shown in whole MiB, rounded down: 10,485,760 bytes reads "10 MiB", and any
    // limit below 1 MiB reads "0 MiB".
    return path_display_name(path) + " is larger than the " + std::to_string(max_file_bytes >> 20)
        + " MiB import limit";
}

} // namespace

Expected<std::vector<std::uint8_t>, std::string> read_import_file(const fs::path& path, std::uint64_t max_file_bytes)
{
    atomic_file::BoundedRead read = atomic_file::read_regular_file(path, max_file_bytes);
    if (read) {
        return std::move(read).value();
    }
    const atomic_file::BoundedReadError& error = read.error();
    // Each failure kind gets its own message. Only cannot_open names the file and adds the system
    // text.
    switch (error.failure) {
    case atomic_file::BoundedReadFailure::cannot_open:
        return unexpected("cannot inspect " + path_display_name(path) + ": " + error.code.message());
    case atomic_file::BoundedReadFailure::not_regular_file:
        return unexpected(std::string("the selected path is not a regular file"));
    case atomic_file::BoundedReadFailure::too_large:
        return unexpected(too_large(path, max_file_bytes));
    case atomic_file::BoundedReadFailure::cannot_read:
        break;
    }
    // cannot_read, and any kind not named above, ends here with the bare system message.
    return unexpected(error.code.message());
}

std::string csv_sheet_name(const fs::path& path)
{
    const std::string stem = path.filename().stem().native();
    // The file name's stem becomes the sheet name: "data.csv" gives "data". An empty or non-UTF-8
    // stem gives "Imported".
    if (stem.empty() || !text::is_valid_utf8(stem)) {
        return "Imported";
    }
    return stem;
}

Expected<std::vector<SheetTable>, std::string> import_workbook(const fs::path& path, SpreadsheetFormat format,
                                                               const ImportLimits& limits)
{
    auto bytes = read_import_file(path, limits.max_file_bytes);
    if (!bytes) {
        return unexpected(std::move(bytes.error()));
    }
    switch (format) {
    case SpreadsheetFormat::Csv: {
        // The bytes are viewed as text without copying, so the view is valid only while `bytes`
        // lives.
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        // The whole file is checked before parsing, so one invalid byte anywhere rejects it,
        // whatever the CSV limits allow.
        if (!text::is_valid_utf8(text)) {
            return unexpected(std::string("stream did not contain valid UTF-8"));
        }
        auto fields = parse_csv_bounded(text, limits.csv);
        if (!fields) {
            return unexpected(std::move(fields.error()));
        }
        std::vector<SheetTable> tables;
        tables.push_back(csv_import_table(csv_sheet_name(path), *fields));
        return tables;
    }
    case SpreadsheetFormat::Xlsx:
        // XLSX and ODS take the raw bytes; only CSV is checked as text and bounded by `limits.csv`
        // here.
        return import_xlsx_bytes(*bytes);
    case SpreadsheetFormat::Ods:
        return import_ods_bytes(*bytes);
    }
    return unexpected(std::string("unknown spreadsheet format"));
}

} // namespace zellix
