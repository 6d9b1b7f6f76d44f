#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/a1.hpp"
#include "base/expected.hpp"
#include "formula/cell_value.hpp"
#include "formula/expr.hpp"

namespace zellix {

// Parse trees shared, within one pass, by formulas that differ only in their
// cell addresses and numbers, as filled and copied formulas do (=A1+1,
// =A2+1, ...; =VLOOKUP(1,...), =VLOOKUP(2,...)).
//
// A formula's shape is its text with every name that reads as an address,
// and is not a function name, replaced by one placeholder byte, and every
// plain decimal (digits with at most one point, not the digits of an
// exponent) by another. The first formula of a shape is parsed with
// parse_formula; when the addresses of its tree, in the order the text
// writes them, are exactly its placeholders' own, and its numbers can be
// found in the tree (see find_number_sites), the shape keeps the tree. Every
// later formula of the shape then gets a copy of that tree with its own
// addresses and numbers written in, which is what parsing it would give: the
// other characters are the same, so are the tokens, and the parser never
// looks at an address beyond reading it, nor at a number's value. Shapes
// whose tree does not line up with their placeholders (an address hidden in
// a number run, say) are parsed every time.
class FormulaTemplates {
public:
    struct TreeCopy;
    struct Shape;
    struct ShapeScan;
    struct Sites;
    struct NumberMemo;

    // A tree lent for one evaluation; handed back when the lease ends.
    class Lease {
    public:
        Lease(Shape* shape, std::unique_ptr<TreeCopy> copy) noexcept;
        Lease(Lease&&) noexcept;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        const Expr& tree() const noexcept;

    private:
        Shape* shape_;
        std::unique_ptr<TreeCopy> copy_;
    };

    FormulaTemplates();
    ~FormulaTemplates();
    FormulaTemplates(const FormulaTemplates&) = delete;
    FormulaTemplates& operator=(const FormulaTemplates&) = delete;

    // The parse tree of a formula (the text after its "="), or its parse error.
    Expected<Lease, ErrorKind> parse(std::string_view formula);

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
    };

    // The shape in scan_, added (its first formula parsed) when new; null when
    // no more shapes are kept.
    Shape* find_or_add_shape(std::string_view formula);
    // Finds where the numbers of scan_ sit among the tree's `sites`, into
    // `shape`; false when they cannot be placed for certain.
    bool find_number_sites(std::string_view formula, const Sites& sites, Shape& shape);

    std::unordered_map<std::string, std::unique_ptr<Shape>, KeyHash, KeyEqual> shapes_;
    // The shapes met last, the latest first.
    std::array<Shape*, 4> recent_{};
    // Scratch space of parse(): the shape of the formula being parsed, free
    // again before any evaluation starts.
    std::unique_ptr<ShapeScan> scan_;
};

} // namespace zellix
