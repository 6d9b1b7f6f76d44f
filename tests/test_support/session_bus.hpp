#pragma once

#include <memory>
#include <optional>
#include <string>

#include "test_support/child_process.hpp"
#include "test_support/scratch_folder.hpp"

namespace test_support {

// A private D-Bus session bus for one test: its own daemon on a socket in a
// temporary folder, with no activatable services, so nothing of the user's
// desktop answers on it.
class PrivateSessionBus {
public:
    // Absent when dbus-daemon is not installed or did not start.
    static std::optional<PrivateSessionBus> start();

    const std::string& address() const noexcept { return address_; }

private:
    PrivateSessionBus(std::unique_ptr<ScratchFolder> folder, ChildProcess daemon, std::string address)
        : folder_(std::move(folder)), daemon_(std::move(daemon)), address_(std::move(address))
    {
    }

    std::unique_ptr<ScratchFolder> folder_;
    ChildProcess daemon_;
    std::string address_;
};

} // namespace test_support
