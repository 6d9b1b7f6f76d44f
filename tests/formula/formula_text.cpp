/*
 * Renders lexer tokens and parse trees as one-line text that tests can compare against. Each
 * public function passes the variant inside a Token or an Expr to std::visit with a visitor struct
 * that has one overload per alternative. ExprText and describe_expr call each other, so nested
 * operators and calls are rendered recursively from the root down. Numbers of both kinds print
 * through one helper, so a token and a tree node holding the same value read the same.
 */
#include "formula_text.hpp"

#include <array>
#include <charconv>

#include "base/a1.hpp"
#include "formula/values.hpp"

namespace zellix::testing {

namespace {

// std::to_chars without a format gives the shortest text that reads back to the same double and
// does not consult the C locale. So 0.1 prints as 0.1 and 1e300 as 1e+300, even under a
// comma-decimal locale. 32 bytes leave room for the longest such form.
std::string number_text(double x)
{
    std::array<char, 32> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x);
    return std::string(buf.data(), result.ptr);
}

const char* op_symbol(BinaryOp op)
{
    // The array is indexed by the enumerator's integer value, so its order must follow the order
    // of BinaryOp's enumerators, with + at 0.
    static const char* const symbols[] = {"+", "-", "*", "/", "^", "&", "=", "<>", "<", ">", "<=", ">="};
    return symbols[static_cast<int>(op)];
}

struct TokenText {
    std::string operator()(const Token::Number& n) const { return number_text(n.value); }
    // Texts are wrapped in double quotes, so the text 12 and the number 12 render differently.
    std::string operator()(const Token::Text& t) const { return '"' + t.text + '"'; }
    std::string operator()(const Token::Name& n) const { return n.text; }
    std::string operator()(const Token::Punct& p) const { return std::string(1, p.c); }
    std::string operator()(const Token::Less&) const { return "<"; }
    std::string operator()(const Token::Greater&) const { return ">"; }
    std::string operator()(const Token::LessEqual&) const { return "<="; }
    std::string operator()(const Token::GreaterEqual&) const { return ">="; }
    std::string operator()(const Token::Equal&) const { return "="; }
    std::string operator()(const Token::NotEqual&) const { return "<>"; }
};

struct ExprText {
    std::string operator()(const Expr::Number& n) const { return number_text(n.value); }
    std::string operator()(const Expr::Text& t) const { return '"' + t.text + '"'; }
    std::string operator()(const Expr::Bool& b) const { return b.value ? "TRUE" : "FALSE"; }
    std::string operator()(const Expr::CellRef& r) const { return format_a1(r.col, r.row); }
    std::string operator()(const Expr::Range& r) const { return format_a1(r.c0, r.r0) + ":" + format_a1(r.c1, r.r1); }
    // Errors go through value_to_text, so an error literal in a tree reads the same as that error
    // held as a cell value.
    std::string operator()(const Expr::Error& e) const { return value_to_text(CellValue::error(e.kind)); }
    std::string operator()(const Expr::Unary& u) const
    {
        return std::string("(") + u.sign + " " + describe_expr(*u.operand) + ")";
    }
    std::string operator()(const Expr::Binary& b) const
    {
        return std::string("(") + op_symbol(b.op) + " " + describe_expr(*b.left) + " " + describe_expr(*b.right) + ")";
    }
    std::string operator()(const Expr::Call& c) const
    {
        std::string out = c.name + "(";
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            // Arguments are joined by commas with no spaces, each rendered recursively; a call
            // with no arguments gives NAME().
            out += (i == 0 ? "" : ",") + describe_expr(c.args[i]);
        }
        return out + ")";
    }
};

} // namespace

std::string describe_tokens(const std::vector<Token>& tokens)
{
    std::string out;
    for (const Token& token : tokens) {
        // A space goes before every piece except while nothing has been written yet; an empty
        // token list gives an empty string.
        out += (out.empty() ? "" : " ") + std::visit(TokenText{}, token.v);
    }
    return out;
}

std::string describe_expr(const Expr& expr) { return std::visit(ExprText{}, expr.node); }

} // namespace zellix::testing
