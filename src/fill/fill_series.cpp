/*
 * Picks the first kind of series that accepts a run of source cells and returns its target cells,
 * with the copy cycle as the fallback. The order in fill_series matters: the formula check comes
 * first, so that a run holding any formula is only ever copied; the number series refuses date and
 * time formats, so those reach the date series; names are tried before numbered texts.
 * fill_copy_cycle repeats the sources and moves each formula's relative references by its distance
 * from the target. fill_source_text supplies the text that the name and numbered-text series match
 * against.
 */
#include "fill/fill_series.hpp"

#include <algorithm>
#include <optional>

#include "base/checked_cast.hpp"
#include "base/unicode_text.hpp"
#include "cell_text/reference_rewrite.hpp"
#include "cell_text/saturating_arithmetic.hpp"
#include "fill/date_series.hpp"
#include "fill/linear_series.hpp"
#include "fill/name_series.hpp"
#include "fill/numbered_text_series.hpp"
#include "formula/number_text.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

// A number under a time format is refused here and also by the date series, which takes only
// dates, so it falls through to the later kinds.
bool is_date_or_time(NumberFormat format) noexcept
{
    return format.kind == NumberFormatKind::Date || format.kind == NumberFormatKind::Time;
}

// Numbers under formats other than date and time: a single number repeats,
// more continue linearly. Nothing when a source is not such a number.
std::optional<std::vector<FilledCell>> fill_number_series(std::span<const FillSource> sources,
                                                          std::size_t target_count)
{
    const bool all_numbers = std::all_of(sources.begin(), sources.end(), [](const FillSource& s) {
        return s.value.is_number() && !is_date_or_time(s.format);
    });
    if (!all_numbers) {
        return std::nullopt;
    }
    std::vector<double> values;
    values.reserve(sources.size());
    for (const FillSource& s : sources) {
        values.push_back(s.value.as_number());
    }
    std::vector<FilledCell> cells;
    cells.reserve(target_count);
    for (std::size_t j = 0; j < target_count; ++j) {
        // A single number repeats as it is. Formats cycle through the sources, so target j takes
        // the format of source j mod n.
        const double x = values.size() == 1 ? values[0] : fill_linear_value(values, values.size(), values.size() + j);
        cells.push_back({number_to_raw(x), sources[j % sources.size()].format});
    }
    return cells;
}

} // namespace

std::vector<FilledCell> fill_series(std::span<const FillSource> sources, std::size_t target_count,
                                    std::int64_t column_unit, std::int64_t row_unit)
{
    if (sources.empty() || target_count == 0) {
        return {};
    }
    // One formula anywhere sends the whole run to the copy cycle, numbers included.
    if (std::any_of(sources.begin(), sources.end(), is_formula_text)) {
        return fill_copy_cycle(sources, target_count, column_unit, row_unit);
    }
    if (auto cells = fill_number_series(sources, target_count)) {
        return std::move(*cells);
    }
    if (auto cells = fill_date_series(sources, target_count)) {
        return std::move(*cells);
    }
    if (auto cells = fill_name_series(sources, target_count)) {
        return std::move(*cells);
    }
    if (auto cells = fill_numbered_text_series(sources, target_count)) {
        return std::move(*cells);
    }
    return fill_copy_cycle(sources, target_count, column_unit, row_unit);
}

std::vector<FilledCell> fill_copy_cycle(std::span<const FillSource> sources, std::size_t target_count,
                                        std::int64_t column_unit, std::int64_t row_unit)
{
    if (sources.empty()) {
        return {};
    }
    const auto n = saturating_cast<std::int64_t>(sources.size());
    std::vector<FilledCell> cells;
    cells.reserve(target_count);
    for (std::size_t j = 0; j < target_count; ++j) {
        const FillSource& source = sources[j % sources.size()];
        if (!is_formula_text(source)) {
            cells.push_back({source.raw, source.format});
            continue;
        }
        // The distance in cells from the source to this target.
        const std::int64_t distance =
            saturating_mul(n, saturating_add(saturating_cast<std::int64_t>(j / sources.size()), 1));
        // The units turn the cell distance into a column and a row shift, so a fill down moves
        // only row references.
        cells.push_back({shift_formula_references(source.raw, saturating_mul(distance, column_unit),
                                                  saturating_mul(distance, row_unit)),
                         source.format});
    }
    return cells;
}

bool is_formula_text(const FillSource& source)
{
    // Text that is empty or white space only is never a formula.
    const std::string_view trimmed = text::trim_white_space(source.raw);
    return !trimmed.empty() && trimmed.front() == '=';
}

std::string fill_source_text(const FillSource& source)
{
    // An empty value means there is nothing computed to show, so the trimmed raw text is matched
    // instead.
    if (source.value.is_empty()) {
        return std::string(text::trim_white_space(source.raw));
    }
    return value_to_text(source.value);
}

} // namespace zellix
