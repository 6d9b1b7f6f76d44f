#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "varo_ui/color.hpp"
#include "varo_ui/geometry.hpp"

// A plain text run as positioned glyphs, ready to be drawn with one Cairo
// call exactly as Pango would draw it.
namespace varo_ui::raster {

struct ScaledFontRelease {
    void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
};

struct PlacedRun {
    // Held while the run waits to be drawn.
    std::unique_ptr<cairo_scaled_font_t, ScaledFontRelease> font;
    Color color;
    // The matrix the glyphs are placed under (the device scale and the
    // run's transform).
    cairo_matrix_t matrix{};
    std::vector<cairo_glyph_t> glyphs;
    // The whole device pixels its ink may touch.
    Rect device_box;
};

void draw_placed(cairo_t* cr, const PlacedRun& run);

// The whole device pixels a user-space box may touch under `matrix`,
// widened by a pixel for rounding.
Rect device_pixels(const cairo_matrix_t& matrix, const Rect& box);

} // namespace varo_ui::raster
