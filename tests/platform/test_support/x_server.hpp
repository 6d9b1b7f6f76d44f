#pragma once

#include <optional>
#include <string>

#include "test_support/child_process.hpp"

namespace platform_test_support {

// A private X server (Xvfb) for one test, on a display number it picks
// itself.
class PrivateXServer {
public:
    // Absent when Xvfb is not installed or did not start.
    static std::optional<PrivateXServer> start();

    // The DISPLAY value, such as ":7".
    const std::string& display() const noexcept { return display_; }

private:
    PrivateXServer(ChildProcess server, std::string display) : server_(std::move(server)), display_(std::move(display)) {}

    ChildProcess server_;
    std::string display_;
};

} // namespace platform_test_support
