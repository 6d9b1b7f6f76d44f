/*
 * Draws plain text runs that were placed ahead of time as glyphs, and computes the device pixels a
 * placed box can touch. The rasterizer fills a PlacedRun with the matrix, glyphs and font it
 * captured while checking the run against a clip. It then uses device_pixels for that check and
 * draw_placed to paint the run later.
 */
#include "varo_ui_render/placed_run.hpp"

#include <algorithm>
#include <cmath>

namespace varo_ui::raster {

Rect device_pixels(const cairo_matrix_t& matrix, const Rect& box)
{
    double x0 = INFINITY;
    double y0 = INFINITY;
    double x1 = -INFINITY;
    double y1 = -INFINITY;
    // All four corners are transformed because, under rotation or flipping, any of them can become
    // the extreme.
    for (const Point corner : {Point{box.x0, box.y0}, Point{box.x1, box.y0}, Point{box.x0, box.y1}, Point{box.x1, box.y1}}) {
        double x = corner.x;
        double y = corner.y;
        cairo_matrix_transform_point(&matrix, &x, &y);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // Example: x from 10.2 to 20.7 under the identity gives 9 to 22, one whole pixel beyond the
    // floor and the ceiling on each side.
    return Rect{std::floor(x0) - 1, std::floor(y0) - 1, std::ceil(x1) + 1, std::ceil(y1) + 1};
}

void draw_placed(cairo_t* cr, const PlacedRun& run)
{
    // An empty run or one without a font draws nothing.
    if (run.glyphs.empty() || !run.font) {
        return;
    }
    cairo_save(cr);
    // Replaces rather than multiplies the context's matrix, so the glyphs land where they were
    // placed whatever matrix cr holds now.
    cairo_set_matrix(cr, &run.matrix);
    cairo_set_source_rgba(cr, run.color.r, run.color.g, run.color.b, run.color.a);
    cairo_set_scaled_font(cr, run.font.get());
    cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    cairo_restore(cr);
}

} // namespace varo_ui::raster
