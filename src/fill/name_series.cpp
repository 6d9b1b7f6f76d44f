/*
 * Continues runs of month and weekday names. fill_name_series trims each source's text and tries
 * the four lists in turn; the first list that holds every text gives their indexes. name_step
 * turns those indexes into one step, taken modulo the list's length. Each target then walks on
 * from the last source's index, wrapping around the list.
 */
#include "fill/name_series.hpp"

#include <string>

#include "base/unicode_text.hpp"

namespace zellix {

namespace {

// The index of every text in `names`, or nothing when one is not there.
std::optional<std::vector<std::size_t>> indexes_in(std::span<const std::string_view> names,
                                                   std::span<const std::string> texts)
{
    std::vector<std::size_t> indexes;
    indexes.reserve(texts.size());
    for (const std::string& t : texts) {
        std::size_t i = 0;
        // The search is ASCII case-insensitive and takes the first matching entry.
        while (i < names.size() && !text::ascii_iequals(t, names[i])) {
            ++i;
        }
        if (i == names.size()) {
            return std::nullopt;
        }
        indexes.push_back(i);
    }
    return indexes;
}

std::size_t name_step(std::span<const std::size_t> indexes, std::size_t length) noexcept
{
    if (indexes.size() < 2) {
        return 1;
    }
    // The difference wraps around the list: from Nov (10) to Jan (0) in 12 names is (0 + 12 - 10)
    // % 12 = 2.
    const auto difference = [length](std::size_t from, std::size_t to) { return (to + length - from) % length; };
    const std::size_t step = difference(indexes[0], indexes[1]);
    for (std::size_t i = 1; i < indexes.size(); ++i) {
        if (difference(indexes[i - 1], indexes[i]) != step) {
            return 1;
        }
    }
    // Uneven steps, and a repeated name (step 0), both fall back to a step of one.
    return step == 0 ? 1 : step;
}

} // namespace

std::optional<std::vector<FilledCell>> fill_name_series(std::span<const FillSource> sources,
                                                        std::size_t target_count)
{
    if (sources.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    texts.reserve(sources.size());
    for (const FillSource& s : sources) {
        texts.emplace_back(text::trim_white_space(fill_source_text(s)));
    }
    // Short lists come first, so a run of "May", which both month lists hold, matches the short
    // month list.
    const std::span<const std::string_view> lists[] = {short_month_names, long_month_names, short_day_names,
                                                       long_day_names};
    for (const std::span<const std::string_view> names : lists) {
        const auto indexes = indexes_in(names, texts);
        if (!indexes) {
            continue;
        }
        const std::size_t length = names.size();
        const std::size_t step = name_step(*indexes, length);
        std::vector<FilledCell> cells;
        cells.reserve(target_count);
        for (std::size_t j = 0; j < target_count; ++j) {
            // (last + step * (j + 1)) mod length, kept exact by reducing first.
            const std::size_t index = (indexes->back() + step * ((j % length) + 1)) % length;
            // The name is written as the list spells it, so "jan" continues as "Feb".
            cells.push_back({std::string(names[index]), sources[j % sources.size()].format});
        }
        return cells;
    }
    return std::nullopt;
}

} // namespace zellix
