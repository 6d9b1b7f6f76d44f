// Fuzzes formula evaluation with arbitrary formula texts over a small sheet
// of hostile values (NaN, infinities, the words nan and inf, huge numbers,
// every error, invalid UTF-8, a text near the length bound). Every formula must get a value, and
// no text value may pass the bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/cell_map.hpp"
#include "formula/evaluator.hpp"
#include "formula/text_limit.hpp"

namespace {

using zellix::CellAddress;
using zellix::SheetCells;

std::vector<SheetCells::Entry> hostile_column()
{
    const char* const raws[] = {
        "=SQRT(-1)", "1e400", "-1e400", "1e300", "-1e300", "-0", "=1/0", "=FOO()", "=A1:foo", "=\"a\"+1", "=IFS()",
        "=MEDIAN()", "=A13", "=ABS()", "\xFF\xC3(\xE2\x82", "=\"\"", "=REPT(\"\xC5\x89\", 10000)", "1e18",
        "-4294967297", "TRUE", "yyyy mmmm dd hh:mm:ss am/pm", "#,##0.00%", "nan", "-Infinity",
    };
    std::vector<SheetCells::Entry> entries;
    std::uint32_t row = 0;
    for (const char* raw : raws) {
        entries.push_back({CellAddress{0, row++}, raw});
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The input is a formula, or several separated by newlines, placed in
    // column B; they may refer to each other and to column A.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<SheetCells::Entry> entries = hostile_column();
    std::uint32_t row = 0;
    for (std::size_t start = 0; start <= input.size() && row < 8; ++row) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        entries.push_back({CellAddress{1, row}, "=" + std::string(input.substr(start, end - start))});
        start = end + 1;
    }
    const std::size_t stored = entries.size();
    const zellix::SheetValues values = zellix::evaluate_sheet_values(SheetCells::from_entries(std::move(entries)));
    if (values.size() != stored) {
        std::abort();
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const zellix::CellValue& value = values.value_at(i);
        if (value.is_text() && value.as_text().size() > zellix::max_text_bytes) {
            std::abort();
        }
    }
    return 0;
}
