#include "formula/parser.hpp"

#include <memory>
#include <string>
#include <utility>

#include "base/a1.hpp"
#include "base/unicode_text.hpp"
#include "formula/builtin_functions.hpp"
#include "formula/tokenizer.hpp"

namespace zellix {

namespace {

// The grammar works on an output node and reports only its error, if any:
// no result wrapper is built and moved at every level. The public level
// functions wrap these.
using Status = std::optional<ErrorKind>;
constexpr Status ok = std::nullopt;

bool is_punct(const Token* token, char c) noexcept
{
    if (token == nullptr) {
        return false;
    }
    const auto* p = std::get_if<Token::Punct>(&token->v);
    return p != nullptr && p->c == c;
}

// Replaces `left` with the node (left op right). Kept out of line, like
// the other helpers below, so that the temporaries live in a short-lived
// frame and the recursive functions' frames stay small: the nesting bound
// multiplies them.
// The moved-from node keeps no children, so replacing its alternative in
// place frees nothing but its shell.
[[gnu::noinline]] void combine(Expr& left, BinaryOp op, Expr&& right)
{
    auto l = std::make_unique<Expr>(std::move(left));
    auto r = std::make_unique<Expr>(std::move(right));
    left.node.emplace<Expr::Binary>(Expr::Binary{op, std::move(l), std::move(r)});
}

[[gnu::noinline]] void wrap_sign(Expr& operand, char sign)
{
    auto inner = std::make_unique<Expr>(std::move(operand));
    operand.node.emplace<Expr::Unary>(Expr::Unary{sign, std::move(inner)});
}

// Binding levels of the binary operators, lowest first.
enum Level : int { Comparison = 0, Concat = 1, Additive = 2, Multiplicative = 3 };

struct LevelOp {
    Level level;
    BinaryOp op;
};

std::optional<LevelOp> binary_op(const Token* token) noexcept
{
    if (token == nullptr) {
        return std::nullopt;
    }
    switch (token->v.index()) {
    case Token::index_of<Token::Punct>:
        switch (std::get<Token::Punct>(token->v).c) {
        case '&':
            return LevelOp{Concat, BinaryOp::Concat};
        case '+':
            return LevelOp{Additive, BinaryOp::Add};
        case '-':
            return LevelOp{Additive, BinaryOp::Sub};
        case '*':
            return LevelOp{Multiplicative, BinaryOp::Mul};
        case '/':
            return LevelOp{Multiplicative, BinaryOp::Div};
        default:
            return std::nullopt;
        }
    case Token::index_of<Token::Less>:
        return LevelOp{Comparison, BinaryOp::Lt};
    case Token::index_of<Token::Greater>:
        return LevelOp{Comparison, BinaryOp::Gt};
    case Token::index_of<Token::LessEqual>:
        return LevelOp{Comparison, BinaryOp::Le};
    case Token::index_of<Token::GreaterEqual>:
        return LevelOp{Comparison, BinaryOp::Ge};
    case Token::index_of<Token::Equal>:
        return LevelOp{Comparison, BinaryOp::Eq};
    case Token::index_of<Token::NotEqual>:
        return LevelOp{Comparison, BinaryOp::Ne};
    default:
        return std::nullopt;
    }
}

Status unary(FormulaParser& parser, Expr& out);

// The binary levels from `lowest` up, all left-associative. Equivalent to
// one function per level that parses operands with the next level up, but
// an operand nested in parentheses costs two stack frames, not five: the
// right operand of an operator is parsed at the next level up, and the loop
// takes any further operator of this level or above.
Status binary(FormulaParser& parser, Level lowest, Expr& out)
{
    if (const Status s = unary(parser, out)) {
        return s;
    }
    while (true) {
        const auto found = binary_op(parser.peek());
        if (!found || found->level < lowest) {
            return ok;
        }
        ++parser.index;
        Expr right;
        const Status s = found->level == Multiplicative
                             ? unary(parser, right)
                             : binary(parser, static_cast<Level>(found->level + 1), right);
        if (s) {
            return s;
        }
        combine(out, found->op, std::move(right));
    }
}

// The arguments after a call's "(" up to and including its ")".
[[gnu::noinline]] Status arguments(FormulaParser& parser, std::vector<Expr>& args)
{
    if (is_punct(parser.peek(), ')')) {
        ++parser.index;
        return ok;
    }
    args.reserve(4); // most calls have few arguments: grow once at most
    while (true) {
        if (const Status s = binary(parser, Comparison, args.emplace_back())) {
            return s;
        }
        if (!is_punct(parser.peek(), ',')) {
            break;
        }
        ++parser.index;
    }
    if (!is_punct(parser.peek(), ')')) {
        return ErrorKind::FormulaError;
    }
    ++parser.index;
    return ok;
}

// A primary that starts with the name `name`, already consumed.
[[gnu::noinline]] Status name_primary(FormulaParser& parser, std::string& name, Expr& out)
{
    if (is_punct(parser.peek(), '(')) {
        ++parser.index;
        std::vector<Expr> args;
        if (const Status s = arguments(parser, args)) {
            return s;
        }
        for (char& c : name) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        const BuiltinFunction* function = find_builtin_function(name);
        out.node.emplace<Expr::Call>(Expr::Call{std::move(name), std::move(args), function});
        return ok;
    }
    if (text::ascii_iequals(name, "TRUE")) {
        out.node.emplace<Expr::Bool>(Expr::Bool{true});
        return ok;
    }
    if (text::ascii_iequals(name, "FALSE")) {
        out.node.emplace<Expr::Bool>(Expr::Bool{false});
        return ok;
    }
    if (is_punct(parser.peek(), ':')) {
        ++parser.index;
        const Token* second = parser.peek();
        const auto* second_name = second != nullptr ? std::get_if<Token::Name>(&second->v) : nullptr;
        if (second_name == nullptr) {
            return ErrorKind::RefError;
        }
        ++parser.index;
        const auto first = parse_a1(name);
        const auto last = parse_a1(second_name->text);
        if (!first || !last) {
            return ErrorKind::RefError;
        }
        out.node.emplace<Expr::Range>(Expr::Range{first->col, first->row, last->col, last->row});
        return ok;
    }
    if (const auto cell = parse_a1(name)) {
        out.node.emplace<Expr::CellRef>(Expr::CellRef{cell->col, cell->row});
        return ok;
    }
    return ErrorKind::NameError;
}

// Number, text, name, call, range or parenthesised expression.
[[gnu::noinline]] Status primary(FormulaParser& parser, Expr& out)
{
    if (parser.index >= parser.tokens.size()) {
        return ErrorKind::FormulaError;
    }
    // Each token is read once, so its text can be moved into the tree.
    Token& token = parser.tokens[parser.index++];
    switch (token.v.index()) {
    case Token::index_of<Token::Number>:
        out.node.emplace<Expr::Number>(Expr::Number{std::get<Token::Number>(token.v).value});
        return ok;
    case Token::index_of<Token::Text>:
        out.node.emplace<Expr::Text>(Expr::Text{std::move(std::get<Token::Text>(token.v).text)});
        return ok;
    case Token::index_of<Token::Name>:
        if (std::get<Token::Name>(token.v).text == reference_error_text) {
            out.node.emplace<Expr::Error>(Expr::Error{ErrorKind::RefError});
            return ok;
        }
        return name_primary(parser, std::get<Token::Name>(token.v).text, out);
    case Token::index_of<Token::Punct>:
        if (std::get<Token::Punct>(token.v).c == '(') {
            if (const Status s = binary(parser, Comparison, out)) {
                return s;
            }
            if (!is_punct(parser.peek(), ')')) {
                return ErrorKind::FormulaError;
            }
            ++parser.index;
            return ok;
        }
        return ErrorKind::FormulaError;
    default:
        return ErrorKind::FormulaError;
    }
}

// Closes one level of `unary` on every way out.
struct NestingLevel {
    FormulaParser& parser;
    explicit NestingLevel(FormulaParser& p) : parser(p) { ++parser.depth; }
    ~NestingLevel() { --parser.depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

Status unary(FormulaParser& parser, Expr& out)
{
    const NestingLevel level(parser);
    if (parser.depth > max_formula_nesting) {
        return ErrorKind::FormulaError;
    }
    const Token* token = parser.peek();
    if (is_punct(token, '-') || is_punct(token, '+')) {
        const char sign = std::get<Token::Punct>(token->v).c;
        ++parser.index;
        if (const Status s = unary(parser, out)) {
            return s;
        }
        wrap_sign(out, sign);
        return ok;
    }
    if (const Status s = primary(parser, out)) {
        return s;
    }
    while (is_punct(parser.peek(), '%')) {
        ++parser.index;
        combine(out, BinaryOp::Div, Expr::Number{100.0});
    }
    if (is_punct(parser.peek(), '^')) {
        ++parser.index;
        Expr right;
        if (const Status s = unary(parser, right)) {
            return s;
        }
        combine(out, BinaryOp::Pow, std::move(right));
    }
    return ok;
}

Expected<Expr, ErrorKind> level_result(FormulaParser& parser, Level level)
{
    Expr out;
    if (const Status s = binary(parser, level, out)) {
        return unexpected(*s);
    }
    return out;
}

} // namespace

std::optional<Token> FormulaParser::next_token()
{
    if (index >= tokens.size()) {
        return std::nullopt;
    }
    return tokens[index++];
}

Expected<Expr, ErrorKind> parse_formula(std::string_view text)
{
    auto tokens = tokenize(text);
    if (!tokens) {
        return unexpected(tokens.error());
    }
    FormulaParser parser(std::move(*tokens));
    Expr out;
    if (const Status s = binary(parser, Comparison, out)) {
        return unexpected(*s);
    }
    if (parser.index < parser.tokens.size()) {
        return unexpected(ErrorKind::FormulaError);
    }
    return out;
}

Expected<Expr, ErrorKind> parse_comparison(FormulaParser& parser) { return level_result(parser, Comparison); }

Expected<Expr, ErrorKind> parse_concat(FormulaParser& parser) { return level_result(parser, Concat); }

Expected<Expr, ErrorKind> parse_additive(FormulaParser& parser) { return level_result(parser, Additive); }

Expected<Expr, ErrorKind> parse_multiplicative(FormulaParser& parser) { return level_result(parser, Multiplicative); }

Expected<Expr, ErrorKind> parse_unary(FormulaParser& parser)
{
    Expr out;
    if (const Status s = unary(parser, out)) {
        return unexpected(*s);
    }
    return out;
}

} // namespace zellix
