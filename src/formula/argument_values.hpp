#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "formula/cell_index.hpp"
#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

namespace zellix {

// Empty and #CYCLE! as values that live for the whole program.
const CellValue& empty_value() noexcept;
const CellValue& cycle_value() noexcept;

// A stored cell's value as the range walk left it: its computed value, or
// #CYCLE! while it is still being evaluated (a cell on the current chain).
inline const CellValue& slot_value(const EvalContext& ctx, std::uint32_t slot) noexcept
{
    return ctx.state[slot] == CellState::Done ? ctx.values[slot] : cycle_value();
}

// The values of one range argument, as the function library sees them.
//
// A range argument stands for every cell of its rectangle, row by row from
// the top, left to right within a row; a position numbers those cells from 0.
// Only stored cells are held (already evaluated, in that order); every other
// position is blank, whose value is Empty. So a range over the whole grid
// costs what its stored cells cost, while COUNTBLANK, AND, TEXTJOIN and the
// criteria functions still see each blank where it stands. Any other argument
// is one value at position 0.
class ArgumentValues {
public:
    explicit ArgumentValues(CellValue single);
    // `slots`: the stored cells of `bounds`, ascending, each evaluated.
    ArgumentValues(const EvalContext& ctx, const RangeBounds& bounds, std::vector<std::uint32_t> slots);
    ArgumentValues(ArgumentValues&&) noexcept = default;
    ArgumentValues& operator=(ArgumentValues&&) noexcept = default;
    // Hands the list of slots back to the context for the next range.
    ~ArgumentValues()
    {
        if (ctx_ != nullptr) {
            give_back_slots();
        }
    }

    // Positions run from 0 to last_position().
    std::uint64_t last_position() const noexcept { return last_position_; }
    // How many positions there are (exact below 2^53).
    double position_count() const noexcept { return static_cast<double>(last_position_) + 1.0; }
    // How many positions are blank (exact below 2^53).
    double blank_count() const noexcept
    {
        const std::size_t stored = stored_count();
        return stored == 0 ? static_cast<double>(last_position_) + 1.0
                           : static_cast<double>(last_position_ - (stored - 1));
    }

    std::size_t stored_count() const noexcept { return ctx_ == nullptr ? 1 : slots_.size(); }
    std::uint64_t stored_position(std::size_t i) const noexcept;
    const CellValue& stored_value(std::size_t i) const noexcept
    {
        return ctx_ == nullptr ? single_ : slot_value(*ctx_, slots_[i]);
    }

    // The value at a position: a stored value, or Empty for a blank.
    const CellValue& at(std::uint64_t position) const noexcept;

    // Walks every position in order: on_value(const CellValue&) for each
    // stored value, on_blanks(std::uint64_t n) for each run of n blank
    // positions. Either returns false to stop the walk early.
    template <typename OnValue, typename OnBlanks>
    void for_each(OnValue&& on_value, OnBlanks&& on_blanks) const
    {
        std::uint64_t next = 0; // the first position not yet walked
        const std::size_t stored = stored_count();
        for (std::size_t i = 0; i < stored; ++i) {
            const std::uint64_t p = stored_position(i);
            if (p > next && !on_blanks(p - next)) {
                return;
            }
            if (!on_value(stored_value(i))) {
                return;
            }
            next = p + 1;
            if (p == last_position_) {
                return;
            }
        }
        if (stored == 0) {
            // Every position is blank: 2^64 of them cannot be counted in one
            // 64-bit run, so the last one is reported apart.
            if (last_position_ > 0 && !on_blanks(last_position_)) {
                return;
            }
            on_blanks(1);
            return;
        }
        if (next <= last_position_) {
            on_blanks(last_position_ - next + 1);
        }
    }

    // Only the stored values, in order; on_value returns false to stop.
    template <typename OnValue>
    void for_each_stored(OnValue&& on_value) const
    {
        const std::size_t stored = stored_count();
        for (std::size_t i = 0; i < stored; ++i) {
            if (!on_value(stored_value(i))) {
                return;
            }
        }
    }

private:
    void give_back_slots() noexcept;

    const EvalContext* ctx_ = nullptr;
    CellValue single_;
    std::vector<std::uint32_t> slots_;
    // The rectangle's top-left corner and width, to number the stored cells.
    std::uint32_t c0_ = 0;
    std::uint32_t r0_ = 0;
    std::uint64_t width_ = 1;
    std::uint64_t last_position_ = 0;
};

// The values of an argument that accepts ranges: for a Range node (corners in
// any order) every stored cell of the rectangle is evaluated in row-major
// order; any other expression gives its one value (a CellRef included).
ArgumentValues argument_values(EvalContext& ctx, const Expr& expr);

// The normalised bounds of a Range node, or of a CellRef as a 1x1 range;
// nothing for any other node.
std::optional<RangeBounds> range_bounds(const Expr& expr);

} // namespace zellix
