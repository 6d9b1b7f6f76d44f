#include "interchange/xlsx_sheet_names.hpp"

#include <algorithm>

#include "base/unicode_text.hpp"
#include "interchange/unique_sheet_name.hpp"
#include "interchange/xml_text.hpp"

namespace zellix {

namespace {

constexpr std::size_t max_sheet_name_characters = 31;

bool is_forbidden(char c) noexcept
{
    switch (c) {
    case '[':
    case ']':
    case ':':
    case '*':
    case '?':
    case '/':
    case '\\':
        return true;
    default:
        return false;
    }
}

// The file format refuses a sheet name that starts or ends with an
// apostrophe (it quotes sheet names in references with them).
void replace_edge_apostrophes(std::string& name)
{
    if (!name.empty() && name.front() == '\'') {
        name.front() = '_';
    }
    if (!name.empty() && name.back() == '\'') {
        name.back() = '_';
    }
}

} // namespace

std::string strip_sheet_name_forbidden_chars(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        if (is_forbidden(c)) {
            c = '_';
        }
    }
    return out;
}

std::string XlsxSheetNamer::next(std::string_view sheet_name)
{
    // The library copies names into its XML as they are.
    std::string base = strip_sheet_name_forbidden_chars(xml_safe_text(sheet_name));
    if (base.empty()) {
        base = "Sheet";
    }
    std::string name = text::slice_scalars(base, 0, max_sheet_name_characters);
    replace_edge_apostrophes(name);
    return take_unique_sheet_name(name, max_sheet_name_characters, used_);
}

} // namespace zellix
