#pragma once

#include <optional>
#include <string>

#include "test_support/child_process.hpp"

namespace test_support {

// A private X server (Xvfb) for one test, on a display number it picks
// itself, stopped with the handle.
class XServer {
public:
    // Absent when Xvfb is not installed or did not start. `screen` is
    // Xvfb's WIDTHxHEIGHTxDEPTH.
    static std::optional<XServer> start(const std::string& screen = "800x600x24");

    // The DISPLAY value, such as ":7".
    const std::string& display() const noexcept { return display_; }

private:
    XServer(ChildProcess server, std::string display) : server_(std::move(server)), display_(std::move(display)) {}

    ChildProcess server_;
    std::string display_;
};

} // namespace test_support
