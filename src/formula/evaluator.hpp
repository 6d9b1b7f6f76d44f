#pragma once

#include <cstdint>
#include <span>

#include "formula/cell_map.hpp"
#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"
#include "formula/token.hpp"

// Evaluation of a sheet: every stored cell's value, computed in one pass
// that evaluates each cell at most once, pulling referenced cells first and
// reporting references back into the chain being evaluated as #CYCLE!.
namespace zellix {

// The values of every stored cell of a sheet. Runs on the calling thread and
// only reads `cells`; nothing is kept between calls.
SheetValues evaluate_sheet_values(const SheetCells& cells);

// A context over `cells` with nothing computed yet. `cells` must outlive it.
EvalContext new_eval_context(const SheetCells& cells);

// Computes every cell not yet computed, in row-major order, and hands out the
// values; a later call on the same context computes them all again.
SheetValues recalculate(EvalContext& ctx);

// The same, visiting the cells listed in `order` first (the rest after them,
// in row-major order). Without cycles the values never depend on the order.
SheetValues recalculate_in_order(EvalContext& ctx, std::span<const CellAddress> order);

// The value of one cell: its cached value, #CYCLE! while it is being
// evaluated, Empty when it has no stored text, else its formula's or its
// literal's value, which is then cached. The reference stays valid for the
// context's life.
const CellValue& evaluate_cell(EvalContext& ctx, std::uint32_t col, std::uint32_t row);

// evaluate_slot for a cell not computed yet.
const CellValue& evaluate_uncomputed_slot(EvalContext& ctx, std::uint32_t slot);

// The same for a stored cell known by its slot in the sheet's cells. Most
// cells a formula reads are computed already: that case costs no call.
inline const CellValue& evaluate_slot(EvalContext& ctx, std::uint32_t slot)
{
    return ctx.state[slot] == CellState::Done ? ctx.values[slot] : evaluate_uncomputed_slot(ctx, slot);
}

// The value of an expression within the pass. A bare range is #VALUE!.
CellValue eval_expression(EvalContext& ctx, const Expr& expr);

// Evaluates left, then right, then applies the operator.
CellValue eval_binary(EvalContext& ctx, BinaryOp op, const Expr& left, const Expr& right);

// An operator applied to two evaluated operands: the left error, else the
// right error; & joins texts; arithmetic needs numbers (#VALUE! otherwise,
// #DIV/0! for a zero divisor); comparisons as compare_values.
CellValue apply_binary(BinaryOp op, const CellValue& left, const CellValue& right);

// A sign applied to an evaluated operand: an error unchanged, else the
// number negated ('-') or kept ('+'), #VALUE! when it does not convert.
CellValue apply_unary(char sign, const CellValue& operand);

} // namespace zellix
