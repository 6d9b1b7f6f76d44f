#pragma once

#include <optional>
#include <string>

#include "test_support/child_process.hpp"

namespace test_support {

// The desktop's accessibility service (at-spi-bus-launcher) on a session
// bus: it starts the accessibility bus and, on demand, its registry. It
// uses the session bus named by DBUS_SESSION_BUS_ADDRESS and puts the
// accessibility bus's socket under XDG_RUNTIME_DIR, so a test sets both to
// private values first.
class PrivateAccessibilityBus {
public:
    // Absent when at-spi2-core is not installed or the service did not
    // answer on the session bus at `session_address`.
    static std::optional<PrivateAccessibilityBus> start(const std::string& session_address);

private:
    explicit PrivateAccessibilityBus(ChildProcess launcher) : launcher_(std::move(launcher)) {}

    ChildProcess launcher_;
};

} // namespace test_support
