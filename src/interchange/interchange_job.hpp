#pragma once
// One import or export of a spreadsheet file, run on its own thread
// ("zellix-interchange"): the job record handed to the worker, the result it
// sends back once, and the worker itself. The worker receives everything by
// value and never touches the document or the application; the application
// starts jobs and takes their results (src/app/interchange_steps.cpp).

#include "base/expected.hpp"
#include "doc/sheet_cells.hpp"
#include "interchange/csv_reader.hpp"
#include "interchange/sheet_table.hpp"
#include "interchange/spreadsheet_format.hpp"
#include "threads/channel.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zellix {

enum class InterchangeDirection : std::uint8_t {
    Import = 0,
    Export = 1,
};

// What a successful export hands back: its finished temporary file, beside
// the destination, waiting to be moved onto it. It owns the file: unless
// released (once it has been moved onto the destination), the file is
// removed when the record goes, so a result dropped anywhere (stale,
// cancelled, unread in a channel nobody polls) leaves nothing behind.
class ExportedFile {
public:
    explicit ExportedFile(std::filesystem::path temporary) noexcept : temporary_(std::move(temporary)) {}
    ExportedFile(ExportedFile&& other) noexcept : temporary_(std::exchange(other.temporary_, {})) {}
    ExportedFile& operator=(ExportedFile&& other) noexcept;
    ExportedFile(const ExportedFile&) = delete;
    ExportedFile& operator=(const ExportedFile&) = delete;
    ~ExportedFile();

    // Empty once released.
    const std::filesystem::path& temporary() const noexcept { return temporary_; }
    // Gives up the file: it is no longer removed.
    std::filesystem::path release() noexcept { return std::exchange(temporary_, {}); }

private:
    std::filesystem::path temporary_;
};

// What a successful import hands back: the file's sheets.
struct ImportedTables {
    std::vector<SheetTable> tables;
};

using InterchangePayload = std::variant<ImportedTables, ExportedFile>;

// The worker's one answer.
struct InterchangeResult {
    InterchangeDirection direction = InterchangeDirection::Import;
    SpreadsheetFormat format = SpreadsheetFormat::Csv;
    std::uint64_t generation = 0;
    std::filesystem::path path;
    // The payload, or the failure's text.
    Expected<InterchangePayload, std::string> outcome = unexpected(std::string());
};

using InterchangeSender = platform_threads::Sender<InterchangeResult>;
using InterchangeReceiver = platform_threads::Receiver<InterchangeResult>;

// Draws the random part of an export's temporary file name: a version-4
// UUID in its hyphenated lower-case text. Called on the worker's thread.
using UuidSource = std::function<std::string()>;

// The record moved into the worker.
struct InterchangeJob {
    InterchangeSender reply;
    // The destination of an export, the source of an import.
    std::filesystem::path path;
    // Nothing for an import, the active sheet for a CSV export, every sheet
    // in workbook order for an XLSX or ODS export.
    std::vector<SheetContents> snapshot;
    std::uint64_t generation = 0;
    InterchangeDirection direction = InterchangeDirection::Import;
    SpreadsheetFormat format = SpreadsheetFormat::Csv;
    // The temporary file names' random parts; fresh_uuid when empty.
    UuidSource uuids;
};

// A lifecycle job's result waiting for the platform's commit.
enum class StagedState : std::uint8_t {
    ImportReady = 0,
    ExportReady = 1,
    None = 2,
};

struct StagedInterchangeResult {
    StagedState state = StagedState::None;
    SpreadsheetFormat format = SpreadsheetFormat::Csv;
    std::uint64_t generation = 0;
    // The job's path: the import's source, the export's destination.
    std::filesystem::path path;
    // The tables of an import, the temporary file of an export.
    std::variant<std::monostate, std::vector<SheetTable>, ExportedFile> payload;
};

// What an import reads at most. Each limit includes the value named.
struct ImportLimits {
    std::uint64_t max_file_bytes = 67108864; // 64 MiB
    CsvImportLimits csv;
};

// Tries to reserve one temporary file name per attempt before giving up.
inline constexpr int export_temporary_attempts = 4;

// The worker's body: does the job, sends one result (dropped when nobody
// waits any more) and ends. Never throws.
void run_interchange_job(InterchangeJob job) noexcept;

// ------------------------------------------------ the steps, for tests

// ".{file name}.varo-export-{generation}-{uuid}.tmp"; the destination's file
// name, or "workbook" when it has none or it is not valid UTF-8.
std::string export_temporary_name(const std::filesystem::path& destination, std::uint64_t generation,
                                  const std::string& uuid);

// Creates an empty temporary file beside the destination (exclusively, mode
// 0666 before the umask) under a fresh name, at most
// export_temporary_attempts times when the name is taken. The file's path,
// or the failure's text.
Expected<std::filesystem::path, std::string> reserve_export_temporary(const std::filesystem::path& destination,
                                                                      std::uint64_t generation,
                                                                      const UuidSource& uuids);

// The export direction: the finished temporary file's path, or the text of
// the failure (which leaves no temporary file).
Expected<std::filesystem::path, std::string> export_workbook(const std::filesystem::path& destination,
                                                             std::span<const SheetContents> snapshot,
                                                             SpreadsheetFormat format, std::uint64_t generation,
                                                             const UuidSource& uuids);

// The whole file, read through one descriptor opened without blocking and
// checked on that descriptor: a regular file of at most max_file_bytes.
// Reads at most one byte more than the limit, so a file that grows meanwhile
// is refused too.
Expected<std::vector<std::uint8_t>, std::string> read_import_file(const std::filesystem::path& path,
                                                                  std::uint64_t max_file_bytes);

// The import direction: the file's sheets, or the failure's text.
Expected<std::vector<SheetTable>, std::string> import_workbook(const std::filesystem::path& path,
                                                               SpreadsheetFormat format,
                                                               const ImportLimits& limits = {});

// The sheet name of an imported CSV file: its stem when that is valid UTF-8
// and not empty, else "Imported".
std::string csv_sheet_name(const std::filesystem::path& path);

} // namespace zellix
