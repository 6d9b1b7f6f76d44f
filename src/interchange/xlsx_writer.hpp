#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cell_text/number_format.hpp"
#include "interchange/xlsx_error_results.hpp"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One XLSX workbook being written through libxlsxwriter. Everything the
// library would refuse (and complain about on standard error) is checked
// here first and refused with a message naming the sheet or cell; what the
// library says on its own while saving is caught and becomes the failure's
// text. Nothing reaches standard error.
namespace zellix {

// The most characters a cell's text or a formula's cached text may have.
inline constexpr std::size_t xlsx_max_text_characters = 32767;

class XlsxWriter {
public:
    XlsxWriter() = default;
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Every call gives the failure's text, or nothing on success. The file
    // at `path` is created (or truncated) at once, so that a path that
    // cannot be written fails here and not only when saving.
    std::optional<std::string> open(const std::filesystem::path& path);

    // Adds a worksheet with a name that XlsxSheetNamer handed out; the
    // library checks it again. `label` names the sheet in messages.
    std::optional<std::string> add_worksheet(const std::string& name, std::string label);

    // Writes one cell of the last worksheet: its text as the sheet table
    // carries it, its formula ("=" included, empty for none), its format,
    // and whether the formula's value is an error. An error the format has
    // is written as an error value, any other as text.
    std::optional<std::string> write_cell(std::uint32_t row, std::uint32_t col, std::string_view text,
                                          std::string_view formula, NumberFormat format, bool error = false);

    // Writes the package to the path and releases the workbook.
    std::optional<std::string> save();

private:
    lxw_format* number_format(NumberFormat format);
    std::optional<std::string> cell_failure(std::uint32_t row, std::uint32_t col, std::string_view what) const;

    std::filesystem::path path_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* worksheet_ = nullptr;
    std::string label_;
    std::map<std::string_view, lxw_format*> formats_; // by code
    ErrorResultCells error_results_;
};

} // namespace zellix
