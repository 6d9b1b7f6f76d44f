#include "varo_ui_launch/window_fit.hpp"

#include <algorithm>

namespace varo_ui::launch {
namespace {

// A side of `wanted` that fits into `room` with `frame` around it; the
// space left on both sides and the start of the content.
struct FittedSide {
    int size = 1;
    int start = 0;
};

FittedSide fit_side(int wanted, int origin, int room, int frame_before, int frame_after)
{
    const long framing = static_cast<long>(std::max(frame_before, 0)) + std::max(frame_after, 0);
    const long free = std::max(static_cast<long>(room) - framing, 1L);
    const long size = std::clamp(static_cast<long>(wanted), 1L, free);
    const long slack = std::max(static_cast<long>(room) - framing - size, 0L);
    return {static_cast<int>(size), static_cast<int>(origin + slack / 2 + std::max(frame_before, 0))};
}

} // namespace

ScreenRect fit_window(int width, int height, const ScreenRect& usable, const FrameBorders& frame)
{
    const FittedSide across = fit_side(width, usable.x, usable.width, frame.left, frame.right);
    const FittedSide down = fit_side(height, usable.y, usable.height, frame.top, frame.bottom);
    return {across.start, down.start, across.size, down.size};
}

} // namespace varo_ui::launch
