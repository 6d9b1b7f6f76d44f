// Fuzzes whole-sheet evaluation. Each input line is one cell's raw text,
// four cells to a row (A1, B1, C1, D1, A2, ...). Every sheet must evaluate
// without crashing, give a value to exactly its stored cells, and give the
// same values when every reference to an uncomputed formula is moved off the
// stack (the suspending scheme) as with plain recursion.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formula/evaluator.hpp"

namespace {

bool same_value(const zellix::CellValue& a, const zellix::CellValue& b)
{
    if (a.is_number() && b.is_number() && std::isnan(a.as_number())) {
        return std::isnan(b.as_number());
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<zellix::SheetCells::Entry> entries;
    std::uint32_t index = 0;
    for (std::size_t start = 0; start <= text.size(); ++index) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            entries.push_back({{index % 4, index / 4}, std::string(text.substr(start, end - start))});
        }
        start = end + 1;
    }
    const zellix::SheetCells cells = zellix::SheetCells::from_entries(std::move(entries));

    const zellix::SheetValues plain = zellix::evaluate_sheet_values(cells);
    zellix::EvalContext ctx = zellix::new_eval_context(cells);
    ctx.control.soft_budget = 0;
    const zellix::SheetValues suspending = zellix::recalculate(ctx);
    if (plain.size() != cells.size() || suspending.size() != cells.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!same_value(plain.value_at(i), suspending.value_at(i))) {
            std::abort();
        }
    }
    return 0;
}
