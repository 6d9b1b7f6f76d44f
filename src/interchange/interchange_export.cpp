// The export direction of an interchange job: a temporary file reserved
// beside the destination, the sheets evaluated and written into it, and the
// file flushed to disk. The application moves it onto the destination.

#include "atomic_file/atomic_file.hpp"
#include "base/unicode_text.hpp"
#include "interchange/csv_writer.hpp"
#include "interchange/export_table.hpp"
#include "interchange/interchange_job.hpp"
#include "interchange/ods_export.hpp"
#include "interchange/xlsx_export.hpp"

#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zellix {

namespace {

namespace fs = std::filesystem;

// Only the error code's message is kept from a failed status.
std::string system_text(const atomic_file::Status& status) { return status.error().code.message(); }

// The folder the temporary file goes in; none for a destination without
// one (the empty path, or a root).
std::optional<fs::path> destination_folder(const fs::path& destination)
{
    // relative_path() is empty for the empty path and for a root such as "/", neither of which has
    // a folder to hold a sibling file.
    if (destination.empty() || destination.relative_path().empty()) {
        return std::nullopt;
    }
    const fs::path parent = destination.parent_path();
    // A bare file name such as "out.csv" has an empty parent, so the current folder is used.
    return parent.empty() ? fs::path(".") : parent;
}

// Removes the temporary file unless the export got through: every way out
// of a failed export, an exception included, leaves nothing behind.
class PendingTemporary {
public:
    explicit PendingTemporary(fs::path path) noexcept : path_(std::move(path)) {}
    PendingTemporary(const PendingTemporary&) = delete;
    PendingTemporary& operator=(const PendingTemporary&) = delete;
    ~PendingTemporary()
    {
        if (!kept_) {
            atomic_file::remove_quietly(path_);
        }
    }
    const fs::path& path() const noexcept { return path_; }
    // After keep, the destructor leaves the file, and removing it becomes the caller's concern.
    fs::path keep() noexcept
    {
        kept_ = true;
        return path_;
    }

private:
    fs::path path_;
    bool kept_ = false;
};

ExportFailure write_tables(const fs::path& temporary, const std::vector<SheetTable>& tables, SpreadsheetFormat format)
{
    switch (format) {
    case SpreadsheetFormat::Csv: {
        // CSV writes only the first table. With none, the export fails before the temporary file
        // is written.
        if (tables.empty()) {
            return std::string("there is no active sheet to export");
        }
        auto written = write_csv_file(tables.front(), temporary);
        if (!written) {
            return written.error();
        }
        return std::nullopt;
    }
    case SpreadsheetFormat::Xlsx:
        return export_xlsx(temporary, tables);
    case SpreadsheetFormat::Ods:
        return export_ods(temporary, tables);
    }
    // Reached only for a value outside the enumeration's named cases.
    return std::string("unknown spreadsheet format");
}

} // namespace

std::string export_temporary_name(const fs::path& destination, std::uint64_t generation, const std::string& uuid)
{
    std::string name = destination.filename().native();
    // A name that is empty, a dot entry or invalid UTF-8 is replaced by "workbook". Example:
    // destination "/d/Budget.xlsx", generation 3 and uuid "u" give
    // ".Budget.xlsx.varo-export-3-u.tmp".
    if (name.empty() || name == "." || name == ".." || !text::is_valid_utf8(name)) {
        name = "workbook";
    }
    return "." + name + ".varo-export-" + std::to_string(generation) + "-" + uuid + ".tmp";
}

Expected<fs::path, std::string> reserve_export_temporary(const fs::path& destination, std::uint64_t generation,
                                                         const UuidSource& uuids)
{
    const std::optional<fs::path> folder = destination_folder(destination);
    if (!folder) {
        return unexpected(std::string("export destination has no parent directory"));
    }
    // Each attempt draws a fresh identifier. Only a file_exists clash leads to another try; any
    // other creation error ends the reservation at once.
    for (int attempt = 0; attempt < export_temporary_attempts; ++attempt) {
        fs::path temporary = *folder / export_temporary_name(destination, generation, uuids());
        const atomic_file::Status created = atomic_file::create_exclusive(temporary);
        if (created) {
            return temporary;
        }
        if (created.error().code != std::errc::file_exists) {
            return unexpected(system_text(created));
        }
    }
    return unexpected(std::string("could not reserve an exclusive export temporary file"));
}

Expected<fs::path, std::string> export_workbook(const fs::path& destination, std::span<const SheetContents> snapshot,
                                                SpreadsheetFormat format, std::uint64_t generation,
                                                const UuidSource& uuids)
{
    // The folder is created before reserving, since the reservation creates the temporary file
    // inside it.
    const std::optional<fs::path> folder = destination_folder(destination);
    if (!folder) {
        return unexpected(std::string("export destination has no parent directory"));
    }
    if (const atomic_file::Status created = atomic_file::create_folders(*folder); !created) {
        return unexpected(system_text(created));
    }
    auto reserved = reserve_export_temporary(destination, generation, uuids);
    if (!reserved) {
        return unexpected(std::move(reserved.error()));
    }
    // From here on, any early return or exception deletes the reserved file through `temporary`'s
    // destructor.
    PendingTemporary temporary(std::move(*reserved));

    std::vector<SheetTable> tables;
    tables.reserve(snapshot.size());
    // Every sheet is evaluated before anything is written, so all the tables are held in memory
    // together.
    for (const SheetContents& sheet : snapshot) {
        tables.push_back(snapshot_sheet_for_export(sheet));
    }
    if (ExportFailure failure = write_tables(temporary.path(), tables, format)) {
        return unexpected(std::move(*failure));
    }
    // A failed sync still returns early, so the temporary file is removed rather than handed back.
    if (const atomic_file::Status synced = atomic_file::sync_file(temporary.path()); !synced) {
        return unexpected(system_text(synced));
    }
    return temporary.keep();
}

} // namespace zellix
