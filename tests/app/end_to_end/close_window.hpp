#pragma once
// Asks an X window to close, as a window manager's close button does (a
// WM_DELETE_WINDOW message); Xlib stays in its own file, away from the
// names it defines as macros.

#include <string>

namespace zellix::end_to_end {

// False when the display cannot be opened or the message not sent.
bool close_window(const std::string& display, unsigned long window);

} // namespace zellix::end_to_end
