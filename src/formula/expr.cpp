#include "formula/expr.hpp"

namespace zellix {

namespace {

bool has_children(const Expr& e) noexcept
{
    if (const auto* u = std::get_if<Expr::Unary>(&e.node)) {
        return u->operand != nullptr;
    }
    if (const auto* b = std::get_if<Expr::Binary>(&e.node)) {
        return b->left != nullptr || b->right != nullptr;
    }
    if (const auto* c = std::get_if<Expr::Call>(&e.node)) {
        return !c->args.empty();
    }
    return false;
}

void move_out(ExprPtr& child, std::vector<Expr>& pending)
{
    if (child) {
        pending.push_back(std::move(*child));
        child.reset(); // the moved-from node holds no children
    }
}

// Moves the children of `e` onto `pending`, leaving `e` without children.
void detach_children(Expr& e, std::vector<Expr>& pending)
{
    if (auto* u = std::get_if<Expr::Unary>(&e.node)) {
        move_out(u->operand, pending);
    } else if (auto* b = std::get_if<Expr::Binary>(&e.node)) {
        move_out(b->left, pending);
        move_out(b->right, pending);
    } else if (auto* c = std::get_if<Expr::Call>(&e.node)) {
        for (Expr& arg : c->args) {
            pending.push_back(std::move(arg));
        }
        c->args.clear();
    }
}

// Frees the subtrees below `e`, leaving `e` without children. Small trees,
// the usual case, are freed by plain recursion (no allocation); below
// `max_recursion` levels the rest goes through a work list on the heap.
void release_children(Expr& e, int depth)
{
    constexpr int max_recursion = 64;
    if (depth >= max_recursion) {
        std::vector<Expr> pending;
        detach_children(e, pending);
        while (!pending.empty()) {
            Expr next = std::move(pending.back());
            pending.pop_back();
            detach_children(next, pending);
        }
        return;
    }
    const auto release = [depth](ExprPtr& child) {
        if (child) {
            release_children(*child, depth + 1);
            child.reset();
        }
    };
    if (auto* u = std::get_if<Expr::Unary>(&e.node)) {
        release(u->operand);
    } else if (auto* b = std::get_if<Expr::Binary>(&e.node)) {
        release(b->left);
        release(b->right);
    } else if (auto* c = std::get_if<Expr::Call>(&e.node)) {
        for (Expr& arg : c->args) {
            release_children(arg, depth + 1);
        }
        c->args.clear();
    }
}

} // namespace

Expr& Expr::operator=(Expr&& other) noexcept
{
    if (this != &other) {
        // The old tree goes through the destructor of `old`; `other` may be
        // part of it, so it is moved in before the old tree is freed.
        Expr old(std::move(*this));
        node = std::move(other.node);
    }
    return *this;
}

void Expr::release_subtree() noexcept
{
    if (has_children(*this)) {
        release_children(*this, 0);
    }
}

} // namespace zellix
