#include "grid/fitted_widths.hpp"

#include "cell_text/value_display.hpp"
#include "grid/grid_view.hpp"

#include <algorithm>
#include <string>

namespace zellix {

using namespace grid_metrics;

namespace {

// The most texts the cache keeps before it starts over.
constexpr std::size_t most_cached_widths = 1 << 16;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The characters number formats put next to digits, checked as neighbours
// of digits before anything is kept under its "0" form.
constexpr std::string_view number_neighbours[] = {",", ".", "%", "$", "€", "£", "¥", " ", "-", "+", "(", ")", ":",
                                                  "/", "E", "e", "A", "P", "M", "∞"};

bool printable_ascii(char c) { return c >= 0x20 && c <= 0x7E; }

// The character of `text` at `at`: one printable ASCII byte or one of the
// number formats' characters; empty for anything else.
std::string_view character_at(std::string_view text, std::size_t at)
{
    if (printable_ascii(text[at])) {
        return text.substr(at, 1);
    }
    for (const std::string_view neighbour : number_neighbours) {
        if (text.substr(at, neighbour.size()) == neighbour) {
            return text.substr(at, neighbour.size());
        }
    }
    return {};
}

std::string zero_form(std::string_view text)
{
    std::string zeros(text);
    for (char& c : zeros) {
        if (is_digit(c)) {
            c = '0';
        }
    }
    return zeros;
}

// Whether every digit measures as "0" does right before and right after
// `neighbour` (not a digit).
bool digits_interchangeable_beside(std::string_view neighbour, const varo_ui::text_render::TextRenderer& renderer,
                                   double size)
{
    const std::string after(neighbour);
    const double zero_before = renderer.measure("0" + after, size);
    const double zero_after = renderer.measure(after + "0", size);
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (renderer.measure(digit + after, size) != zero_before || renderer.measure(after + digit, size) != zero_after) {
            return false;
        }
    }
    return true;
}

// Whether writing any digit as "0" never changes the width of a text made
// of digits and number formats' characters: single digits, digit pairs and
// every digit beside each of those characters, in both orders, measure as
// their "0" forms. (The renderer shapes pairs of neighbours; nothing wider
// reaches across a digit.)
bool digits_are_interchangeable(const varo_ui::text_render::TextRenderer& renderer, double size)
{
    const double zero = renderer.measure("0", size);
    const double zeros = renderer.measure("00", size);
    for (char a = '0'; a <= '9'; ++a) {
        if (renderer.measure(std::string(1, a), size) != zero) {
            return false;
        }
        for (char b = '0'; b <= '9'; ++b) {
            if (renderer.measure(std::string{a, b}, size) != zeros) {
                return false;
            }
        }
    }
    for (const std::string_view neighbour : number_neighbours) {
        if (!digits_interchangeable_beside(neighbour, renderer, size)) {
            return false;
        }
    }
    return true;
}

// The number formats' characters passed with the digits themselves; other
// printable ASCII characters are checked when first met beside a digit.
bool interchangeable_beside(TextWidthCache& cache, std::string_view neighbour,
                           const varo_ui::text_render::TextRenderer& renderer)
{
    if (neighbour.size() > 1) {
        return true;
    }
    DigitNeighbour& known = cache.ascii_digit_neighbours[static_cast<unsigned char>(neighbour.front())];
    if (known == DigitNeighbour::unchecked) {
        known = digits_interchangeable_beside(neighbour, renderer, cache.size) ? DigitNeighbour::alike
                                                                               : DigitNeighbour::unlike;
    }
    return known == DigitNeighbour::alike;
}

// Whether the text measures as its "0" form: each character beside a digit
// is one every digit measures beside as "0" does.
bool zero_form_measures_alike(TextWidthCache& cache, std::string_view text,
                              const varo_ui::text_render::TextRenderer& renderer)
{
    std::string_view before;
    bool after_digit = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view character = character_at(text, at);
        if (character.empty()) {
            return false;
        }
        const bool digit = is_digit(character.front());
        if (digit && !before.empty() && !after_digit && !interchangeable_beside(cache, before, renderer)) {
            return false;
        }
        if (!digit && after_digit && !interchangeable_beside(cache, character, renderer)) {
            return false;
        }
        before = character;
        after_digit = digit;
        at += character.size();
    }
    return true;
}

} // namespace

double TextWidthCache::measure(std::string_view text, const varo_ui::text_render::TextRenderer& renderer,
                               double text_size)
{
    const void* current = renderer.shaper().get();
    if (current != shaper || text_size != size) {
        shaper = current;
        size = text_size;
        widths.clear();
        ascii_digit_neighbours.fill(DigitNeighbour::unchecked);
        digits_interchangeable = digits_are_interchangeable(renderer, text_size);
    }
    std::string key = digits_interchangeable && zero_form_measures_alike(*this, text, renderer) ? zero_form(text)
                                                                                        : std::string(text);
    if (const auto found = widths.find(key); found != widths.end()) {
        return found->second;
    }
    if (widths.size() >= most_cached_widths) {
        widths.clear();
    }
    const double width = renderer.measure(key, text_size);
    widths.emplace(std::move(key), width);
    return width;
}

namespace {

// The text a cell shows, as the fit measures it (its raw input and format
// given); empty when it shows none.
std::string shown_text(const GridView& view, std::size_t value_index, const std::string* raw,
                       const NumberFormat* format)
{
    const CellValue& value = view.values->value_at(value_index);
    if (value.is_empty()) {
        return {};
    }
    if (view.formula_view) {
        return raw != nullptr ? *raw : std::string();
    }
    return format_cell_value(value, format != nullptr ? *format : NumberFormat::general(),
                             raw != nullptr ? std::string_view(*raw) : std::string_view());
}

double column_padding(double scale) { return 12 * scale; } // 6s of space on each side

// Whether a column whose widest text is `width` wide is fitted wider than
// the default.
bool widens_column(double width, double scale)
{
    return width > 0 && width + column_padding(scale) > default_column_width * scale;
}

// The width of the cell's text when it would widen its column, else 0: a
// narrower text never decides a column's width, so it is not kept.
double measured_width(GridView& view, std::size_t value_index, const std::string* raw, const NumberFormat* format,
                      const varo_ui::text_render::TextRenderer& text, double text_size)
{
    const std::string shown = shown_text(view, value_index, raw, format);
    const double width = shown.empty() ? 0.0 : view.fit.text_widths.measure(shown, text, text_size);
    return widens_column(width, view.scale) ? width : 0.0;
}

void measure_everything(GridView& view, const varo_ui::text_render::TextRenderer& text, double text_size)
{
    FitState& fit = view.fit;
    fit.columns.clear();
    std::size_t next_raw = 0;
    std::size_t next_format = 0;
    for (std::size_t i = 0; i < view.values->size(); ++i) {
        const CellAddress cell = view.values->key_at(i);
        const double width = measured_width(view, i, view.raw_inputs->find_walking(next_raw, cell),
                                            view.formats->find_walking(next_format, cell), text, text_size);
        if (width <= 0) {
            continue;
        }
        ColumnTextWidths& column = fit.columns[cell.col];
        column.by_row[cell.row] = width;
        column.widest = std::max(column.widest, width);
    }
}

// Where the last cell measured again was found in each map: changed cells
// come in row-major runs, and each is searched for from the one before it.
struct MapCursors {
    std::size_t value = 0;
    std::size_t raw = 0;
    std::size_t format = 0;
};

void measure_again(GridView& view, CellAddress cell, MapCursors& at, const varo_ui::text_render::TextRenderer& text,
                   double text_size)
{
    const bool has_value = view.values->find_from(at.value, cell) != nullptr;
    const std::string* raw = nullptr;
    if (has_value && view.values->shares_keys_with(*view.raw_inputs)) {
        raw = &view.raw_inputs->value_at(at.value);
    } else if (has_value) {
        raw = view.raw_inputs->find_from(at.raw, cell);
    }
    const double width =
        has_value ? measured_width(view, at.value, raw, view.formats->find_from(at.format, cell), text, text_size)
                  : 0.0;
    auto found = view.fit.columns.find(cell.col);
    if (found == view.fit.columns.end()) {
        if (width > 0) {
            ColumnTextWidths& column = view.fit.columns[cell.col];
            column.by_row[cell.row] = width;
            column.widest = width;
        }
        return;
    }
    ColumnTextWidths& column = found->second;
    double old_width = 0;
    if (const auto row = column.by_row.find(cell.row); row != column.by_row.end()) {
        old_width = row->second;
        if (width > 0) {
            row->second = width;
        } else {
            column.by_row.erase(row);
        }
    } else if (width > 0) {
        column.by_row[cell.row] = width;
    }
    if (width >= column.widest) {
        column.widest = width;
    } else if (old_width >= column.widest) {
        // The widest text got narrower or went: look at the column again.
        column.widest = 0;
        for (const auto& [row, kept] : column.by_row) {
            column.widest = std::max(column.widest, kept);
        }
    }
    if (column.by_row.empty()) {
        view.fit.columns.erase(found);
    }
}

} // namespace

void fit_column_widths(GridView& view, const varo_ui::text_render::TextRenderer& text, double text_size)
{
    FitState& fit = view.fit;
    const void* shaper = text.shaper().get();
    if (fit.measure_all || fit.measured_size != text_size || fit.measured_formula_view != view.formula_view
        || fit.measured_with != shaper || fit.measured_scale != view.scale) {
        measure_everything(view, text, text_size);
    } else {
        MapCursors at;
        for (const CellAddress cell : fit.changed) {
            measure_again(view, cell, at, text, text_size);
        }
    }
    fit.measure_all = false;
    fit.changed.clear();
    fit.measured_size = text_size;
    fit.measured_formula_view = view.formula_view;
    fit.measured_with = shaper;
    fit.measured_scale = view.scale;

    const double s = view.scale;
    view.fitted_widths.clear();
    for (const auto& [col, column] : fit.columns) {
        if (view.column_widths.contains(col) || !widens_column(column.widest, s)) {
            continue;
        }
        view.fitted_widths[col] =
            std::clamp(column.widest + column_padding(s), default_column_width * s, widest_fitted_column * s);
    }
    relayout_grid(view);
    view.layout_dirty = false;
}

} // namespace zellix
