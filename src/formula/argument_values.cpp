/*
 * Builds the values of an argument that accepts ranges. Any non-range expression is evaluated to
 * one value. A Range node has its stored cells listed through the cell index, each one evaluated,
 * and is then wrapped with the rectangle's corner and width so that each cell's position follows
 * from its address. Slot lists are taken from a pool in the context and handed back to it on
 * destruction, so successive ranges reuse their allocations.
 */
#include "formula/argument_values.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "formula/evaluator.hpp"

namespace zellix {

const CellValue& empty_value() noexcept
{
    static const CellValue empty;
    return empty;
}

const CellValue& cycle_value() noexcept
{
    static const CellValue cycle = CellValue::error(ErrorKind::Cycle);
    return cycle;
}

ArgumentValues::ArgumentValues(CellValue single) : single_(std::move(single))
{
}

// Example: columns 1 to 3 and rows 1 to 4 give width 3 and last position 3*3 + 2 = 11, that is 12
// positions.
ArgumentValues::ArgumentValues(const EvalContext& ctx, const RangeBounds& bounds, std::vector<std::uint32_t> slots)
    : ctx_(&ctx), slots_(std::move(slots)), c0_(bounds.c0), r0_(bounds.r0),
      width_(static_cast<std::uint64_t>(bounds.c1 - bounds.c0) + 1)
{
    // The width is at most 2^32 and the row offset below 2^32, so every
    // position, the last one included, fits in 64 bits.
    last_position_ = static_cast<std::uint64_t>(bounds.r1 - bounds.r0) * width_ + (width_ - 1);
}

std::uint64_t ArgumentValues::stored_position(std::size_t i) const noexcept
{
    if (ctx_ == nullptr) {
        return 0;
    }
    const CellAddress cell = ctx_->index.address(slots_[i]);
    return static_cast<std::uint64_t>(cell.row - r0_) * width_ + (cell.col - c0_);
}

void ArgumentValues::give_back_slots() noexcept
{
    auto& spare = ctx_->spare_slot_lists;
    // Only a list that owns storage is kept, and only while the pool has room, so push_back never
    // reallocates here. Clearing the list keeps its capacity for the next range.
    if (slots_.capacity() != 0 && spare.size() < spare.capacity()) {
        slots_.clear();
        spare.push_back(std::move(slots_));
    }
}

const CellValue& ArgumentValues::at(std::uint64_t position) const noexcept
{
    // Stored positions ascend with the slots.
    std::size_t low = 0;
    std::size_t high = stored_count();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (stored_position(mid) < position) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    // Blank positions read as Empty. For a single value, every position but 0 also reads as Empty.
    if (low == stored_count() || stored_position(low) != position) {
        return empty_value();
    }
    return stored_value(low);
}

std::optional<RangeBounds> range_bounds(const Expr& expr)
{
    if (const auto* range = std::get_if<Expr::Range>(&expr.node)) {
        return RangeBounds{std::min(range->c0, range->c1), std::min(range->r0, range->r1),
            std::max(range->c0, range->c1), std::max(range->r0, range->r1)};
    }
    if (const auto* ref = std::get_if<Expr::CellRef>(&expr.node)) {
        return RangeBounds{ref->col, ref->row, ref->col, ref->row};
    }
    return std::nullopt;
}

ArgumentValues argument_values(EvalContext& ctx, const Expr& expr)
{
    if (!std::holds_alternative<Expr::Range>(expr.node)) {
        return ArgumentValues(eval_expression(ctx, expr));
    }
    const RangeBounds bounds = *range_bounds(expr);
    std::vector<std::uint32_t> slots;
    if (!ctx.spare_slot_lists.empty()) {
        slots = std::move(ctx.spare_slot_lists.back());
        ctx.spare_slot_lists.pop_back();
    } else {
        const std::uint64_t area = (static_cast<std::uint64_t>(bounds.c1 - bounds.c0) + 1)
            * (static_cast<std::uint64_t>(bounds.r1 - bounds.r0) + 1);
        // A fresh list reserves the rectangle's area, capped at 64 so that a whole-sheet range
        // reserves no more than that.
        slots.reserve(area <= 64 ? static_cast<std::size_t>(area) : 64);
    }
    ctx.index.append_cells_in(bounds, slots);
    // Each stored cell is evaluated before the values are wrapped, so slot_value later reads it as
    // Done, or as #CYCLE! while it is on the current chain.
    for (const std::uint32_t slot : slots) {
        evaluate_slot(ctx, slot);
    }
    return ArgumentValues(ctx, bounds, std::move(slots));
}

} // namespace zellix
