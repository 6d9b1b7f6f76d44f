#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "threads/named_thread.hpp"

#include "varo_a11y_bus/bus_answers.hpp"
#include "varo_a11y_bus/bus_requests.hpp"
#include "varo_ui/a11y.hpp"

// Puts the application's accessibility tree on the desktop's accessibility
// bus (AT-SPI2 over D-Bus), where screen readers read it: every node as an
// accessible object with its role, name, description, states, position in
// its set, rectangle, and the interfaces its role calls for (its text, its
// action, the grid as a table; see node_interfaces.hpp). The application
// publishes a fresh tree whenever it changes; the
// bridge answers the bus from the last one on its own thread and tells
// listeners what changed (children added and removed, names,
// descriptions, texts and values, the focus and the selection).
// Calls that ask the application to act (perform an action, take the
// focus, set an input's text) wait in a queue that the application's
// thread runs; each is answered once it has run.
namespace varo_ui::a11y::bus {

enum class BridgeState {
    connecting, // finding the accessibility bus and registering
    registered, // on the bus and listed by the desktop's registry
    failed,     // no accessibility bus, or it refused us: see the failure text
};

struct BridgeStatus {
    BridgeState state = BridgeState::connecting;
    std::string failure; // why, when failed

    bool operator==(const BridgeStatus&) const = default;
};

struct BridgeOptions {
    // The name the application is listed under.
    std::string application_name;
    std::string thread_name = "varo-a11y-bus";
    // How long each step of connecting may take before it counts as failed.
    std::chrono::milliseconds timeout = std::chrono::seconds(5);
    // Called on the bridge's thread when a request joins the queue, to
    // wake the application's thread. Must not block.
    std::function<void()> on_request = nullptr;
};

class AccessBridge {
public:
    // Starts connecting on a thread of its own; returns at once. The bus is
    // the one AT_SPI_BUS_ADDRESS names, else the one the session bus's
    // accessibility service hands out.
    static std::unique_ptr<AccessBridge> start(BridgeOptions options);

    AccessBridge(const AccessBridge&) = delete;
    AccessBridge& operator=(const AccessBridge&) = delete;
    // Withdraws the objects, closes the connection and ends the thread, also
    // while it is still connecting (a bus that never answers holds nothing).
    ~AccessBridge();

    // Makes `root` the tree the bus reads, with the window where
    // `placement` says. Cheap enough to call whenever the tree may have
    // changed; changes are announced only once registered.
    void publish(const AccessNode& root, WindowPlacement placement = {});

    // Runs the queued requests, oldest first, on the calling thread and
    // answers each caller whether `run` handled it (false when it threw).
    void run_requests(const std::function<bool(const BusRequest&)>& run);

    BridgeStatus status() const;
    // Waits until the bridge is registered or has failed, at most `timeout`.
    BridgeStatus wait_until_settled(std::chrono::milliseconds timeout) const;

    struct Shared;

private:
    explicit AccessBridge(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    std::shared_ptr<Shared> shared_;
    std::optional<platform_threads::NamedThread> thread_;
};

} // namespace varo_ui::a11y::bus
