#include "formula/parser.hpp"

#include <memory>
#include <string>
#include <utility>

#include "formula/a1.hpp"
#include "formula/tokenizer.hpp"
#include "formula/unicode_text.hpp"

namespace zellix {

namespace {

using ParseResult = Expected<Expr, ErrorKind>;

ParseResult fail(ErrorKind kind) { return unexpected(kind); }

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
[[gnu::noinline]] void combine(Expr& left, BinaryOp op, Expr&& right)
{
    left = Expr{Expr::Binary{op, std::make_unique<Expr>(std::move(left)), std::make_unique<Expr>(std::move(right))}};
}

[[gnu::noinline]] void wrap_sign(Expr& operand, char sign)
{
    operand = Expr{Expr::Unary{sign, std::make_unique<Expr>(std::move(operand))}};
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
    case 3:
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
    case 4:
        return LevelOp{Comparison, BinaryOp::Lt};
    case 5:
        return LevelOp{Comparison, BinaryOp::Gt};
    case 6:
        return LevelOp{Comparison, BinaryOp::Le};
    case 7:
        return LevelOp{Comparison, BinaryOp::Ge};
    case 8:
        return LevelOp{Comparison, BinaryOp::Eq};
    case 9:
        return LevelOp{Comparison, BinaryOp::Ne};
    default:
        return std::nullopt;
    }
}

// The binary levels from `lowest` up, all left-associative. Equivalent to
// one function per level that parses operands with the next level up, but
// an operand nested in parentheses costs two stack frames, not five: the
// right operand of an operator is parsed at the next level up, and the loop
// takes any further operator of this level or above.
ParseResult parse_binary(FormulaParser& parser, Level lowest)
{
    ParseResult left = parse_unary(parser);
    if (!left) {
        return left;
    }
    while (true) {
        const auto found = binary_op(parser.peek());
        if (!found || found->level < lowest) {
            return left;
        }
        ++parser.index;
        ParseResult right = found->level == Multiplicative
                                ? parse_unary(parser)
                                : parse_binary(parser, static_cast<Level>(found->level + 1));
        if (!right) {
            return right;
        }
        combine(*left, found->op, std::move(*right));
    }
}

// The arguments after a call's "(" up to and including its ")".
[[gnu::noinline]] Expected<std::vector<Expr>, ErrorKind> parse_arguments(FormulaParser& parser)
{
    std::vector<Expr> args;
    if (is_punct(parser.peek(), ')')) {
        ++parser.index;
        return args;
    }
    args.reserve(4); // most calls have few arguments: grow once at most
    while (true) {
        ParseResult arg = parse_comparison(parser);
        if (!arg) {
            return unexpected(arg.error());
        }
        args.push_back(std::move(*arg));
        if (!is_punct(parser.peek(), ',')) {
            break;
        }
        ++parser.index;
    }
    if (!is_punct(parser.peek(), ')')) {
        return unexpected(ErrorKind::FormulaError);
    }
    ++parser.index;
    return args;
}

// A primary that starts with the name `name`, already consumed.
[[gnu::noinline]] ParseResult parse_name(FormulaParser& parser, std::string& name)
{
    if (is_punct(parser.peek(), '(')) {
        ++parser.index;
        auto args = parse_arguments(parser);
        if (!args) {
            return fail(args.error());
        }
        for (char& c : name) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return Expr{Expr::Call{std::move(name), std::move(*args)}};
    }
    if (text::ascii_iequals(name, "TRUE")) {
        return Expr{Expr::Bool{true}};
    }
    if (text::ascii_iequals(name, "FALSE")) {
        return Expr{Expr::Bool{false}};
    }
    if (is_punct(parser.peek(), ':')) {
        ++parser.index;
        const Token* second = parser.peek();
        const auto* second_name = second != nullptr ? std::get_if<Token::Name>(&second->v) : nullptr;
        if (second_name == nullptr) {
            return fail(ErrorKind::RefError);
        }
        ++parser.index;
        const auto first = parse_a1(name);
        const auto last = parse_a1(second_name->text);
        if (!first || !last) {
            return fail(ErrorKind::RefError);
        }
        return Expr{Expr::Range{first->col, first->row, last->col, last->row}};
    }
    if (const auto cell = parse_a1(name)) {
        return Expr{Expr::CellRef{cell->col, cell->row}};
    }
    return fail(ErrorKind::NameError);
}

// Number, text, name, call, range or parenthesised expression.
[[gnu::noinline]] ParseResult parse_primary(FormulaParser& parser)
{
    if (parser.index >= parser.tokens.size()) {
        return fail(ErrorKind::FormulaError);
    }
    // Each token is read once, so its text can be moved into the tree.
    Token& token = parser.tokens[parser.index++];
    switch (token.v.index()) {
    case 0:
        return Expr{Expr::Number{std::get<Token::Number>(token.v).value}};
    case 1:
        return Expr{Expr::Text{std::move(std::get<Token::Text>(token.v).text)}};
    case 2:
        return parse_name(parser, std::get<Token::Name>(token.v).text);
    case 3:
        if (std::get<Token::Punct>(token.v).c == '(') {
            ParseResult inner = parse_comparison(parser);
            if (!inner) {
                return inner;
            }
            if (!is_punct(parser.peek(), ')')) {
                return fail(ErrorKind::FormulaError);
            }
            ++parser.index;
            return inner;
        }
        return fail(ErrorKind::FormulaError);
    default:
        return fail(ErrorKind::FormulaError);
    }
}

// Closes one level of parse_unary on every way out.
struct NestingLevel {
    FormulaParser& parser;
    explicit NestingLevel(FormulaParser& p) : parser(p) { ++parser.depth; }
    ~NestingLevel() { --parser.depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

} // namespace

std::optional<Token> FormulaParser::next_token()
{
    if (index >= tokens.size()) {
        return std::nullopt;
    }
    return tokens[index++];
}

ParseResult parse_formula(std::string_view text)
{
    auto tokens = tokenize(text);
    if (!tokens) {
        return fail(tokens.error());
    }
    FormulaParser parser(std::move(*tokens));
    ParseResult expr = parse_comparison(parser);
    if (expr && parser.index < parser.tokens.size()) {
        return fail(ErrorKind::FormulaError);
    }
    return expr;
}

ParseResult parse_comparison(FormulaParser& parser) { return parse_binary(parser, Comparison); }

ParseResult parse_concat(FormulaParser& parser) { return parse_binary(parser, Concat); }

ParseResult parse_additive(FormulaParser& parser) { return parse_binary(parser, Additive); }

ParseResult parse_multiplicative(FormulaParser& parser) { return parse_binary(parser, Multiplicative); }

ParseResult parse_unary(FormulaParser& parser)
{
    const NestingLevel level(parser);
    if (parser.depth > max_formula_nesting) {
        return fail(ErrorKind::FormulaError);
    }
    const Token* token = parser.peek();
    if (is_punct(token, '-') || is_punct(token, '+')) {
        const char sign = std::get<Token::Punct>(token->v).c;
        ++parser.index;
        ParseResult operand = parse_unary(parser);
        if (!operand) {
            return operand;
        }
        wrap_sign(*operand, sign);
        return operand;
    }
    ParseResult node = parse_primary(parser);
    if (!node) {
        return node;
    }
    while (is_punct(parser.peek(), '%')) {
        ++parser.index;
        combine(*node, BinaryOp::Div, Expr::Number{100.0});
    }
    if (is_punct(parser.peek(), '^')) {
        ++parser.index;
        ParseResult right = parse_unary(parser);
        if (!right) {
            return right;
        }
        combine(*node, BinaryOp::Pow, std::move(*right));
    }
    return node;
}

} // namespace zellix
