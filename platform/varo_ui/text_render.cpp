/*
 * Measures text through a shared shaper and records text runs, with their measured width, into a
 * scene. TextRenderer rejects empty text and unusable sizes before the shaper is asked. The draw
 * variants build a style and pass it to draw_text_styled, which measures and then records. The
 * fixed-width shaper multiplies the character count by the size and by its advance.
 */
#include "varo_ui/text_render.hpp"

#include <cmath>
#include <string>
#include <utility>

namespace varo_ui::text_render {

std::size_t count_chars(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text) {
        // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so "é" (two bytes) counts
        // as 1 and "ab" counts as 2.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

double FixedWidthShaper::measure(std::string_view text, double size, const scene::TextStyle&) const
{
    if (!std::isfinite(size) || size <= 0) {
        return 0;
    }
    // For example "abc" at size 10 with the default 0.6 gives 3 × 10 × 0.6 = 18.
    return static_cast<double>(count_chars(text)) * size * advance_em_;
}

// A null shaper is replaced by a FixedWidthShaper, so shaper_ is never null and measure_styled can
// call it without checking.
TextRenderer::TextRenderer(std::shared_ptr<const TextShaper> shaper)
    : shaper_(shaper ? std::move(shaper) : std::make_shared<FixedWidthShaper>())
{
}

TextRenderer TextRenderer::fixed_width(double advance_em)
{
    return TextRenderer(std::make_shared<FixedWidthShaper>(advance_em));
}

double TextRenderer::measure(std::string_view text, double size) const
{
    return measure_styled(text, size, {});
}

double TextRenderer::measure_styled(std::string_view text, double size, const scene::TextStyle& style) const
{
    // Empty text and a size that is NaN, infinite, zero or negative give 0 without calling the
    // shaper, so shapers never see those inputs.
    if (text.empty() || !std::isfinite(size) || size <= 0) {
        return 0;
    }
    return shaper_->measure(text, size, style);
}

double TextRenderer::draw_text(scene::Scene& scene, std::string_view text, double size, Color color,
                               const Transform& transform, Point origin) const
{
    return draw_text_styled(scene, text, size, color, transform, {}, origin);
}

double TextRenderer::draw_text_weighted(scene::Scene& scene, std::string_view text, double size, Color color,
                                        const Transform& transform, bool monospace, scene::FontWeight weight,
                                        Point origin) const
{
    // Starts from the default style, so italic and underline stay off.
    scene::TextStyle style;
    style.weight = weight;
    style.monospace = monospace;
    return draw_text_styled(scene, text, size, color, transform, style, origin);
}

double TextRenderer::draw_text_styled(scene::Scene& scene, std::string_view text, double size, Color color,
                                      const Transform& transform, const scene::TextStyle& style,
                                      Point origin) const
{
    const double width = measure_styled(text, size, style);
    // Only empty text records nothing. Non-empty text with a bad size is still recorded, with
    // width 0.
    if (text.empty()) {
        return width;
    }
    scene.text(scene::TextRun{transform, std::string(text), size, style, color, origin, width});
    return width;
}

} // namespace varo_ui::text_render
