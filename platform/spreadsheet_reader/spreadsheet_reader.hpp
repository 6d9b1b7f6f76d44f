#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet_reader/cells.hpp"
#include "spreadsheet_reader/result.hpp"

// A streaming reader of XLSX (Office Open XML) and ODS (OpenDocument)
// workbooks: sheet names in workbook order and, per sheet, its cell values
// and formula texts. Archives are read through libzip and XML through
// expat's SAX interface; nothing larger than one sheet's cells is held,
// and every hostile construction the limits name is refused with a
// message rather than followed.
namespace spreadsheet_reader {

enum class WorkbookKind : std::uint8_t {
    Xlsx,
    Ods,
};

// Bounds on what one workbook may cost. Each is refused with a message
// when passed, before the cost is paid.
struct Limits {
    std::uint64_t max_file_bytes = 64ull << 20;
    std::uint64_t max_entries = 16384;             // entries of the archive
    std::uint64_t max_entry_bytes = 256ull << 20;  // inflated bytes of one entry
    std::uint64_t max_total_bytes = 512ull << 20;  // inflated bytes of all entries read
    std::uint64_t max_cells = 65536;               // cells handed out over the workbook's life
    std::uint64_t max_text_bytes = 32ull << 20;    // text of the cells and formulas handed out
    std::uint64_t max_shared_text_bytes = 32ull << 20; // an XLSX file's shared strings
    std::uint64_t max_shared_strings = 1u << 20;
    std::uint32_t max_xml_depth = 256;
    std::uint64_t max_xml_token_bytes = 8ull << 20; // one tag, attribute or comment
    std::uint32_t grid_rows = 1048576;
    std::uint32_t grid_cols = 16384;
};

// Rewrites a formula's relative references by a distance, as a copied
// formula moves: XLSX shared formulas are stored once and expanded with
// it. The formula comes without its "=", as the file stores it.
using ShiftFormula = std::function<std::string(std::string_view formula, std::int64_t col_delta, std::int64_t row_delta)>;

struct Options {
    Limits limits;
    // Without it, the cells that share another cell's formula keep their
    // values and carry no formula.
    ShiftFormula shift_formula;
};

// The message for a workbook saved with a password.
inline constexpr std::string_view password_protected_message = "the workbook is password protected";

class Workbook {
public:
    // Opens the workbook at `path`: a regular file (a folder, a FIFO or a
    // device is refused without being read from). Reads the sheet list and
    // what every sheet shares (XLSX relationships, styles and shared
    // strings; every ODS sheet, which live in one part).
    static Result<Workbook> open(const std::filesystem::path& path, WorkbookKind kind, Options options = {});
    // The same over bytes in memory, which must outlive the workbook.
    static Result<Workbook> open_bytes(std::span<const std::uint8_t> bytes, WorkbookKind kind, Options options = {});

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    // The names in workbook order.
    const std::vector<std::string>& sheet_names() const;

    // One sheet's values and formulas, read in one pass.
    Result<SheetCells> read_sheet(std::size_t index);
    // The value range or the formula range of the first sheet of that name.
    // Asking for both of the same sheet reads it once.
    Result<ValueRange> value_range(std::string_view sheet);
    Result<FormulaRange> formula_range(std::string_view sheet);

    struct Impl;

private:
    explicit Workbook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace spreadsheet_reader
