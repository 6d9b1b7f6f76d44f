#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "formula/token.hpp"

namespace zellix {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

// A formula's parse tree. Each node owns its children on the heap. There is
// no node for parentheses, and a percent sign is a division by 100.
struct Expr {
    struct Number {
        double value;
    };
    struct Text {
        std::string text;
    };
    struct Bool {
        bool value;
    };
    struct CellRef {
        std::uint32_t col;
        std::uint32_t row;
    };
    // The two corners exactly as written, not normalised.
    struct Range {
        std::uint32_t c0;
        std::uint32_t r0;
        std::uint32_t c1;
        std::uint32_t r1;
    };
    struct Unary {
        char sign; // '-' or '+'
        ExprPtr operand;
    };
    struct Binary {
        BinaryOp op;
        ExprPtr left;
        ExprPtr right;
    };
    struct Call {
        std::string name; // upper-cased
        std::vector<Expr> args;
    };

    std::variant<Number, Text, Bool, CellRef, Range, Unary, Binary, Call> node;
};

} // namespace zellix
