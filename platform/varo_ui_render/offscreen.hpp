#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "varo_ui/color.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui_render/pango_text.hpp"
#include "varo_ui_render/raster.hpp"

typedef struct _cairo_surface cairo_surface_t;

// Draws scenes into an image in memory, through the same rasterizer as the
// window, and encodes it as PNG.
namespace varo_ui::offscreen {

class OffscreenRenderer {
public:
    // An image of width by height device pixels (each cut to 1 .. 8192),
    // `scale` device pixels per logical unit.
    OffscreenRenderer(std::uint32_t width, std::uint32_t height, double scale = 1);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;
    OffscreenRenderer(OffscreenRenderer&&) noexcept;
    OffscreenRenderer& operator=(OffscreenRenderer&&) noexcept;

    // Fills the image with `background`, then draws the scene; whatever
    // the scene holds, this completes (see raster::rasterize).
    raster::RasterReport render_resilient(const scene::Scene& scene, Color background = Color::black());
    // The image as PNG bytes (8-bit RGBA); empty if encoding failed.
    std::vector<std::uint8_t> encode_png() const;

    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }
    double scale() const noexcept { return scale_; }
    // The pixel at (x, y) as straight red, green, blue and alpha bytes;
    // zeros outside the image.
    std::array<std::uint8_t, 4> pixel(std::uint32_t x, std::uint32_t y) const;
    // The Cairo image (32-bit premultiplied ARGB, native byte order).
    cairo_surface_t* surface() const noexcept { return surface_; }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    double scale_;
    cairo_surface_t* surface_ = nullptr;
    std::shared_ptr<text_render::PangoText> text_;
};

// The largest side of an offscreen image.
inline constexpr std::uint32_t max_side = 8192;

// PNG bytes of a Cairo image surface; empty if encoding failed.
std::vector<std::uint8_t> encode_surface_png(cairo_surface_t* surface);

// Straight RGBA bytes of one pixel of a 32-bit ARGB Cairo image.
std::array<std::uint8_t, 4> read_argb_pixel(cairo_surface_t* surface, std::uint32_t x, std::uint32_t y);

} // namespace varo_ui::offscreen
