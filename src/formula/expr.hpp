#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "formula/cell_value.hpp"
#include "formula/token.hpp"
#include "formula/variant_index.hpp"

namespace zellix {

struct BuiltinFunction;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

// A formula's parse tree. Each node owns its children on the heap. There is
// no node for parentheses, and a percent sign is a division by 100.
//
// A tree may be far deeper than the parser's nesting bound: a chain such as
// 1+1+...+1 nests to the left once per operator. Destroying a tree therefore
// never recurses; code that walks a tree must not assume a shallow one.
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
    // An error written in the formula ("#REF!"), which evaluates to itself.
    struct Error {
        ErrorKind kind;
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
        // The function the name calls, found when the formula is parsed;
        // null for a name that is no function's.
        const BuiltinFunction* function = nullptr;
    };

    using Node = std::variant<Number, Text, Bool, CellRef, Range, Error, Unary, Binary, Call>;
    Node node;

    // The index of an alternative, for a switch on node.index() by name:
    // `case Expr::index_of<Expr::Call>:`.
    template <typename T>
    static constexpr std::size_t index_of = alternative_index<T, Node>;

    Expr() = default;
    Expr(Number n) : node(n) {}
    Expr(Text t) : node(std::move(t)) {}
    Expr(Bool b) : node(b) {}
    Expr(CellRef r) : node(r) {}
    Expr(Range r) : node(r) {}
    Expr(Error e) : node(e) {}
    Expr(Unary u) : node(std::move(u)) {}
    Expr(Binary b) : node(std::move(b)) {}
    Expr(Call c) : node(std::move(c)) {}

    Expr(Expr&&) noexcept = default;
    Expr& operator=(Expr&& other) noexcept;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    // Frees the subtree without deep recursion (see release_subtree).
    ~Expr()
    {
        // Leaves and moved-from nodes, most of those destroyed, end here.
        // The alternatives with children are the last three.
        static_assert(index_of<Unary> + 1 == index_of<Binary> && index_of<Binary> + 1 == index_of<Call>
            && index_of<Call> + 1 == std::variant_size_v<Node>);
        if (node.index() >= index_of<Unary>) {
            release_subtree();
        }
    }

private:
    void release_subtree() noexcept;
};

} // namespace zellix
