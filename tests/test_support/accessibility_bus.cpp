/*
 * Starts the accessibility bus launcher as a child process and polls the given session bus until
 * the service hands out its bus address. On success, the returned handle owns the launcher
 * process, which is stopped when the handle goes; on any failure the caller gets nothing.
 */
#include "test_support/accessibility_bus.hpp"

#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace test_support {
namespace {

constexpr const char* bus_launcher = "/usr/libexec/at-spi-bus-launcher";

// Whether the service hands out the accessibility bus's address, asking
// for up to ten seconds.
bool service_answers(const std::string& session_address)
{
    // Connects to the given address as a message-bus client, not to the process's default session
    // bus.
    GDBusConnection* session = g_dbus_connection_new_for_address_sync(
        session_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (session == nullptr) {
        return false;
    }
    bool ready = false;
    // At most 200 tries. Each call may block for up to a second, and a failed try sleeps 50 ms.
    // NO_AUTO_START keeps the session bus from activating a copy of the service on its own, so
    // only the launched one can answer.
    for (int attempt = 0; attempt < 200 && !ready; ++attempt) {
        GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                      "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                      G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, nullptr);
        if (reply != nullptr) {
            g_variant_unref(reply);
            ready = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // The connection is closed and released whether or not the service answered.
    g_dbus_connection_close_sync(session, nullptr, nullptr);
    g_object_unref(session);
    return ready;
}

} // namespace

std::optional<PrivateAccessibilityBus> PrivateAccessibilityBus::start(const std::string& session_address)
{
    if (!std::filesystem::exists(bus_launcher)) {
        return std::nullopt;
    }
    // Standard error is discarded. If the service never answers, the launcher optional is
    // destroyed on return, which terminates and reaps the process.
    std::optional<ChildProcess> launcher = ChildProcess::start({bus_launcher, "--launch-immediately"}, true);
    if (!launcher || !service_answers(session_address)) {
        return std::nullopt;
    }
    return PrivateAccessibilityBus(std::move(*launcher));
}

} // namespace test_support
