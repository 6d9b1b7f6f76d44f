/*
 * Starts Xvfb on a display it picks and turns the number it reports into a DISPLAY value, or gives
 * nothing if any step fails.
 */
#include "test_support/x_server.hpp"

namespace platform_test_support {

std::optional<PrivateXServer> PrivateXServer::start()
{
    if (!on_path("Xvfb")) {
        return std::nullopt;
    }
    // -displayfd 1 makes Xvfb write the display number it picked to standard output, read below as
    // one line.
    std::optional<ChildProcess> server = ChildProcess::start(
        {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"}, true);
    if (!server) {
        return std::nullopt;
    }
    std::optional<std::string> number = server->read_line(std::chrono::seconds(20));
    if (!number || number->empty()) {
        return std::nullopt;
    }
    return PrivateXServer(std::move(*server), ":" + *number);
}

} // namespace platform_test_support
