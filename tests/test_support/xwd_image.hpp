#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// An image read from xwd's output: 8-bit red, green and blue per pixel.
struct XwdImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::array<std::uint8_t, 3>> pixels;

    const std::array<std::uint8_t, 3>& at(std::uint32_t x, std::uint32_t y) const { return pixels[y * width + x]; }
};

// Reads a 24- or 32-bit ZPixmap dump; none for anything else.
std::optional<XwdImage> read_xwd(const std::string& bytes);

} // namespace test_support
