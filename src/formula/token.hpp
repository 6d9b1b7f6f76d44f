#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "formula/variant_index.hpp"

namespace zellix {

// One token of a formula, in the tokenizer's fixed variant order.
struct Token {
    struct Number {
        double value;
        friend bool operator==(const Number&, const Number&) = default;
    };
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Name {
        std::string text; // as written, case kept
        friend bool operator==(const Name&, const Name&) = default;
    };
    struct Punct {
        char c; // one of % & ( ) * + , - / : ^
        friend bool operator==(const Punct&, const Punct&) = default;
    };
#define ZELLIX_EMPTY_TOKEN(N) \
    struct N { \
        friend bool operator==(const N&, const N&) = default; \
    }
    ZELLIX_EMPTY_TOKEN(Less);
    ZELLIX_EMPTY_TOKEN(Greater);
    ZELLIX_EMPTY_TOKEN(LessEqual);
    ZELLIX_EMPTY_TOKEN(GreaterEqual);
    ZELLIX_EMPTY_TOKEN(Equal);
    ZELLIX_EMPTY_TOKEN(NotEqual);
#undef ZELLIX_EMPTY_TOKEN

    using Variant = std::variant<Number, Text, Name, Punct, Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual>;
    Variant v;

    // The index of an alternative, for a switch on v.index() by name.
    template <typename T>
    static constexpr std::size_t index_of = alternative_index<T, Variant>;

    friend bool operator==(const Token&, const Token&) = default;
};

// Binary operators with their fixed 8-bit codes.
enum class BinaryOp : std::uint8_t {
    Add = 0,
    Sub = 1,
    Mul = 2,
    Div = 3,
    Pow = 4,
    Concat = 5,
    Eq = 6,
    Ne = 7,
    Lt = 8,
    Gt = 9,
    Le = 10,
    Ge = 11,
};

} // namespace zellix
