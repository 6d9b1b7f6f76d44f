#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

// Worksheet names of an XLSX export: the workbook's sheet names made
// acceptable to the file format and to one another.
namespace zellix {

// The name with each of "[", "]", ":", "*", "?", "/" and "\" replaced by "_".
std::string strip_sheet_name_forbidden_chars(std::string_view name);

// Hands out one worksheet name per sheet, in workbook order: without the
// forbidden characters ("Sheet" for an empty name) and the characters XML
// cannot hold (as U+FFFD), at most 31 characters,
// no apostrophe first or last (one there becomes "_"), and unique ignoring
// case under full Unicode lower-casing: a repeated name gets " (2)",
// " (3)", ... in place of its last characters.
class XlsxSheetNamer {
public:
    std::string next(std::string_view sheet_name);

private:
    std::unordered_set<std::string> used_; // lower-cased
};

} // namespace zellix
