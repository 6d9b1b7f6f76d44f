/*
 * Shortens text to a width. It returns the text whole when it fits. It returns nothing when the
 * width is not positive or when even the ellipsis alone overflows. Otherwise it bisects over
 * grapheme boundaries for the longest start that still fits with the ellipsis appended, then drops
 * trailing spaces before adding the ellipsis.
 */
#include "varo_ui_widgets/text_fit.hpp"

#include <cmath>
#include <vector>

#include "varo_text_edit/text_boundaries.hpp"

namespace varo_ui::widget {
namespace {

constexpr std::string_view ellipsis = "\xE2\x80\xA6";

} // namespace

std::string fit_text(const text_render::TextRenderer& renderer, std::string_view text, double size,
                     const scene::TextStyle& style, double width)
{
    // Written as a negation so that a NaN width also returns empty, which a plain width <= 0 test
    // would let through.
    if (!(width > 0)) {
        return {};
    }
    if (renderer.measure_styled(text, size, style) <= width) {
        return std::string(text);
    }
    if (renderer.measure_styled(ellipsis, size, style) > width) {
        return {};
    }
    // The longest start that fits with the ellipsis, found by bisection
    // over the grapheme boundaries (a longer start is never narrower).
    std::vector<std::size_t> cuts{0};
    for (std::size_t at = 0; at < text.size();) {
        at = text_edit::next_grapheme(text, at);
        cuts.push_back(at);
    }
    const auto fits = [&](std::size_t cut) {
        std::string candidate(text.substr(0, cut));
        candidate += ellipsis;
        return renderer.measure_styled(candidate, size, style) <= width;
    };
    std::size_t low = 0;
    // cuts[0] is 0, and a cut of 0 measures the ellipsis alone, which was checked above, so low
    // starts at a cut that fits.
    std::size_t high = cuts.size() - 1;
    while (low < high) {
        // Rounding up keeps middle above low, so low = middle always narrows the range. For
        // example, low 2 and high 3 try cut 3 instead of looping on 2.
        const std::size_t middle = (low + high + 1) / 2;
        if (fits(cuts[middle])) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    std::string out(text.substr(0, cuts[low]));
    // No space before the ellipsis.
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    out += ellipsis;
    return out;
}

} // namespace varo_ui::widget
