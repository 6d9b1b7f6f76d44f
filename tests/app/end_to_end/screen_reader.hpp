#pragma once
// What a screen reader finds of a running window on the accessibility bus
// (read with libatspi, kept in its own file with the GLib headers).

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zellix::end_to_end {

struct AnnouncedWindow {
    std::vector<std::string> tabs;
    std::string grid;
    // The cells of the first announced rows: name (A1) -> text.
    std::map<std::string, std::string> cells;
};

// The window of the application listed as `application`, once it has
// published its tree (waiting up to `limit`): its sheet tabs, its grid's
// name and the cells of the grid's first `rows` rows. Uses the session bus
// of DBUS_SESSION_BUS_ADDRESS.
std::optional<AnnouncedWindow> read_announced_window(const std::string& application, int rows,
                                                     std::chrono::milliseconds limit);

} // namespace zellix::end_to_end
