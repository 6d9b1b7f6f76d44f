#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

// Screenshot requests: the launcher's screenshot mode asks the
// application's screenshot renderer for one PNG per named scene.
namespace varo_ui::shot {

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const PixelSize&) const = default;
};

struct ShotRequest {
    std::optional<std::filesystem::path> output;
    std::optional<std::string> scene;
    std::optional<float> text_scale;
    std::optional<PixelSize> size;

    bool operator==(const ShotRequest&) const = default;
};

struct Written {
    bool operator==(const Written&) const = default;
};
// The request named no output path: nothing was rendered.
struct NoOutput {
    bool operator==(const NoOutput&) const = default;
};
struct ShotFailed {
    std::string message;
    bool operator==(const ShotFailed&) const = default;
};
using ShotResult = std::variant<Written, NoOutput, ShotFailed>;

using Renderer = std::function<ShotResult(const ShotRequest&)>;

} // namespace varo_ui::shot
