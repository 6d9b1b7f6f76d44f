// Fuzzes the formula tokenizer and parser with arbitrary bytes, and the A1
// reader they rely on. Any input must give a tree or an error value without
// crashing, and the two ways of reaching the parser must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/a1.hpp"
#include "formula/parser.hpp"
#include "formula/tokenizer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto expr = zellix::parse_formula(text);
    auto tokens = zellix::tokenize(text);
    if (!tokens) {
        if (expr || expr.error() != tokens.error()) {
            std::abort(); // a tokenizer error is the formula's error
        }
    } else {
        zellix::FormulaParser parser(std::move(*tokens));
        const auto again = zellix::parse_comparison(parser);
        const bool complete = again && parser.index == parser.tokens.size();
        if (complete != expr.has_value()) {
            std::abort();
        }
    }

    if (const auto address = zellix::parse_a1(text)) {
        const auto back = zellix::parse_a1(zellix::format_a1(address->col, address->row));
        if (!back || *back != *address) {
            std::abort();
        }
    }
    return 0;
}
