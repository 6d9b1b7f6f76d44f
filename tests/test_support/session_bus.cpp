/*
 * Starts a throwaway dbus-daemon for one test. A ScratchFolder holds a generated config file and
 * the listening socket. The daemon runs in the foreground with that config, and the address it
 * prints as its first output line becomes the bus address. Any failed step yields an empty
 * optional.
 */
#include "test_support/session_bus.hpp"

#include "test_support/processes.hpp"

#include <fstream>
#include <memory>

namespace test_support {

std::optional<PrivateSessionBus> PrivateSessionBus::start()
{
    if (!on_path("dbus-daemon")) {
        return std::nullopt;
    }
    // Held through a pointer because ScratchFolder cannot be copied or moved, while
    // PrivateSessionBus itself must be movable to go into an optional.
    auto folder = std::make_unique<ScratchFolder>();
    const std::filesystem::path config = folder->path() / "bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:path="
                          << (folder->path() / "bus").string()
                          << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    // With --print-address=1 the daemon writes its connectable address to standard output, which
    // read_line consumes below.
    std::optional<ChildProcess> daemon = ChildProcess::start(
        {"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile", "--print-address=1"},
        true); // it warns when, as root, it cannot raise its file limit
    if (!daemon) {
        return std::nullopt;
    }
    // Waits at most ten seconds; a timeout or a blank line counts as a failed start.
    std::optional<std::string> address = daemon->read_line(std::chrono::seconds(10));
    if (!address || address->empty()) {
        return std::nullopt;
    }
    return PrivateSessionBus(std::move(folder), std::move(*daemon), std::move(*address));
}

} // namespace test_support
