#pragma once
// Where the first window goes: its wanted size, shrunk to the part of the
// display that panels and docks leave free, and centred there.

namespace varo_ui::launch {

// A rectangle in screen coordinates.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const ScreenRect&) const = default;
};

// The window manager's frame around the window's content.
struct FrameBorders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The content rectangle of a window that wants `width` by `height`: at most
// what fits inside `usable` together with its frame (never under 1 by 1),
// centred there with the frame included.
ScreenRect fit_window(int width, int height, const ScreenRect& usable, const FrameBorders& frame = {});

} // namespace varo_ui::launch
