/*
 * Serves the accessibility tree from a thread of its own, sharing one Shared object with the
 * application's thread. start spawns that thread, which pushes a private GLib context, finds the
 * bus, connects, registers a subtree of objects and a cache object, embeds the application in the
 * registry, settles the status, then iterates the context until stopping is set. Bus callbacks
 * answer reads from the latest snapshot, copied under the mutex, and queue calls that need the
 * application. publish swaps in a new snapshot and emits the differences. The destructor stops and
 * joins the thread, then fails any calls still queued.
 */
#include "varo_a11y_bus/access_bridge.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "varo_a11y_bus/tree_events.hpp"
#include "varo_portal/portal_session.hpp"

namespace varo_ui::a11y::bus {

// Held by shared_ptr in both the handle and the serving thread, so it lives until both let go. The
// mutex guards status, snapshot, context, connection and requests; stopping is atomic and read
// without it.
struct AccessBridge::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable settled;
    BridgeStatus status;
    // Begins as an empty snapshot, so callbacks have something to read before the first publish.
    std::shared_ptr<const AccessSnapshot> snapshot = std::make_shared<const AccessSnapshot>();
    BusContext context;
    // Set once registered, until the bridge ends.
    GDBusConnection* connection = nullptr;
    // Requests waiting for the application's thread, each with the call
    // to answer.
    std::vector<std::pair<BusRequest, GDBusMethodInvocation*>> requests;
    std::function<void()> on_request;

    // The serving thread makes this its default context, so GDBus dispatches the connection's
    // callbacks here when the serve loop iterates it.
    GMainContext* main_context = g_main_context_new();
    // Cancelling breaks off a blocking connect or call in progress, so the destructor can end a
    // thread stuck on a bus that never answers.
    GCancellable* cancel = g_cancellable_new();
    std::atomic<bool> stopping{false};

    Shared() = default;
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared()
    {
        g_object_unref(cancel);
        g_main_context_unref(main_context);
    }
};

namespace {

using Shared = AccessBridge::Shared;

constexpr const char* registry_name = "org.a11y.atspi.Registry";
constexpr const char* event_interface = "org.a11y.atspi.Event.Object";

struct ErrorHolder {
    GError* error = nullptr;
    ErrorHolder() = default;
    ErrorHolder(const ErrorHolder&) = delete;
    ErrorHolder& operator=(const ErrorHolder&) = delete;
    ~ErrorHolder()
    {
        if (error != nullptr) {
            g_error_free(error);
        }
    }
    std::string text() const
    {
        if (error == nullptr) {
            return "unknown error";
        }
        // Removes the remote D-Bus error name from the message, leaving only the readable text.
        g_dbus_error_strip_remote_error(error);
        return error->message;
    }
};

// The object name an object path ends in; empty outside the tree.
std::string_view object_of(const gchar* path)
{
    const std::string_view full(path);
    const std::string_view prefix = accessible_path;
    // The path needs the tree's prefix, a slash and at least one more character; a path equal to
    // the prefix, or outside the tree, gives the empty name.
    if (full.size() <= prefix.size() + 1 || !full.starts_with(prefix) || full[prefix.size()] != '/') {
        return {};
    }
    return full.substr(prefix.size() + 1);
}

// The snapshot and context a call answers from, copied under the lock.
std::pair<std::shared_ptr<const AccessSnapshot>, BusContext> current(const Shared& shared)
{
    std::lock_guard lock(shared.mutex);
    // Copying the shared_ptr keeps that snapshot alive for the whole call, even if publish
    // replaces it meanwhile.
    return {shared.snapshot, shared.context};
}

void on_method_call(GDBusConnection*, const gchar*, const gchar* object_path, const gchar* interface_name,
                    const gchar* method_name, GVariant* parameters, GDBusMethodInvocation* invocation,
                    gpointer user_data) noexcept
{
    try {
        Shared& shared = *static_cast<Shared*>(user_data);
        const auto [snapshot, context] = current(shared);
        // Calls that need the application to act come back as a request. They are queued with the
        // invocation left open, to be answered later by run_requests or the destructor.
        if (std::optional<BusRequest> request =
                request_for(*snapshot, object_of(object_path), interface_name, method_name, parameters)) {
            {
                std::lock_guard lock(shared.mutex);
                shared.requests.emplace_back(std::move(*request), invocation);
            }
            // on_request is called only after the lock is released, so a callback that reaches
            // back into the bridge (run_requests takes the same mutex) cannot deadlock.
            if (shared.on_request) {
                shared.on_request();
            }
            return;
        }
        GError* error = nullptr;
        GVariant* answer = answer_method(*snapshot, context, object_of(object_path), interface_name, method_name,
                                         parameters, &error);
        // A null answer means answer_method filled error; take_error passes ownership of that
        // error to the invocation.
        if (answer == nullptr) {
            g_dbus_method_invocation_take_error(invocation, error);
            return;
        }
        g_dbus_method_invocation_return_value(invocation, answer);
    } catch (...) {
        g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED,
                                                      "the accessibility tree could not be read");
    }
}

GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar* object_path, const gchar* interface_name,
                          const gchar* property_name, GError** error, gpointer user_data) noexcept
{
    try {
        const auto [snapshot, context] = current(*static_cast<Shared*>(user_data));
        return answer_property(*snapshot, context, object_of(object_path), interface_name, property_name, error);
    } catch (...) {
        g_set_error_literal(error, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "the accessibility tree could not be read");
        return nullptr;
    }
}

gboolean on_set_property(GDBusConnection*, const gchar*, const gchar*, const gchar* interface_name,
                         const gchar* property_name, GVariant* value, GError** error, gpointer user_data) noexcept
{
    // The registry numbers the applications it lists.
    if (std::string_view(interface_name) == "org.a11y.atspi.Application" && std::string_view(property_name) == "Id"
        && g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
        Shared& shared = *static_cast<Shared*>(user_data);
        std::lock_guard lock(shared.mutex);
        shared.context.application_id = g_variant_get_int32(value);
        return TRUE;
    }
    g_set_error_literal(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "the property is read-only");
    return FALSE;
}

// One table serves every node in the subtree; each callback finds its node from the object path.
const GDBusInterfaceVTable object_vtable = {on_method_call, on_get_property, on_set_property, {}};

gchar** on_enumerate(GDBusConnection*, const gchar*, const gchar*, gpointer) noexcept
{
    // Nodes are reached by name, never listed: the tree changes under us.
    return g_new0(gchar*, 1);
}

GDBusInterfaceInfo** on_list_interfaces(GDBusConnection*, const gchar*, const gchar*, const gchar* node,
                                   gpointer user_data) noexcept
{
    // A null node is the subtree's root path itself, which offers no interfaces.
    if (node == nullptr) {
        return nullptr;
    }
    try {
        const auto [snapshot, context] = current(*static_cast<Shared*>(user_data));
        const std::vector<GDBusInterfaceInfo*> list = interfaces_of(*snapshot, node);
        if (list.empty()) {
            return nullptr;
        }
        // The extra zeroed slot terminates the array. Each info gets its own reference because
        // GDBus unrefs each element when it frees the array.
        GDBusInterfaceInfo** infos = g_new0(GDBusInterfaceInfo*, list.size() + 1);
        for (std::size_t i = 0; i < list.size(); ++i) {
            infos[i] = g_dbus_interface_info_ref(list[i]);
        }
        return infos;
    } catch (...) {
        return nullptr;
    }
}

const GDBusInterfaceVTable* on_dispatch(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* node,
                                        gpointer* out_user_data, gpointer user_data) noexcept
{
    // Registration uses DISPATCH_TO_UNENUMERATED_NODES, so every child path is dispatched here
    // even though none is enumerated; the root gets no table.
    if (node == nullptr) {
        return nullptr;
    }
    *out_user_data = user_data;
    return &object_vtable;
}

const GDBusSubtreeVTable subtree_vtable = {on_enumerate, on_list_interfaces, on_dispatch, {}};

void on_cache_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method_name, GVariant*,
                   GDBusMethodInvocation* invocation, gpointer) noexcept
{
    // The reply wraps an empty array of the cache's item type in a one-field tuple, as the
    // method's signature requires; every other method is unknown.
    if (std::string_view(method_name) == "GetItems") {
        // Nothing is cached ahead: listeners ask the objects themselves.
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(@a((so)(so)(so)iiassusau))",
                                      g_variant_new_array(G_VARIANT_TYPE("((so)(so)(so)iiassusau)"), nullptr, 0)));
        return;
    }
    g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no such method");
}

const GDBusInterfaceVTable cache_vtable = {on_cache_call, nullptr, nullptr, {}};

GDBusConnection* connect_to(const std::string& address, GCancellable* cancel, ErrorHolder& error)
{
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancel, &error.error);
    if (connection != nullptr) {
        // A connection closed by the far end must not end the program.
        g_dbus_connection_set_exit_on_close(connection, FALSE);
    }
    return connection;
}

// The accessibility bus's address, or a failure text.
std::pair<std::string, std::string> accessibility_bus_address(const Shared& shared, int timeout_ms)
{
    // An address set in the environment wins and spares the round trip to the session bus.
    if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address != nullptr && address[0] != '\0') {
        return {address, {}};
    }
    // The session bus as the file chooser finds it: never one started on
    // demand, which would outlive the program.
    const std::optional<std::string> session_address = portal::detail::session_bus_address();
    if (!session_address) {
        return {{}, "no session bus: DBUS_SESSION_BUS_ADDRESS is not set"};
    }
    ErrorHolder error;
    GDBusConnection* session = connect_to(*session_address, shared.cancel, error);
    if (session == nullptr) {
        return {{}, "cannot reach the session bus: " + error.text()};
    }
    // NO_AUTO_START keeps the session bus from launching the accessibility service just to answer
    // this call.
    GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                                  nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  timeout_ms, shared.cancel, &error.error);
    // The session connection serves only this one call, so it is closed before the reply is
    // checked.
    g_dbus_connection_close_sync(session, nullptr, nullptr);
    g_object_unref(session);
    if (reply == nullptr) {
        return {{}, "no accessibility bus on the session bus: " + error.text()};
    }
    const gchar* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    std::string copy = address;
    g_variant_unref(reply);
    if (copy.empty()) {
        return {{}, "the session bus named no accessibility bus"};
    }
    return {copy, {}};
}

// Sets the status and wakes every waiter; notify_all runs after the lock is released.
void settle(Shared& shared, BridgeState state, std::string failure = {})
{
    {
        std::lock_guard lock(shared.mutex);
        shared.status = BridgeStatus{state, std::move(failure)};
    }
    shared.settled.notify_all();
}

// Connects, registers the objects and serves them until the bridge stops.
void serve(const std::shared_ptr<Shared>& owner, int timeout_ms)
{
    Shared& shared = *owner;
    const auto [address, address_failure] = accessibility_bus_address(shared, timeout_ms);
    if (address.empty()) {
        settle(shared, BridgeState::failed, address_failure);
        return;
    }
    ErrorHolder error;
    GDBusConnection* connection = connect_to(address, shared.cancel, error);
    if (connection == nullptr) {
        settle(shared, BridgeState::failed, "cannot reach the accessibility bus: " + error.text());
        return;
    }
    const guint subtree = g_dbus_connection_register_subtree(connection, std::string(accessible_path).c_str(),
                                                             &subtree_vtable,
                                                             G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES,
                                                             &shared, nullptr, &error.error);
    // The cache object is registered only when the subtree was, so a zero cache id covers either
    // failure, and error holds the first one.
    const guint cache = subtree == 0 ? 0
                                     : g_dbus_connection_register_object(connection, std::string(cache_path).c_str(),
                                                                         cache_interface(), &cache_vtable, &shared,
                                                                         nullptr, &error.error);
    std::string failure;
    if (cache != 0) {
        const gchar* unique_name = g_dbus_connection_get_unique_name(connection);
        {
            std::lock_guard lock(shared.mutex);
            // The unique name goes into the context so answers and events can name this connection
            // as the objects' owner.
            shared.context.unique_name = unique_name != nullptr ? unique_name : "";
        }
        const std::string root = object_path(application_object);
        // Embed gives the registry the application's root object; the reply's desktop name and
        // path are kept in the context for later answers.
        GVariant* desktop = g_dbus_connection_call_sync(
            connection, registry_name, root.c_str(), "org.a11y.atspi.Socket", "Embed",
            g_variant_new("((so))", unique_name != nullptr ? unique_name : "", root.c_str()), G_VARIANT_TYPE("((so))"),
            G_DBUS_CALL_FLAGS_NONE, timeout_ms, shared.cancel, &error.error);
        if (desktop != nullptr) {
            const gchar* desktop_name = nullptr;
            const gchar* desktop_path = nullptr;
            g_variant_get(desktop, "((&s&o))", &desktop_name, &desktop_path);
            {
                std::lock_guard lock(shared.mutex);
                shared.context.desktop_name = desktop_name;
                shared.context.desktop_path = desktop_path;
                // The connection becomes visible to publish only once registration has fully
                // succeeded, so events are emitted only from then on.
                shared.connection = connection;
            }
            g_variant_unref(desktop);
        } else {
            failure = "the accessibility registry did not list the application: " + error.text();
        }
    } else {
        failure = "cannot offer the accessible objects: " + error.text();
    }

    if (failure.empty()) {
        settle(shared, BridgeState::registered);
        // Each iteration blocks until the private context has work; the destructor's wakeup lets
        // the loop see stopping.
        while (!shared.stopping.load()) {
            g_main_context_iteration(shared.main_context, TRUE);
        }
        // Clearing connection under the lock before unregistering keeps publish from taking a new
        // reference to a connection that is closing.
        std::lock_guard lock(shared.mutex);
        shared.connection = nullptr;
    } else {
        settle(shared, BridgeState::failed, std::move(failure));
    }
    if (cache != 0) {
        g_dbus_connection_unregister_object(connection, cache);
    }
    if (subtree != 0) {
        g_dbus_connection_unregister_subtree(connection, subtree);
    }
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
}

const char* event_member(EventKind kind)
{
    switch (kind) {
    case EventKind::children_changed: return "ChildrenChanged";
    case EventKind::property_change: return "PropertyChange";
    case EventKind::state_changed: return "StateChanged";
    case EventKind::text_changed: return "TextChanged";
    case EventKind::selection_changed: return "SelectionChanged";
    }
    return "PropertyChange";
}

void emit(GDBusConnection* connection, const std::string& unique_name, const TreeEvent& event)
{
    // The event's data becomes the signal's variant field: an object reference as (so), a text, or
    // an int32 zero for any other kind.
    GVariant* data = std::visit(
        [&unique_name](const auto& value) -> GVariant* {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, ObjectData>) {
                return g_variant_new("(so)", unique_name.c_str(), object_path(value.object).c_str());
            } else if constexpr (std::is_same_v<T, std::string>) {
                return text_variant(value);
            } else {
                return g_variant_new_int32(0);
            }
        },
        event.data);
    GVariantBuilder properties;
    // An empty property dictionary fills the last field of the signal body.
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    // A null destination broadcasts the signal to every listener on the bus.
    g_dbus_connection_emit_signal(connection, nullptr, object_path(event.object).c_str(), event_interface,
                                  event_member(event.kind),
                                  g_variant_new("(siiva{sv})", event.detail.c_str(), event.detail1, event.detail2, data, &properties),
                                  nullptr);
}

} // namespace

std::unique_ptr<AccessBridge> AccessBridge::start(BridgeOptions options)
{
    auto shared = std::make_shared<Shared>();
    shared->context.application_name = options.application_name;
    shared->on_request = std::move(options.on_request);
    std::unique_ptr<AccessBridge> bridge(new AccessBridge(shared));
    // Clamped to between 1 and 600 000 ms so it fits the int GDBus takes; a timeout of 0 becomes 1
    // ms.
    const int timeout_ms = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(options.timeout.count(), 1, 600'000));
    platform_threads::SpawnResult spawned = platform_threads::spawn_named(options.thread_name, [shared, timeout_ms] {
        // Pushing the context before serve makes the connection dispatch into it. The pop comes
        // after the try block, so it still pairs with the push when serve throws.
        g_main_context_push_thread_default(shared->main_context);
        try {
            serve(shared, timeout_ms);
        } catch (...) {
            // A throw out of serve still settles the status, so wait_until_settled does not sit
            // out its full timeout.
            settle(*shared, BridgeState::failed, "the accessibility bridge failed");
        }
        g_main_context_pop_thread_default(shared->main_context);
    });
    // When the thread cannot start, the bridge is still returned, already failed and with no
    // thread to join.
    if (!spawned) {
        settle(*shared, BridgeState::failed, "cannot start the accessibility thread: " + spawned.error().message);
        return bridge;
    }
    bridge->thread_ = std::move(spawned.thread());
    return bridge;
}

AccessBridge::~AccessBridge()
{
    // stopping is set first, then cancel ends any blocking connect or call, then wakeup ends a
    // blocked iteration; the loop then sees stopping and ends.
    shared_->stopping = true;
    g_cancellable_cancel(shared_->cancel);
    g_main_context_wakeup(shared_->main_context);
    if (thread_ && thread_->joinable()) {
        thread_->join();
    }
    // Once the thread has been joined no callback can queue more, so anything left gets a failure
    // reply and no caller is left waiting.
    for (auto& [request, invocation] : shared_->requests) {
        g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED,
                                                      "the window has closed");
    }
    shared_->requests.clear();
}

void AccessBridge::run_requests(const std::function<bool(const BusRequest&)>& run)
{
    std::vector<std::pair<BusRequest, GDBusMethodInvocation*>> requests;
    {
        std::lock_guard lock(shared_->mutex);
        // Swapping the queue out under the lock lets run execute without holding it; requests that
        // arrive meanwhile wait for the next call.
        requests.swap(shared_->requests);
    }
    for (auto& [request, invocation] : requests) {
        bool handled = false;
        try {
            handled = run(request);
        } catch (...) {
            handled = false;
        }
        // Each request is answered exactly once, with true only when run returned true.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", handled));
    }
}

void AccessBridge::publish(const AccessNode& root, WindowPlacement placement)
{
    // Flattening happens before the lock is taken, so the critical section is only a pointer swap.
    auto next = std::make_shared<const AccessSnapshot>(flatten(root));
    std::shared_ptr<const AccessSnapshot> previous;
    GDBusConnection* connection = nullptr;
    std::string unique_name;
    {
        std::lock_guard lock(shared_->mutex);
        // The old snapshot is kept for the diff; events are computed and emitted outside the lock.
        previous = std::exchange(shared_->snapshot, next);
        shared_->context.placement = placement;
        if (shared_->connection != nullptr) {
            // The reference taken under the lock keeps the connection alive while events are
            // emitted, even if serve clears its own pointer meanwhile.
            connection = G_DBUS_CONNECTION(g_object_ref(shared_->connection));
            unique_name = shared_->context.unique_name;
        }
    }
    // Before registration nothing is announced, but later reads still see the new snapshot.
    if (connection == nullptr) {
        return;
    }
    for (const TreeEvent& event : tree_events(*previous, *next)) {
        emit(connection, unique_name, event);
    }
    g_object_unref(connection);
}

BridgeStatus AccessBridge::status() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->status;
}

BridgeStatus AccessBridge::wait_until_settled(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(shared_->mutex);
    // If the bridge is still connecting when the timeout ends, that status is returned as it
    // stands.
    shared_->settled.wait_for(lock, timeout, [this] { return shared_->status.state != BridgeState::connecting; });
    return shared_->status;
}

} // namespace varo_ui::a11y::bus
