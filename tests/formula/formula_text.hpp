#pragma once

// Compact texts of tokens and parse trees, so tests can state expectations
// as one readable line: tokens joined by spaces, trees as prefix forms such
// as (+ 1 (* A1 2)), with unary signs as (- x) and calls as SUM(A1:B2,3).

#include <string>
#include <vector>

#include "formula/expr.hpp"
#include "formula/token.hpp"

namespace zellix::testing {

std::string describe_tokens(const std::vector<Token>& tokens);
std::string describe_expr(const Expr& expr);

} // namespace zellix::testing
