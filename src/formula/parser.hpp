#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/expected.hpp"
#include "formula/cell_value.hpp"
#include "formula/expr.hpp"
#include "formula/token.hpp"

namespace zellix {

// Nesting deeper than this (parentheses, signs, "^" chains and call
// arguments, each counting one level) makes a formula #ERROR!, so that no
// formula, however long, can exhaust the stack while it is parsed.
inline constexpr std::size_t max_formula_nesting = 256;

// The token list and the position of the next token.
struct FormulaParser {
    std::vector<Token> tokens;
    std::size_t index = 0;
    // Levels of parse_unary currently open (see max_formula_nesting).
    std::size_t depth = 0;

    explicit FormulaParser(std::vector<Token> list) : tokens(std::move(list)) {}

    // The current token, or null at the end.
    const Token* peek() const noexcept { return index < tokens.size() ? &tokens[index] : nullptr; }
    // A copy of the current token, consumed; nothing at the end.
    std::optional<Token> next_token();
};

// Parses a formula, the text after its "=". A malformed formula gives the
// one error of the whole formula: #ERROR!, #NAME? or #REF!.
Expected<Expr, ErrorKind> parse_formula(std::string_view text);

// The grammar levels, lowest binding first. Each parses one expression of
// its level at the parser's position.
Expected<Expr, ErrorKind> parse_comparison(FormulaParser& parser);
Expected<Expr, ErrorKind> parse_concat(FormulaParser& parser);
Expected<Expr, ErrorKind> parse_additive(FormulaParser& parser);
Expected<Expr, ErrorKind> parse_multiplicative(FormulaParser& parser);
// Prefix signs, a primary, postfix "%", then one right-associative "^".
Expected<Expr, ErrorKind> parse_unary(FormulaParser& parser);

} // namespace zellix
