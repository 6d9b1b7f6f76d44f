/*
 * Renders a scene into an in-memory Cairo image and reads it back, as PNG bytes or as single
 * pixels. Construction clamps the size and scale and creates the image surface. render_resilient
 * clears the surface and hands it to raster::rasterize together with the shared PangoText.
 * encode_png and pixel read that surface through the two free functions at the end, which also
 * accept any other ARGB32 image surface.
 */
#include "varo_ui_render/offscreen.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace varo_ui::offscreen {
namespace {

// A zero side becomes 1 and anything above max_side becomes 8192, so the surface size passed to
// Cairo always fits in an int.
std::uint32_t side(std::uint32_t value) { return std::clamp<std::uint32_t>(value, 1, max_side); }

// Cairo's PNG stream callback: Cairo calls it once per chunk of encoded bytes, and each chunk is
// appended to the vector passed as the closure.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// The members are initialized in declaration order, so surface_ is created from the already
// clamped width_ and height_. A NaN, infinite or non-positive scale becomes 1, and any other scale
// is clamped to 0.25 .. 8, so 16 becomes 8.
OffscreenRenderer::OffscreenRenderer(std::uint32_t width, std::uint32_t height, double scale)
    : width_(side(width)),
      height_(side(height)),
      scale_(std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.25, 8.0) : 1.0),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width_), static_cast<int>(height_))),
      text_(text_render::PangoText::shared())
{
}

// A moved-from renderer holds a null surface and skips the destroy.
OffscreenRenderer::~OffscreenRenderer()
{
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
    }
}

// Exchanging the surface with nullptr leaves the source without a surface, so only this object
// destroys it.
OffscreenRenderer::OffscreenRenderer(OffscreenRenderer&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      scale_(other.scale_),
      surface_(std::exchange(other.surface_, nullptr)),
      text_(std::move(other.text_))
{
}

// The current surface is released before it is overwritten; the self-move check keeps it from
// destroying the surface it is about to take.
OffscreenRenderer& OffscreenRenderer::operator=(OffscreenRenderer&& other) noexcept
{
    if (this != &other) {
        if (surface_ != nullptr) {
            cairo_surface_destroy(surface_);
        }
        width_ = other.width_;
        height_ = other.height_;
        scale_ = other.scale_;
        surface_ = std::exchange(other.surface_, nullptr);
        text_ = std::move(other.text_);
    }
    return *this;
}

// A failed cairo_image_surface_create returns an error surface rather than null, so both checks
// are needed; either one returns an empty report without drawing.
raster::RasterReport OffscreenRenderer::render_resilient(const scene::Scene& scene, Color background)
{
    if (surface_ == nullptr || cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        return {};
    }
    cairo_t* cr = cairo_create(surface_);
    // SOURCE replaces each pixel with the background, alpha included, so a transparent background
    // really clears the previous frame. OVER is restored afterwards so that the scene blends.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, background.r, background.g, background.b, background.a);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const raster::RasterOptions options{scale_, Size{static_cast<double>(width_), static_cast<double>(height_)}};
    const raster::RasterReport report = raster::rasterize(cr, scene, options, *text_);
    cairo_destroy(cr);
    // Flushing after drawing lets code that reads the surface's memory directly, such as
    // read_argb_pixel, see the finished image.
    cairo_surface_flush(surface_);
    return report;
}

std::vector<std::uint8_t> OffscreenRenderer::encode_png() const { return encode_surface_png(surface_); }

std::array<std::uint8_t, 4> OffscreenRenderer::pixel(std::uint32_t x, std::uint32_t y) const
{
    return read_argb_pixel(surface_, x, y);
}

std::vector<std::uint8_t> encode_surface_png(cairo_surface_t* surface)
{
    std::vector<std::uint8_t> bytes;
    if (surface == nullptr
        || cairo_surface_write_to_png_stream(surface, append_bytes, &bytes) != CAIRO_STATUS_SUCCESS) {
        return {};
    }
    return bytes;
}

std::array<std::uint8_t, 4> read_argb_pixel(cairo_surface_t* surface, std::uint32_t x, std::uint32_t y)
{
    // The width and height are read from the surface itself, so the bounds hold for any image
    // surface passed in.
    if (surface == nullptr || x >= static_cast<std::uint32_t>(cairo_image_surface_get_width(surface))
        || y >= static_cast<std::uint32_t>(cairo_image_surface_get_height(surface))) {
        return {0, 0, 0, 0};
    }
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface)
        + static_cast<std::size_t>(y) * static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    std::uint32_t argb = 0;
    // ARGB32 stores each pixel as one native-endian 32-bit word; copying it into a uint32_t lets
    // the shifts below pick the channels regardless of byte order.
    std::memcpy(&argb, row + static_cast<std::size_t>(x) * 4, 4);
    const std::uint32_t a = argb >> 24;
    // Undoes the premultiplication with rounding: with a=128 and premultiplied red 64,
    // (64*255+64)/128 gives 128. Values above alpha are capped at 255, and a=0 gives 0.
    const auto straight = [a](std::uint32_t premultiplied) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (premultiplied * 255 + a / 2) / a));
    };
    return {straight((argb >> 16) & 0xFF), straight((argb >> 8) & 0xFF), straight(argb & 0xFF),
            static_cast<std::uint8_t>(a)};
}

} // namespace varo_ui::offscreen
