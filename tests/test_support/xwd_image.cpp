/*
 * Decodes an xwd dump into width times height 8-bit RGB triples, stored row by row. Header fields
 * are read as big-endian 32-bit words by index. Pixel data begins after the header and the 12-byte
 * colormap entries. Each 32-bit pixel is split into channels with the header's red, green and blue
 * masks. Unsupported formats or truncated input give an empty optional.
 */
#include "test_support/xwd_image.hpp"

namespace test_support {

std::optional<XwdImage> read_xwd(const std::string& bytes)
{
    // Reads the index-th four-byte header word most significant byte first, so index 4 covers
    // bytes 16 to 19.
    const auto card32 = [&](std::size_t index) -> std::uint32_t {
        const std::size_t at = index * 4;
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24)
            | (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16)
            | (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8)
            | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    // At least 25 header words must exist before any card32 call reads them.
    if (bytes.size() < 100) {
        return std::nullopt;
    }
    const std::uint32_t header_size = card32(0);
    const std::uint32_t format = card32(2);
    const std::uint32_t width = card32(4);
    const std::uint32_t height = card32(5);
    const std::uint32_t byte_order = card32(7);
    const std::uint32_t bits_per_pixel = card32(11);
    const std::uint32_t bytes_per_line = card32(12);
    const std::uint32_t masks[3] = {card32(14), card32(15), card32(16)};
    const std::uint32_t colors = card32(19);
    // Offset of the first pixel row: for example, header_size 100 with 2 colors gives 124.
    const std::size_t data = static_cast<std::size_t>(header_size) + static_cast<std::size_t>(colors) * 12;
    if (format != 2 || bits_per_pixel != 32 || width == 0 || height == 0
        || data + static_cast<std::size_t>(bytes_per_line) * height > bytes.size()) {
        return std::nullopt;
    }
    XwdImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p =
                reinterpret_cast<const unsigned char*>(bytes.data()) + data + static_cast<std::size_t>(y) * bytes_per_line + x * 4;
            // A byte_order of 0 means least significant byte first; any other value reads the
            // bytes big-endian.
            const std::uint32_t value = byte_order == 0
                ? (p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24))
                : ((static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
            std::array<std::uint8_t, 3> rgb{};
            for (int channel = 0; channel < 3; ++channel) {
                const std::uint32_t mask = masks[channel];
                if (mask == 0) {
                    continue;
                }
                int shift = 0;
                while (((mask >> shift) & 1) == 0) {
                    ++shift;
                }
                const std::uint32_t top = mask >> shift;
                // The field is scaled to 0..255. For mask 0xF800, shift is 11 and top is 31, so a
                // field of 16 gives 16*255/31 = 131. A channel with a zero mask stays 0.
                rgb[channel] = static_cast<std::uint8_t>(((value & mask) >> shift) * 255 / top);
            }
            image.pixels[static_cast<std::size_t>(y) * width + x] = rgb;
        }
    }
    return image;
}

} // namespace test_support
