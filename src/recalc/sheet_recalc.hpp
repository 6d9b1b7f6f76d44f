#pragma once
// The active sheet as read and evaluated, kept between refreshes so that an
// edit costs what it changed: the new contents of the edited cells are
// patched in, and only the formulas that read them (directly or through
// other formulas) are evaluated again. The values are those a whole
// evaluation of the sheet gives: when the cells to evaluate again are too
// many, or a cycle is involved (whose values depend on the order of a whole
// pass), the sheet is evaluated whole.

#include "recalc/cell_key_set.hpp"
#include "recalc/formula_dependents.hpp"
#include "cell_text/format_index.hpp"
#include "cell_text/number_format.hpp"
#include "doc/sheet_cells.hpp"
#include "formula/cell_map.hpp"
#include "formula/eval_context.hpp"
#include "formula/formula_templates.hpp"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zellix {

// A cell as the document now holds it.
struct CellContent {
    CellAddress cell;
    std::string raw;                               // empty: no text
    NumberFormat format = NumberFormat::general(); // general: no format of its own
};

// What an update changed: the cells whose raw text, display format or
// value may differ, in row-major order, each once.
struct RecalcChanges {
    std::vector<CellAddress> cells;
};

class SheetRecalc {
public:
    SheetRecalc();
    SheetRecalc(SheetRecalc&&) noexcept;
    SheetRecalc& operator=(SheetRecalc&&) noexcept;
    ~SheetRecalc();

    // Takes a sheet as read and evaluates it whole.
    void load(SheetContents contents);
    // Patches in the cells' new contents and evaluates what they can change.
    RecalcChanges update(std::span<const CellContent> cells);

    // The raw texts, the explicit formats, the display formats (explicit,
    // else inferred for formulas) and the values. Updates change them in
    // place; a load makes new ones.
    const std::shared_ptr<SheetCells>& raw() const noexcept { return raw_; }
    const std::shared_ptr<SheetFormats>& formats() const noexcept { return formats_; }
    const std::shared_ptr<SheetFormats>& display_formats() const noexcept { return display_formats_; }
    const std::shared_ptr<SheetValues>& values() const noexcept { return values_; }

private:
    // The steps of an update, in order.
    // Writes the changed texts and formats; tells whether a cell gained or
    // lost its text (the cells' keys changed).
    bool patch_contents(std::span<const CellContent> cells, std::vector<CellAddress>& text_changed,
                        std::vector<CellAddress>& format_changed);
    // Marks the cells whose values may change; tells whether they are too
    // many to evaluate one by one.
    bool mark_dirty(const std::vector<CellAddress>& text_changed, CellKeySet& dirty);
    void update_display_formats(const std::vector<CellAddress>& text_changed,
                                const std::vector<CellAddress>& format_changed,
                                CellKeySet& touched);
    // Evaluates the dirty cells over the kept values; tells whether one
    // came out #CYCLE!.
    bool evaluate_dirty(const CellKeySet& dirty, bool keys_changed,
                        CellKeySet& touched);

    // Evaluates every cell; the context is made again when the cells' keys
    // changed since it was.
    void evaluate_whole(bool keys_changed);
    // The same during an update; gives the keys of the cells whose values
    // it changed, in row-major order.
    std::vector<std::uint64_t> evaluate_whole_noting_changes(bool keys_changed);
    // The changes: the touched cells, those of a whole evaluation and those
    // whose own format changed.
    RecalcChanges finish(const CellKeySet& touched,
                         const std::vector<std::uint64_t>& whole_changed,
                         const std::vector<CellAddress>& format_changed);
    void build_format_index();
    // The display format of a cell from its raw text: its own format, else
    // the one its formula implies; none when neither.
    NumberFormat display_format_of(CellAddress cell, std::string_view raw);
    // The format a formula implies; none for other texts.
    NumberFormat implied_format_of(std::string_view raw);
    void set_display_format(CellAddress cell, std::string_view raw);

    std::shared_ptr<SheetCells> raw_;
    std::shared_ptr<SheetFormats> formats_;
    std::shared_ptr<SheetFormats> display_formats_;
    std::shared_ptr<SheetValues> values_;
    FormatIndex format_index_;
    FormulaDependents dependents_;
    std::unique_ptr<EvalContext> context_;
    std::unique_ptr<FormulaTemplates> inference_templates_;
    // Some value is #CYCLE!.
    bool has_cycles_ = false;
};

} // namespace zellix
