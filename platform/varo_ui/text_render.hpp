#pragma once

#include <memory>
#include <string_view>

#include "varo_ui/color.hpp"
#include "varo_ui/geometry.hpp"
#include "varo_ui/scene.hpp"

// Measuring text and recording it into the scene. A TextRenderer asks its
// shaper how wide a text is; the window and the offscreen renderer use the
// Pango shaper of the render library (make_text_renderer), unit tests the
// fixed-width one.
namespace varo_ui::text_render {

// Measures single-line texts in the platform's font.
class TextShaper {
public:
    virtual ~TextShaper() = default;
    // The advance width of `text` at `size` logical units, in logical units.
    virtual double measure(std::string_view text, double size, const scene::TextStyle& style) const = 0;
};

// Every character is `advance_em` times the size wide, whatever it is.
class FixedWidthShaper final : public TextShaper {
public:
    explicit FixedWidthShaper(double advance_em = 0.6) : advance_em_(advance_em) {}
    double measure(std::string_view text, double size, const scene::TextStyle& style) const override;

private:
    double advance_em_;
};

class TextRenderer {
public:
    explicit TextRenderer(std::shared_ptr<const TextShaper> shaper);
    // A renderer over FixedWidthShaper.
    static TextRenderer fixed_width(double advance_em = 0.6);

    // The width of `text` at `size` in the regular style.
    double measure(std::string_view text, double size) const;
    double measure_styled(std::string_view text, double size, const scene::TextStyle& style) const;

    // Record `text` as one run. `transform` maps the run onto the scene; the
    // text's origin (the top-left corner of its em box) is `origin` before
    // that transform. Each returns the measured width.
    double draw_text(scene::Scene& scene, std::string_view text, double size, Color color,
                     const Transform& transform, Point origin = {}) const;
    // With a weight, monospaced when `monospace` is set.
    double draw_text_weighted(scene::Scene& scene, std::string_view text, double size, Color color,
                              const Transform& transform, bool monospace, scene::FontWeight weight,
                              Point origin = {}) const;
    double draw_text_styled(scene::Scene& scene, std::string_view text, double size, Color color,
                            const Transform& transform, const scene::TextStyle& style, Point origin = {}) const;

    const std::shared_ptr<const TextShaper>& shaper() const noexcept { return shaper_; }

private:
    std::shared_ptr<const TextShaper> shaper_;
};

// The number of Unicode scalar values in UTF-8 text (bytes that do not
// continue a sequence).
std::size_t count_chars(std::string_view text);

} // namespace varo_ui::text_render
