/*
 * Compares two Cairo image surfaces pixel by pixel through read_argb_pixel. It counts pixels whose
 * largest channel difference, alpha included, exceeds a tolerance, and records the largest
 * difference seen. Surfaces of different sizes are not compared at all.
 */
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "varo_ui_render/offscreen.hpp"

namespace ui_render_test {

// How far two images differ: pixels whose channels differ by more than the
// tolerance, and the largest channel difference seen.
struct ImageDiff {
    // Stays false when the sizes differ; changed_pixels is then 0 without meaning anything.
    bool same_size = false;
    std::uint64_t changed_pixels = 0;
    int largest_difference = 0;
};

inline ImageDiff compare_surfaces(cairo_surface_t* a, cairo_surface_t* b, int tolerance)
{
    ImageDiff diff;
    const int w = cairo_image_surface_get_width(a);
    const int h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) {
        return diff;
    }
    diff.same_size = true;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto pa = varo_ui::offscreen::read_argb_pixel(a, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            const auto pb = varo_ui::offscreen::read_argb_pixel(b, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            // worst holds the largest difference over the pixel's four channels, so one channel
            // alone decides whether the pixel counts as changed.
            int worst = 0;
            for (int channel = 0; channel < 4; ++channel) {
                worst = std::max(worst, std::abs(static_cast<int>(pa[channel]) - static_cast<int>(pb[channel])));
            }
            diff.largest_difference = std::max(diff.largest_difference, worst);
            // A difference equal to the tolerance still counts as the same.
            if (worst > tolerance) {
                ++diff.changed_pixels;
            }
        }
    }
    return diff;
}

} // namespace ui_render_test
