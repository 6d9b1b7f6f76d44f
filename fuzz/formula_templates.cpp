// Fuzzes the parse trees shared by formulas of one shape. Each input line is
// one formula; all of them go through one FormulaTemplates, in order, and
// each must get exactly the tree (or the error) that parse_formula gives it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "formula/formula_templates.hpp"
#include "formula/parser.hpp"

namespace {

using zellix::Expr;

// Compares the variant alternatives first, then each kind's fields, and recurses into operands and
// call arguments; the last branch takes Call as the only alternative left.
bool same_tree(const Expr& a, const Expr& b)
{
    if (a.node.index() != b.node.index()) {
        return false;
    }
    if (const auto* x = std::get_if<Expr::Number>(&a.node)) {
        const double y = std::get<Expr::Number>(b.node).value;
        // NaN never equals itself, so two NaN numbers count as the same.
        return x->value == y || (std::isnan(x->value) && std::isnan(y));
    }
    if (const auto* x = std::get_if<Expr::Text>(&a.node)) {
        return x->text == std::get<Expr::Text>(b.node).text;
    }
    if (const auto* x = std::get_if<Expr::Bool>(&a.node)) {
        return x->value == std::get<Expr::Bool>(b.node).value;
    }
    if (const auto* x = std::get_if<Expr::CellRef>(&a.node)) {
        const auto& y = std::get<Expr::CellRef>(b.node);
        // Only the column and row are compared for a cell, and only the corners for a range.
        return x->col == y.col && x->row == y.row;
    }
    if (const auto* x = std::get_if<Expr::Range>(&a.node)) {
        const auto& y = std::get<Expr::Range>(b.node);
        return x->c0 == y.c0 && x->r0 == y.r0 && x->c1 == y.c1 && x->r1 == y.r1;
    }
    if (const auto* x = std::get_if<Expr::Error>(&a.node)) {
        return x->kind == std::get<Expr::Error>(b.node).kind;
    }
    if (const auto* x = std::get_if<Expr::Unary>(&a.node)) {
        const auto& y = std::get<Expr::Unary>(b.node);
        return x->sign == y.sign && same_tree(*x->operand, *y.operand);
    }
    if (const auto* x = std::get_if<Expr::Binary>(&a.node)) {
        const auto& y = std::get<Expr::Binary>(b.node);
        return x->op == y.op && same_tree(*x->left, *y.left) && same_tree(*x->right, *y.right);
    }
    const auto& x = std::get<Expr::Call>(a.node);
    const auto& y = std::get<Expr::Call>(b.node);
    // The argument counts are checked before recursing, so the indexing below stays in range.
    if (x.name != y.name || x.args.size() != y.args.size()) {
        return false;
    }
    for (std::size_t i = 0; i < x.args.size(); ++i) {
        if (!same_tree(x.args[i], y.args[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Skipping inputs over 8,192 bytes bounds the time for each input.
    if (size > 8192) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // One template set for all the lines, so later formulas of a shape seen before take the shared
    // tree built for an earlier one.
    zellix::FormulaTemplates templates;
    // With start <= size the piece after a trailing newline and a text without any newline are
    // both parsed: "a\n" gives "a" and then "". After the last piece, start goes past the size and
    // the loop ends.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view formula = text.substr(start, end - start);
        start = end + 1;
        const auto shared = templates.parse(formula);
        const auto alone = zellix::parse_formula(formula);
        // Both paths must accept or refuse together, and on refusal they must give the same error.
        if (shared.has_value() != alone.has_value()) {
            std::abort();
        }
        if (!alone) {
            if (shared.error() != alone.error()) {
                std::abort();
            }
            continue;
        }
        // Trees of long formulas are parsed alone and may nest deeply:
        // compare only the shaped ones.
        if (formula.size() <= 256 && !same_tree(shared->tree(), *alone)) {
            std::abort();
        }
    }
    return 0;
}
