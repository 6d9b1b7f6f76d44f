#pragma once

#include <cstdint>

namespace varo_ui {

// A colour with straight (not premultiplied) alpha; every component lies
// between 0 and 1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    // From bytes 0 to 255, each divided by 255.
    static Color from_rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);
    // From 0xRRGGBB, opaque.
    static Color from_hex(std::uint32_t rgb);
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color transparent() { return {0, 0, 0, 0}; }

    // The same colour with its alpha multiplied by `factor` (clamped to 0..1).
    Color with_alpha_factor(float factor) const;
    // The same colour with the given alpha (clamped to 0..1).
    Color with_alpha(float alpha) const;

    bool operator==(const Color&) const = default;
};

} // namespace varo_ui
