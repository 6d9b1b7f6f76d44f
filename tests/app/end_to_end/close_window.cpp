/*
 * Sends a WM_DELETE_WINDOW client message to the window over its own display connection, which it
 * opens and closes within the call.
 */
#include "close_window.hpp"

#include <X11/Xlib.h>

namespace zellix::end_to_end {

bool close_window(const std::string& display, unsigned long window)
{
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Returns whether XSendEvent succeeded; the window may still ignore the request.
    const Status sent = XSendEvent(x, window, False, NoEventMask, &event);
    XFlush(x);
    XCloseDisplay(x);
    return sent != 0;
}

} // namespace zellix::end_to_end
