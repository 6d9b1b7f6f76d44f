#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cell_text/format_index.hpp"
#include "cell_text/inferred_format.hpp"
#include "cell_text/number_format.hpp"
#include "formula/cell_value.hpp"
#include "formula/expr.hpp"

namespace zellix {

// Result-format inference: a formula cell without a format of its own is
// shown in the format its formula implies ("=A1+A2" over two USD cells is
// USD, "=TODAY()" a date). Inference reads the parsed formula and the
// sheet's explicit formats only: never values, and never the inferred
// format of another formula cell.

// The format for a formula (the text after its "="), or the none kind when
// it implies none or does not parse.
NumberFormat infer_formula_result_format(std::string_view formula, const FormatIndex& formats);

// The inferred format of one expression. Walks chains of operators without
// recursion, so a long "1+1+...+1" is safe.
InferredFormat infer_node_format(const Expr& expr, const FormatIndex& formats);

// The inferred format of a call, by its upper-cased name: the merge of the
// arguments for the aggregates and rounding functions, a date for DATE,
// TODAY and NOW, a time for TIME, and None for everything else.
InferredFormat infer_function_result_format(std::string_view name, const std::vector<Expr>& args,
                                            const FormatIndex& formats);

// The merge of the formats of every cell of a range.
InferredFormat infer_range_format(const Expr::Range& range, const FormatIndex& formats) noexcept;

// One stored cell as the search entries show it.
struct CellDisplayEntry {
    std::string raw;
    std::string display;
    std::uint32_t col = 0;
    std::uint32_t row = 0;

    friend bool operator==(const CellDisplayEntry&, const CellDisplayEntry&) = default;
};

// The cell's raw text and its value shown in its explicit format, else in
// its formula's inferred format, else in general; the display is empty when
// the cell has no value (`value` null).
CellDisplayEntry cell_display_entry(std::uint32_t col, std::uint32_t row, std::string_view raw,
                                    const FormatIndex& formats, const CellValue* value);

} // namespace zellix
