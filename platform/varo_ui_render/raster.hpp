#pragma once

#include <cstddef>

#include "varo_ui/geometry.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui_render/pango_text.hpp"

typedef struct _cairo cairo_t;

// Draws a scene with Cairo, for the window and the offscreen renderer
// alike. Nothing in a scene can make it fail: commands with coordinates,
// sizes or transforms it cannot draw are skipped, a pop without a layer is
// ignored, layers left open are closed at the end, and layers with
// opacity nest at most max_group_depth deep (deeper ones only clip).
namespace varo_ui::raster {

inline constexpr std::size_t max_group_depth = 32;

struct RasterOptions {
    // Device pixels per logical unit.
    double device_scale = 1;
    // The target's size in device pixels (shapes far outside it are cut).
    Size device_size;
    // Clips around text runs they cannot cut are left out (Cairo would drop
    // them itself, after the work of setting them up); the pixels are the
    // same either way (off: the reference for tests).
    bool elide_text_clips = true;
};

struct RasterReport {
    std::size_t drawn = 0;
    std::size_t skipped = 0;
    // Pops without a layer, and layers closed at the end.
    std::size_t unbalanced = 0;

    bool operator==(const RasterReport&) const = default;
};

RasterReport rasterize(cairo_t* cr, const scene::Scene& scene, const RasterOptions& options,
                       const text_render::PangoText& text);

} // namespace varo_ui::raster
