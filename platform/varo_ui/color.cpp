/*
 * Builds colours from bytes or 0xRRGGBB values and derives copies with a changed alpha, which the
 * unit helper keeps finite and within 0 to 1.
 */
#include "varo_ui/color.hpp"

#include <algorithm>
#include <cmath>

namespace varo_ui {
namespace {

// NaN and infinities become 0. Other values are clamped to 0..1.
float unit(float value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

Color Color::from_rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

Color Color::from_hex(std::uint32_t rgb)
{
    // Each byte is masked out: 0x336699 gives 0x33, 0x66 and 0x99, so red is 51/255 = 0.2, and
    // alpha defaults to 255 (opaque).
    return from_rgba8(static_cast<std::uint8_t>((rgb >> 16) & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                      static_cast<std::uint8_t>(rgb & 0xFF));
}

Color Color::with_alpha_factor(float factor) const
{
    // The factor is clamped before multiplying and the product is clamped again: alpha 0.8 with
    // factor 0.5 gives 0.4, and factor 2 acts as 1.
    return {r, g, b, unit(a * unit(factor))};
}

Color Color::with_alpha(float alpha) const { return {r, g, b, unit(alpha)}; }

} // namespace varo_ui
