#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formula/cell_index.hpp"
#include "formula/cell_map.hpp"
#include "formula/cell_value.hpp"

namespace zellix {

class FormulaTemplates;
class LookupIndexCache;

// Where a stored cell stands in the current pass.
enum class CellState : std::uint8_t {
    Pending,    // not evaluated yet
    Evaluating, // its formula is being evaluated: on the current chain of references
    Done,       // its value is in the cache
};

// How a pass keeps long chains of references off the thread's stack. A
// formula that references a cell not yet computed evaluates it right away,
// inside its own evaluation, as long as the stack in use stays below a soft
// budget. Past it the evaluation is suspended: every evaluation under way
// returns at once (evaluate_slot and eval_expression give a placeholder error
// and start nothing new, formulas store nothing), the driver computes the
// referenced cell first from a fresh stack, and then evaluates the suspended
// formulas again from their start. Their cells stay marked Evaluating
// meanwhile, and cells are still computed in the order of the recursive
// definition, so the values, #CYCLE! included, are those of plain recursion.
struct PassControl {
    static constexpr std::uint32_t no_slot = UINT32_MAX;

    enum class Suspension : std::uint8_t {
        None,
        NeedCell,         // compute `needed` first, then the unwound cells
        RestartInnermost, // an expression ran out of stack: evaluate its cell again on a fresh stack
        TooDeep,          // the segment's own formula nests beyond the hard budget
    };

    // Stack bytes a segment may use before references suspend, and before
    // an expression restarts its cell. With them a pass needs a thread stack
    // of 1 MiB: parsing runs below the soft budget, and the hard budget leaves
    // room for one level of function code beyond it. A formula nested past
    // the hard budget on a fresh stack is #ERROR! (the parser's nesting bound
    // keeps every formula well inside it). Tests lower the soft budget to
    // force suspensions.
    std::uintptr_t soft_budget = 160 * 1024;
    std::uintptr_t hard_budget = 640 * 1024;

    bool in_pass = false;
    // The stack addresses (the stack grows down) below which a reference to
    // an uncomputed formula suspends, and below which an expression restarts
    // its own cell from a fresh stack.
    std::uintptr_t soft_limit = 0;
    std::uintptr_t hard_limit = 0;
    // The cell whose evaluation started on the driver's fresh stack, and the
    // cell whose formula is being evaluated right now.
    std::uint32_t segment_base = no_slot;
    std::uint32_t current = no_slot;
    // The driver's stack of cells to compute (the last first).
    std::vector<std::uint32_t> work;
    // Cells whose evaluation a suspension unwound, innermost first, and the
    // cell that must be computed before them (none: restart the innermost).
    std::vector<std::uint32_t> unwound;
    std::uint32_t needed = no_slot;
    Suspension suspension = Suspension::None;
};

// One evaluation of one sheet. `cache` and `evaluating` of the recursive
// definition live in two arrays parallel to the sheet's cells: a cell is in
// the cache when its state is Done (its value in `values`), and in the
// evaluating set when its state is Evaluating. Cells without stored text have
// no slot and are never recorded.
struct EvalContext {
    EvalContext();
    explicit EvalContext(const SheetCells& sheet);
    EvalContext(EvalContext&&) noexcept;
    EvalContext& operator=(EvalContext&&) noexcept;
    ~EvalContext();

    const SheetCells* cells = nullptr;
    SheetValues::Values values;
    std::vector<CellState> state;

    CellIndex index;
    PassControl control;
    // Parse trees shared by formulas of the same shape.
    std::unique_ptr<FormulaTemplates> templates;
    // Per-pass indexes of lookup tables (built when they pay off).
    std::unique_ptr<LookupIndexCache> lookups;
    // Lists of slots that range arguments have finished with, kept for the
    // next ranges instead of allocating anew (at most as many as reserved,
    // so that handing one back never allocates).
    mutable std::vector<std::vector<std::uint32_t>> spare_slot_lists;
};

} // namespace zellix
