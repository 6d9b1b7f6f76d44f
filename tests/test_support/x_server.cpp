#include "test_support/x_server.hpp"

#include "test_support/processes.hpp"

namespace test_support {

std::optional<XServer> XServer::start(const std::string& screen)
{
    if (!on_path("Xvfb")) {
        return std::nullopt;
    }
    // Xvfb writes its display number to the given descriptor once it
    // accepts clients.
    std::optional<ChildProcess> server = ChildProcess::start(
        {"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, true);
    if (!server) {
        return std::nullopt;
    }
    std::optional<std::string> number = server->read_line(std::chrono::seconds(20));
    if (!number || number->empty()) {
        return std::nullopt;
    }
    return XServer(std::move(*server), ":" + *number);
}

} // namespace test_support
