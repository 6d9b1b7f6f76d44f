/*
 * Evaluates a sheet's formulas, computing each referenced cell on demand inside the formula that
 * reaches it, and keeps deep reference chains off the thread stack through the suspension scheme
 * of PassControl. recalculate visits every slot; compute_top_level starts run_pass_from for a
 * pending formula, whose loop calls run_segment on the top of the work stack.
 * evaluate_formula_cell parses through the shared templates and runs eval_expression, whose
 * eval_node recurses over operators up to a budget and then switches to explicit stacks.
 * evaluate_uncomputed_slot either evaluates a referenced formula in place or records a suspension
 * and returns a placeholder.
 */
#include "formula/evaluator.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "formula/argument_values.hpp"
#include "formula/builtin_functions.hpp"
#include "formula/formula_templates.hpp"
#include "formula/lookup_index.hpp"
#include "formula/text_limit.hpp"
#include "formula/values.hpp"

namespace zellix {

EvalContext::EvalContext() = default;
EvalContext::EvalContext(EvalContext&&) noexcept = default;
EvalContext& EvalContext::operator=(EvalContext&&) noexcept = default;
EvalContext::~EvalContext() = default;

EvalContext::EvalContext(const SheetCells& sheet)
    : cells(&sheet), values(sheet.size()), state(sheet.size(), CellState::Pending), index(sheet.keys()),
      templates(std::make_unique<FormulaTemplates>()), lookups(std::make_unique<LookupIndexCache>())
{
    // Reserving here fixes the capacity the spare lists are kept within, so returning a list to
    // the pool never allocates.
    spare_slot_lists.reserve(16);
}

namespace {

// Operators nested deeper than this inside one expression are evaluated with
// an explicit stack instead of recursion.
constexpr int operator_recursion_budget = 48;

using Suspension = PassControl::Suspension;

std::uintptr_t stack_position() noexcept
{
    // The frame address serves as the stack position; the stack grows down, so a smaller address
    // is deeper.
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

void append_value_text(std::string& out, const CellValue& value)
{
    // Text is appended as it is and an empty value adds nothing, so "A" joined with an empty cell
    // is "A".
    if (value.is_text()) {
        out += value.as_text();
    } else if (!value.is_empty()) {
        out += value_to_text(value);
    }
}

CellValue concat_values(const CellValue& left, const CellValue& right)
{
    std::string text;
    // When both sides are text the total size is known in advance: it is checked before reserving,
    // so an oversized join gives #VALUE! without allocating.
    if (left.is_text() && right.is_text()) {
        if (!text_fits(left.as_text().size(), right.as_text().size())) {
            return CellValue::error(ErrorKind::ValueError);
        }
        text.reserve(left.as_text().size() + right.as_text().size());
    }
    append_value_text(text, left);
    // The left part alone is checked before the right is appended, so an oversized left value
    // stops the join early.
    if (text.size() > max_text_bytes) {
        return CellValue::error(ErrorKind::ValueError);
    }
    append_value_text(text, right);
    return bounded_text(std::move(text));
}

CellValue eval_leaf(EvalContext& ctx, const Expr& e);

// value_to_number, reading the usual operand, a number, in place.
std::optional<double> operand_number(const CellValue& value) noexcept
{
    return value.is_number() ? std::optional<double>(value.as_number()) : value_to_number(value);
}

// Evaluates an operator tree with explicit stacks, for trees nested too
// deeply for recursion. Operands are evaluated left before right, as in
// the recursive form.
CellValue eval_operators_iteratively(EvalContext& ctx, const Expr& root)
{
    struct Frame {
        const Expr* node;
        int stage;
    };
    // Each frame's stage counts operands already pushed: 0 none, 1 the left or only one, 2 both.
    // Each finished node leaves exactly one value on results.
    std::vector<Frame> frames{{&root, 0}};
    std::vector<CellValue> results;
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (const auto* u = std::get_if<Expr::Unary>(&f.node->node)) {
            if (f.stage == 0) {
                f.stage = 1;
                frames.push_back({u->operand.get(), 0});
                continue;
            }
            // The operand's value is on top of results and is replaced in place by the operator's
            // result.
            results.back() = apply_unary(u->sign, results.back());
            frames.pop_back();
            continue;
        }
        if (const auto* b = std::get_if<Expr::Binary>(&f.node->node)) {
            if (f.stage < 2) {
                const Expr* next = f.stage == 0 ? b->left.get() : b->right.get();
                ++f.stage;
                frames.push_back({next, 0});
                continue;
            }
            // The right operand's value is on top, the left one just below it; the left slot takes
            // the result.
            CellValue right = std::move(results.back());
            results.pop_back();
            results.back() = apply_binary(b->op, results.back(), right);
            frames.pop_back();
            continue;
        }
        // Unary and binary nodes are handled above, so anything reaching here is a leaf for
        // eval_leaf.
        const Expr* leaf = f.node;
        frames.pop_back();
        results.push_back(eval_leaf(ctx, *leaf));
    }
    return std::move(results.back());
}

CellValue eval_node(EvalContext& ctx, const Expr& e, int budget)
{
    switch (e.node.index()) {
    case Expr::index_of<Expr::Unary>: {
        // At budget 0 the whole remaining subtree goes to the explicit stacks: a chain of 100
        // unary minuses recurses 48 levels, then finishes iteratively.
        if (budget == 0) {
            return eval_operators_iteratively(ctx, e);
        }
        const auto& u = std::get<Expr::Unary>(e.node);
        return apply_unary(u.sign, eval_node(ctx, *u.operand, budget - 1));
    }
    case Expr::index_of<Expr::Binary>: {
        if (budget == 0) {
            return eval_operators_iteratively(ctx, e);
        }
        const auto& b = std::get<Expr::Binary>(e.node);
        // The left operand is evaluated before the right, so references are reached, and cycles
        // found, in the same order as in the iterative form.
        const CellValue left = eval_node(ctx, *b.left, budget - 1);
        const CellValue right = eval_node(ctx, *b.right, budget - 1);
        return apply_binary(b.op, left, right);
    }
    default:
        return eval_leaf(ctx, e);
    }
}

CellValue eval_leaf(EvalContext& ctx, const Expr& e)
{
    switch (e.node.index()) {
    case Expr::index_of<Expr::Number>:
        return CellValue::number(std::get<Expr::Number>(e.node).value);
    case Expr::index_of<Expr::Text>:
        return CellValue::text(std::get<Expr::Text>(e.node).text);
    case Expr::index_of<Expr::Bool>:
        return CellValue::boolean(std::get<Expr::Bool>(e.node).value);
    case Expr::index_of<Expr::CellRef>: {
        const auto& ref = std::get<Expr::CellRef>(e.node);
        return evaluate_cell(ctx, ref.col, ref.row);
    }
    case Expr::index_of<Expr::Call>: {
        const auto& call = std::get<Expr::Call>(e.node);
        if (call.function == nullptr) {
            return CellValue::error(ErrorKind::NameError);
        }
        return call_builtin_function(ctx, *call.function, call.args);
    }
    case Expr::index_of<Expr::Range>: // a bare range is not a value
        return CellValue::error(ErrorKind::ValueError);
    case Expr::index_of<Expr::Error>:
        return CellValue::error(std::get<Expr::Error>(e.node).kind);
    default: // operators reach here only through eval_expression
        return eval_expression(ctx, e);
    }
}

CellValue compute_formula(EvalContext& ctx, std::string_view formula)
{
    // A formula that fails to parse gets its parse error as its value.
    auto parsed = ctx.templates->parse(formula);
    if (!parsed) {
        return CellValue::error(parsed.error());
    }
    return eval_expression(ctx, parsed->tree());
}

// Evaluates a formula cell on the current stack. When a suspension returns
// through it, its value is dropped and the cell (unless it started the
// segment) is recorded so that the driver evaluates it again later; it stays
// marked Evaluating meanwhile.
const CellValue& evaluate_formula_cell(EvalContext& ctx, std::uint32_t slot)
{
    PassControl& pc = ctx.control;
    // Marking the cell before its formula runs makes any reference back to it, direct or through
    // other cells, read as a cycle.
    ctx.state[slot] = CellState::Evaluating;
    // current is saved and restored so that, after a nested evaluation, the outer cell is current
    // again.
    const std::uint32_t outer = pc.current;
    pc.current = slot;
    const std::string_view raw = ctx.cells->value_at(slot);
    // The stored text starts with '='; the formula proper follows it.
    CellValue value = compute_formula(ctx, raw.substr(1));
    pc.current = outer;
    if (pc.suspension != Suspension::None) {
        // The segment's base is not recorded: it is still on the driver's work stack and is run
        // again from there.
        if (slot != pc.segment_base) {
            pc.unwound.push_back(slot);
        }
        return cycle_value();
    }
    // The value is stored only when no suspension unwound the evaluation, since a placeholder must
    // never be cached.
    ctx.values[slot] = std::move(value);
    ctx.state[slot] = CellState::Done;
    return ctx.values[slot];
}

// One segment: evaluates the driver's top cell on a fresh stack.
[[gnu::noinline]] void run_segment(EvalContext& ctx, std::uint32_t slot)
{
    PassControl& pc = ctx.control;
    // The budgets are measured down from this frame, which noinline keeps separate from the
    // driver's.
    const std::uintptr_t base = stack_position();
    pc.soft_limit = base - pc.soft_budget;
    pc.hard_limit = base - pc.hard_budget;
    pc.segment_base = slot;
    evaluate_formula_cell(ctx, slot);
    switch (pc.suspension) {
    case Suspension::None:
        pc.work.pop_back();
        break;
    case Suspension::NeedCell:
    case Suspension::RestartInnermost:
        // The unwound cells were entered outermost first; they go back on
        // the work stack in that order, the innermost on top, and above them
        // the cell they wait for.
        pc.work.insert(pc.work.end(), pc.unwound.rbegin(), pc.unwound.rend());
        if (pc.suspension == Suspension::NeedCell) {
            pc.work.push_back(pc.needed);
        }
        break;
    case Suspension::TooDeep:
        // The segment's base already had a fresh stack, so its own nesting is too deep to retry:
        // it becomes #ERROR!.
        ctx.values[slot] = CellValue::error(ErrorKind::FormulaError);
        ctx.state[slot] = CellState::Done;
        pc.work.pop_back();
        break;
    }
    pc.unwound.clear();
    pc.needed = PassControl::no_slot;
    pc.suspension = Suspension::None;
}

// The driver: computes a formula cell and, before it, every cell a
// suspension asks for.
void run_pass_from(EvalContext& ctx, std::uint32_t start)
{
    PassControl& pc = ctx.control;
    // A nested call keeps the enclosing pass's limits and segment, and floor marks the work
    // entries it owns, so it returns once its own cells are done.
    const bool outermost = !pc.in_pass;
    const std::uint32_t saved_base = pc.segment_base;
    const std::uint32_t saved_current = pc.current;
    const std::uintptr_t saved_soft = pc.soft_limit;
    const std::uintptr_t saved_hard = pc.hard_limit;
    const std::size_t floor = pc.work.size();
    pc.in_pass = true;
    pc.current = PassControl::no_slot;
    pc.work.push_back(start);
    while (pc.work.size() > floor) {
        const std::uint32_t slot = pc.work.back();
        // A cell may already be done when it was pushed again as a needed cell and computed by an
        // earlier segment.
        if (ctx.state[slot] == CellState::Done) {
            pc.work.pop_back();
            continue;
        }
        run_segment(ctx, slot);
    }
    pc.in_pass = !outermost;
    pc.segment_base = saved_base;
    pc.current = saved_current;
    pc.soft_limit = saved_soft;
    pc.hard_limit = saved_hard;
}

void compute_top_level(EvalContext& ctx, std::uint32_t slot)
{
    // Cells already done, or under evaluation through an earlier reference, are left as they are.
    if (ctx.state[slot] != CellState::Pending) {
        return;
    }
    const std::string& raw = ctx.cells->value_at(slot);
    if (raw.empty() || raw.front() != '=') {
        evaluate_slot(ctx, slot);
        return;
    }
    run_pass_from(ctx, slot);
}

SheetValues hand_out_values(EvalContext& ctx)
{
    return SheetValues::with_keys_of(*ctx.cells, std::move(ctx.values));
}

} // namespace

SheetValues evaluate_sheet_values(const SheetCells& cells)
{
    EvalContext ctx(cells);
    return recalculate(ctx);
}

EvalContext new_eval_context(const SheetCells& cells)
{
    return EvalContext(cells);
}

SheetValues recalculate(EvalContext& ctx)
{
    // The values vector was moved out by hand_out_values; its size no longer matches the states,
    // so every cell is pending again.
    if (ctx.values.size() != ctx.state.size()) {
        // The values were handed out by an earlier call: start over.
        ctx.values.assign(ctx.state.size(), CellValue{});
        std::fill(ctx.state.begin(), ctx.state.end(), CellState::Pending);
        // Lookup indexes belong to one pass's values, so they are rebuilt with the new pass.
        ctx.lookups = std::make_unique<LookupIndexCache>();
    }
    for (std::size_t slot = 0; slot < ctx.state.size(); ++slot) {
        compute_top_level(ctx, static_cast<std::uint32_t>(slot));
    }
    return hand_out_values(ctx);
}

SheetValues recalculate_in_order(EvalContext& ctx, std::span<const CellAddress> order)
{
    // The listed cells are computed first in the given order; recalculate then skips them as done
    // and computes the rest.
    for (const CellAddress cell : order) {
        const std::uint32_t slot = ctx.index.find(cell.col, cell.row);
        if (slot != CellIndex::no_slot) {
            compute_top_level(ctx, slot);
        }
    }
    return recalculate(ctx);
}

const CellValue& evaluate_uncomputed_slot(EvalContext& ctx, std::uint32_t slot)
{
    switch (ctx.state[slot]) {
    case CellState::Done:
        return ctx.values[slot];
    case CellState::Evaluating:
        // A cell still under evaluation is on the current chain of references, so reaching it
        // again is a cycle.
        return cycle_value();
    case CellState::Pending:
        break;
    }
    const std::string& raw = ctx.cells->value_at(slot);
    if (raw.empty() || raw.front() != '=') {
        if (!raw.empty()) {
            // An empty stored text leaves the default value in place.
            ctx.values[slot] = literal_value(raw);
        }
        ctx.state[slot] = CellState::Done;
        return ctx.values[slot];
    }
    PassControl& pc = ctx.control;
    // Outside a pass the reference starts one of its own; the value is final once the driver
    // returns.
    if (!pc.in_pass) {
        run_pass_from(ctx, slot);
        return ctx.values[slot];
    }
    // While a suspension unwinds nothing new starts; the placeholder is dropped by every formula
    // on the way out.
    if (pc.suspension != Suspension::None) {
        return cycle_value();
    }
    // Past the soft limit the referenced formula is left for the driver: it records the cell as
    // needed and unwinds, so it is computed first on a fresh stack.
    if (stack_position() < pc.soft_limit) {
        pc.needed = slot;
        pc.suspension = Suspension::NeedCell;
        return cycle_value();
    }
    return evaluate_formula_cell(ctx, slot);
}

const CellValue& evaluate_cell(EvalContext& ctx, std::uint32_t col, std::uint32_t row)
{
    const std::uint32_t slot = ctx.index.find(col, row);
    if (slot == CellIndex::no_slot) {
        return empty_value();
    }
    return evaluate_slot(ctx, slot);
}

CellValue eval_expression(EvalContext& ctx, const Expr& expr)
{
    PassControl& pc = ctx.control;
    if (pc.in_pass) {
        if (pc.suspension != Suspension::None) {
            return cycle_value();
        }
        if (stack_position() < pc.hard_limit) {
            // When the cell out of stack is the segment's base a fresh stack cannot help;
            // otherwise only the innermost cell restarts on a fresh stack.
            pc.suspension = pc.current == pc.segment_base ? Suspension::TooDeep : Suspension::RestartInnermost;
            return cycle_value();
        }
    }
    // Outside a pass there are no stack limits to check.
    return eval_node(ctx, expr, operator_recursion_budget);
}

CellValue eval_binary(EvalContext& ctx, BinaryOp op, const Expr& left, const Expr& right)
{
    // Left before right, the order eval_node also keeps.
    const CellValue l = eval_expression(ctx, left);
    const CellValue r = eval_expression(ctx, right);
    return apply_binary(op, l, r);
}

CellValue apply_unary(char sign, const CellValue& operand)
{
    // An error operand is the result, unconverted.
    if (operand.is_error()) {
        return operand;
    }
    const std::optional<double> x = operand_number(operand);
    if (!x) {
        return CellValue::error(ErrorKind::ValueError);
    }
    return CellValue::number(sign == '-' ? -*x : *x);
}

CellValue apply_binary(BinaryOp op, const CellValue& left, const CellValue& right)
{
    // The left error is checked first, so with errors on both sides the left one is the result.
    if (left.is_error()) {
        return left;
    }
    if (right.is_error()) {
        return right;
    }
    switch (op) {
    case BinaryOp::Concat:
        return concat_values(left, right);
    case BinaryOp::Add:
    case BinaryOp::Sub:
    case BinaryOp::Mul:
    case BinaryOp::Div:
    case BinaryOp::Pow: {
        const std::optional<double> a = operand_number(left);
        const std::optional<double> b = operand_number(right);
        if (!a || !b) {
            return CellValue::error(ErrorKind::ValueError);
        }
        switch (op) {
        case BinaryOp::Add:
            return CellValue::number(*a + *b);
        case BinaryOp::Sub:
            return CellValue::number(*a - *b);
        case BinaryOp::Mul:
            return CellValue::number(*a * *b);
        case BinaryOp::Div:
            // Both zero signs compare equal to 0.0, so dividing by -0 also gives #DIV/0!.
            if (*b == 0.0) {
                return CellValue::error(ErrorKind::DivZero);
            }
            return CellValue::number(*a / *b);
        default:
            return CellValue::number(std::pow(*a, *b));
        }
    }
    default:
        // The remaining operators compare their operands.
        return compare_values(op, left, right);
    }
}

} // namespace zellix
