#include "formula/expr.hpp"

#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "formula/parser.hpp"
#include "formula_text.hpp"

namespace zellix {
namespace {

// A chain of 300,000 nodes of each shape: destroying it must not recurse
// (a recursive destructor would overflow the stack here).
TEST(Expr, DeepTreesAreDestroyedWithoutRecursion)
{
    const int depth = 300'000;
    Expr unary = Expr::Number{1};
    Expr left_chain = Expr::Number{1};
    Expr call = Expr::Number{1};
    for (int i = 0; i < depth; ++i) {
        unary = Expr::Unary{'-', std::make_unique<Expr>(std::move(unary))};
        left_chain = Expr::Binary{BinaryOp::Add, std::make_unique<Expr>(std::move(left_chain)),
                                  std::make_unique<Expr>(Expr::Number{1})};
        Expr::Call wrapper{"SUM", {}};
        wrapper.args.push_back(std::move(call));
        call = std::move(wrapper);
    }
    EXPECT_TRUE(std::holds_alternative<Expr::Unary>(unary.node));
    // Assigning over a deep tree frees it the same way.
    unary = Expr::Text{"replaced"};
    EXPECT_EQ(std::get<Expr::Text>(unary.node).text, "replaced");
}

TEST(Expr, MoveAssignFromInsideItsOwnTree)
{
    auto expr = parse_formula("(1+2)*3");
    ASSERT_TRUE(expr.has_value());
    Expr& root = *expr;
    root = std::move(*std::get<Expr::Binary>(root.node).left);
    EXPECT_EQ(testing::describe_expr(root), "(+ 1 2)");
}

} // namespace
} // namespace zellix
