#include "recalc/sheet_recalc.hpp"
#include "recalc/formula_words.hpp"

#include "cell_text/result_format.hpp"
#include "formula/evaluator.hpp"
#include "formula/lookup_index.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zellix {

namespace {

std::uint64_t cell_key(CellAddress cell) { return (std::uint64_t{cell.row} << 32) | cell.col; }

CellAddress key_cell(std::uint64_t key)
{
    return {static_cast<std::uint32_t>(key & 0xffffffffu), static_cast<std::uint32_t>(key >> 32)};
}

bool is_formula(std::string_view raw) { return !raw.empty() && raw.front() == '='; }

bool is_cycle(const CellValue& value) { return value.is_error() && value.as_error() == ErrorKind::Cycle; }

// Without any explicit format, only these calls give a formula a format of
// its own (a date or a time), so other formulas need no parsing.
bool may_imply_format_alone(std::string_view formula)
{
    static constexpr std::string_view date_and_time_words[] = {"DATE", "TIME", "TODAY", "NOW"};
    return contains_any_word_ignoring_case(formula, date_and_time_words);
}

// The dirty cells an update may evaluate one by one; past this share of the
// sheet's cells a whole evaluation costs no more.
std::size_t most_dirty_cells(std::size_t sheet_cells) { return sheet_cells / 4 + 64; }

} // namespace

SheetRecalc::SheetRecalc()
    : raw_(std::make_shared<SheetCells>()), formats_(std::make_shared<SheetFormats>()),
      display_formats_(std::make_shared<SheetFormats>()), values_(std::make_shared<SheetValues>()),
      inference_templates_(std::make_unique<FormulaTemplates>())
{
}

SheetRecalc::SheetRecalc(SheetRecalc&&) noexcept = default;
SheetRecalc& SheetRecalc::operator=(SheetRecalc&&) noexcept = default;
SheetRecalc::~SheetRecalc() = default;

void SheetRecalc::load(SheetContents contents)
{
    raw_ = std::make_shared<SheetCells>(std::move(contents.raw));
    formats_ = std::make_shared<SheetFormats>(std::move(contents.formats));
    inference_templates_ = std::make_unique<FormulaTemplates>();
    build_format_index();
    evaluate_whole(true);

    std::vector<SheetFormats::Entry> display;
    display.reserve(formats_->size());
    std::size_t next_format = 0;
    for (std::size_t i = 0; i < raw_->size(); ++i) {
        const CellAddress cell = raw_->key_at(i);
        // Formats of cells without text come first where they sort.
        while (next_format < formats_->size() && row_major_less(formats_->key_at(next_format), cell)) {
            display.push_back({formats_->key_at(next_format), formats_->value_at(next_format)});
            ++next_format;
        }
        if (next_format < formats_->size() && formats_->key_at(next_format) == cell) {
            display.push_back({cell, formats_->value_at(next_format)});
            ++next_format;
            continue;
        }
        // The walk found no format of the cell's own.
        const NumberFormat format = implied_format_of(raw_->value_at(i));
        if (!format.is_none()) {
            display.push_back({cell, format});
        }
    }
    for (; next_format < formats_->size(); ++next_format) {
        display.push_back({formats_->key_at(next_format), formats_->value_at(next_format)});
    }
    display_formats_ = std::make_shared<SheetFormats>(SheetFormats::from_entries(std::move(display)));
    dependents_.build(*raw_);
}

void SheetRecalc::evaluate_whole(bool keys_changed)
{
    // The context indexes the cells' keys and keeps the formulas' shapes:
    // while the keys stay, it serves again.
    if (keys_changed || !context_) {
        context_ = std::make_unique<EvalContext>(*raw_);
    }
    values_ = std::make_shared<SheetValues>(recalculate(*context_));
    const auto values = values_->values();
    has_cycles_ = std::any_of(values.begin(), values.end(), is_cycle);
}

void SheetRecalc::build_format_index()
{
    std::vector<CellFormatEntry> entries;
    entries.reserve(formats_->size());
    for (std::size_t i = 0; i < formats_->size(); ++i) {
        const CellAddress cell = formats_->key_at(i);
        entries.push_back({cell.col, cell.row, formats_->value_at(i)});
    }
    format_index_ = FormatIndex(std::move(entries));
}

NumberFormat SheetRecalc::display_format_of(CellAddress cell, std::string_view raw)
{
    if (const NumberFormat* own = formats_->find(cell)) {
        return *own;
    }
    return implied_format_of(raw);
}

NumberFormat SheetRecalc::implied_format_of(std::string_view raw)
{
    if (!is_formula(raw)) {
        return NumberFormat::none();
    }
    const std::string_view formula = raw.substr(1);
    if (format_index_.size() == 0 && !may_imply_format_alone(formula)) {
        return NumberFormat::none();
    }
    const auto parsed = inference_templates_->parse(formula);
    if (!parsed) {
        return NumberFormat::none();
    }
    return from_inferred_format(infer_node_format(parsed->tree(), format_index_));
}

void SheetRecalc::set_display_format(CellAddress cell, std::string_view raw)
{
    const NumberFormat format = display_format_of(cell, raw);
    if (format.is_none()) {
        display_formats_->erase(cell);
    } else {
        display_formats_->insert_or_assign(cell, format);
    }
}

RecalcChanges SheetRecalc::update(std::span<const CellContent> cells)
{
    CellKeySet touched;
    std::vector<CellAddress> text_changed;
    std::vector<CellAddress> format_changed;
    const bool keys_changed = patch_contents(cells, text_changed, format_changed);
    if (text_changed.empty() && format_changed.empty()) {
        return {};
    }
    if (!format_changed.empty()) {
        build_format_index();
    }
    CellKeySet dirty;
    const bool too_many = mark_dirty(text_changed, dirty);
    update_display_formats(text_changed, format_changed, touched);
    if (too_many || has_cycles_) {
        // Values around a cycle depend on the order of a whole pass, which
        // an edit elsewhere can change: such sheets are always evaluated whole.
        return finish(touched, evaluate_whole_noting_changes(keys_changed), format_changed);
    }
    const bool cycles = evaluate_dirty(dirty, keys_changed, touched);
    // The dirty evaluation made the context again if the keys changed.
    return finish(touched, cycles ? evaluate_whole_noting_changes(false) : std::vector<std::uint64_t>{},
                  format_changed);
}

// The values keep one entry per raw text.
bool SheetRecalc::patch_contents(std::span<const CellContent> cells, std::vector<CellAddress>& text_changed,
                                 std::vector<CellAddress>& format_changed)
{
    bool keys_changed = false;
    for (const CellContent& content : cells) {
        const CellAddress cell = content.cell;
        const std::string* old_raw = raw_->find(cell);
        if (old_raw == nullptr ? !content.raw.empty() : *old_raw != content.raw) {
            if (content.raw.empty()) {
                raw_->erase(cell);
                values_->erase(cell);
            } else {
                if (old_raw == nullptr) {
                    values_->insert_or_assign(cell, CellValue{});
                }
                raw_->insert_or_assign(cell, content.raw);
            }
            keys_changed = keys_changed || old_raw == nullptr || content.raw.empty();
            text_changed.push_back(cell);
            dependents_.add_formula(cell, content.raw);
        }
        const NumberFormat* old_format = formats_->find(cell);
        const bool has_format = content.format.kind != NumberFormatKind::General && !content.format.is_none();
        if (old_format == nullptr ? has_format : !has_format || !(*old_format == content.format)) {
            if (has_format) {
                formats_->insert_or_assign(cell, content.format);
            } else {
                formats_->erase(cell);
            }
            format_changed.push_back(cell);
        }
    }
    return keys_changed;
}

// The cells whose values may change: the edited ones, the volatile formulas,
// and every formula that reads one of them, transitively.
bool SheetRecalc::mark_dirty(const std::vector<CellAddress>& text_changed, CellKeySet& dirty)
{
    std::vector<CellAddress> queue;
    const std::size_t most = most_dirty_cells(raw_->size());
    bool too_many = false;
    const auto mark = [&](CellAddress cell) {
        if (!too_many && dirty.insert(cell_key(cell))) {
            queue.push_back(cell);
            too_many = too_many || dirty.size() > most;
        }
    };
    for (const CellAddress cell : text_changed) {
        mark(cell);
    }
    if (!text_changed.empty()) {
        for (const CellAddress cell : dependents_.volatile_cells()) {
            mark(cell);
        }
    }
    while (!queue.empty() && !too_many) {
        const CellAddress cell = queue.back();
        queue.pop_back();
        // A cell that many formulas read (a lookup table's) settles it at once.
        if (!dependents_.for_each_dependent_within(cell, most, mark)) {
            too_many = true;
            break;
        }
    }
    return too_many;
}

// Display formats: the edited texts, the cells whose own format changed,
// and the formulas that read a cell whose format changed.
void SheetRecalc::update_display_formats(const std::vector<CellAddress>& text_changed,
                                         const std::vector<CellAddress>& format_changed,
                                         CellKeySet& touched)
{
    std::vector<CellAddress> display_cells = text_changed;
    for (const CellAddress cell : format_changed) {
        display_cells.push_back(cell);
        dependents_.for_each_dependent(cell, [&](CellAddress dependent) { display_cells.push_back(dependent); });
    }
    for (const CellAddress cell : display_cells) {
        if (touched.insert(cell_key(cell))) {
            const std::string* raw = raw_->find(cell);
            set_display_format(cell, raw != nullptr ? std::string_view(*raw) : std::string_view());
        }
    }
}

// Evaluates the dirty cells again, over the kept values of all others.
bool SheetRecalc::evaluate_dirty(const CellKeySet& dirty, bool keys_changed,
                                 CellKeySet& touched)
{
    if (keys_changed || !context_) {
        context_ = std::make_unique<EvalContext>(*raw_);
    } else {
        context_->lookups = std::make_unique<LookupIndexCache>();
    }
    EvalContext& ctx = *context_;
    ctx.values = std::move(values_->mutable_values());
    std::fill(ctx.state.begin(), ctx.state.end(), CellState::Done);
    std::vector<CellAddress> order;
    order.reserve(dirty.size());
    for (const std::uint64_t key : dirty) {
        const CellAddress cell = key_cell(key);
        touched.insert(key);
        const std::uint32_t slot = ctx.index.find(cell.col, cell.row);
        if (slot == CellIndex::no_slot) {
            continue;
        }
        ctx.state[slot] = CellState::Pending;
        ctx.values[slot] = CellValue{};
        order.push_back(cell);
    }
    // A lambda, not the function's address, so that the comparison is inlined.
    std::sort(order.begin(), order.end(), [](CellAddress a, CellAddress b) { return row_major_less(a, b); });
    bool cycles = false;
    for (const CellAddress cell : order) {
        cycles = cycles || is_cycle(evaluate_cell(ctx, cell.col, cell.row));
    }
    values_->mutable_values() = std::move(ctx.values);
    ctx.values.clear();
    return cycles;
}

std::vector<std::uint64_t> SheetRecalc::evaluate_whole_noting_changes(bool keys_changed)
{
    // The kept values have one entry per raw text already, as the new ones.
    const std::shared_ptr<SheetValues> before = values_;
    evaluate_whole(keys_changed);
    std::vector<std::uint64_t> changed;
    for (std::size_t i = 0; i < values_->size(); ++i) {
        if (!(before->value_at(i) == values_->value_at(i))) {
            changed.push_back(cell_key(values_->key_at(i)));
        }
    }
    return changed;
}

RecalcChanges SheetRecalc::finish(const CellKeySet& touched,
                                  const std::vector<std::uint64_t>& whole_changed,
                                  const std::vector<CellAddress>& format_changed)
{
    // Keys order cells row by row, then by column.
    std::vector<std::uint64_t> keys(touched.begin(), touched.end());
    for (const CellAddress cell : format_changed) {
        keys.push_back(cell_key(cell));
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint64_t> all;
    all.reserve(keys.size() + whole_changed.size());
    std::merge(keys.begin(), keys.end(), whole_changed.begin(), whole_changed.end(), std::back_inserter(all));
    all.erase(std::unique(all.begin(), all.end()), all.end());
    RecalcChanges changes;
    changes.cells.reserve(all.size());
    for (const std::uint64_t key : all) {
        changes.cells.push_back(key_cell(key));
    }
    return changes;
}

} // namespace zellix
