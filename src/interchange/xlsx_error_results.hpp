#pragma once
// Formula results that are error values, in an XLSX package the library
// wrote with every cached result as text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zellix {

// Whether the text is one of the error values the XLSX format has:
// "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A".
bool is_xlsx_error_value(std::string_view text) noexcept;

// The A1 references of the formula cells whose cached result is an error
// value, for each worksheet in workbook order.
using ErrorResultCells = std::vector<std::unordered_set<std::string>>;

// Rewrites a worksheet's XML as it streams by: the start tag of each cell
// listed gets t="e" in place of t="str". Everything else passes unchanged.
class ErrorResultMarker {
public:
    explicit ErrorResultMarker(const std::unordered_set<std::string>& cells) : cells_(cells) {}

    // The output for the next piece of input; a tag cut by the end of the
    // piece is held back until the next one.
    std::string feed(std::string_view piece);
    // What is held back, at the end of the input.
    std::string finish();

private:
    const std::unordered_set<std::string>& cells_;
    std::string held_;
};

// Rewrites the package at `path` so that the listed cells carry their
// cached text as an error value: the package is copied beside the file
// with the worksheets rewritten, then renamed over it. The failure's text,
// or nothing.
std::optional<std::string> mark_error_results(const std::filesystem::path& path, const ErrorResultCells& cells);

} // namespace zellix
