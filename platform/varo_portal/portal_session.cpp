/*
 * Carries out one file-chooser request over the session bus on the calling thread.
 * run_file_chooser gives the thread a fresh default main context. run_on_context opens a private
 * connection, subscribes to the Response signal on the request path it predicts, sends OpenFile or
 * SaveFile and runs a main loop. Each callback reaches the stack-held Session and ends the loop
 * through finish, which keeps the first reply. Cancellation quits the loop and may send Close.
 * Before returning, the context is iterated until pending_calls is zero, so no callback runs after
 * the Session is gone.
 */
#include "varo_portal/portal_session.hpp"

#include <atomic>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

namespace varo_ui::portal::detail {
namespace {

// The desktop portal's bus name and object path; the calls and the signal subscriptions below
// match on them.
constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* chooser_interface = "org.freedesktop.portal.FileChooser";
constexpr const char* request_interface = "org.freedesktop.portal.Request";
// The timeout for the Close call sent on withdrawal. run_on_context waits for that call's callback
// before returning, so this limits how long a withdrawn request keeps its thread.
constexpr int close_timeout_ms = 1000;

// A GLib object or variant released at the end of a scope.
template <typename T, void (*Release)(T*)>
class Owned {
public:
    explicit Owned(T* value = nullptr) noexcept : value_(value) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned()
    {
        if (value_ != nullptr) {
            Release(value_);
        }
    }
    T* get() const noexcept { return value_; }
    // Hands the raw slot to a GLib out-parameter. Anything already held would be overwritten
    // without being released, so it is only used on empty holders.
    T** out() noexcept { return &value_; }

private:
    T* value_;
};

// g_object_unref takes a gpointer, so this wrapper gives Owned a release function with the exact
// pointer type its template parameter requires.
void unref_object(GDBusConnection* connection) { g_object_unref(connection); }
using OwnedConnection = Owned<GDBusConnection, unref_object>;
using OwnedError = Owned<GError, g_error_free>;
using OwnedVariant = Owned<GVariant, g_variant_unref>;
using OwnedLoop = Owned<GMainLoop, g_main_loop_unref>;

// Everything one request's callbacks share. Lives on the request thread's
// stack; every callback runs on that thread, inside its main loop.
struct Session {
    GDBusConnection* connection = nullptr;
    GMainLoop* loop = nullptr;
    // The caller's cancellable. The portal call is given it, and on_cancelled runs when it fires.
    GCancellable* cancel = nullptr;
    // The request path predicted from the connection's unique name and the token; it is subscribed
    // before the call is sent.
    std::string expected_handle;
    std::string handle;          // the request object, once the portal named it
    // Id of the one active Response subscription, 0 before the first; subscribe_response replaces
    // it.
    guint response_subscription = 0;
    // Empty until the first outcome; finish never overwrites it once set.
    std::optional<PickReply> reply;
    int pending_calls = 0;       // method calls whose callback has not run yet
};

// Only the first reply is kept, but the loop is quit on every call. A later event, such as the
// connection closing after a Response, cannot replace an answer already taken.
void finish(Session& session, PickReply reply)
{
    if (!session.reply) {
        session.reply = std::move(reply);
    }
    g_main_loop_quit(session.loop);
}

// The atomic counter keeps tokens from two request threads apart even if their random parts
// repeat; the third request of the process ends in "_3".
std::string request_token()
{
    static std::atomic<unsigned> counter{0};
    return "varo" + std::to_string(static_cast<unsigned>(g_random_int())) + "_" + std::to_string(++counter);
}

// The object path the portal gives a request made with `token` by the
// connection with the unique name `sender` (":1.42" reads "1_42").
std::string request_path(std::string_view sender, const std::string& token)
{
    std::string part;
    for (const char c : sender.substr(sender.starts_with(':') ? 1 : 0)) {
        part += c == '.' ? '_' : c;
    }
    // The path lies under the portal path's request subtree; sender ":1.42" and token "varo7_1"
    // give .../request/1_42/varo7_1.
    return std::string(portal_path) + "/request/" + part + "/" + token;
}

// Builds one (label, [(type, pattern)]) entry; type 0 marks each pattern as a glob. The returned
// value is floating, so the builder that adds it takes ownership.
GVariant* filter_variant(const FileFilter& filter)
{
    GVariantBuilder patterns;
    g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
    for (const std::string& glob : filter.globs()) {
        g_variant_builder_add(&patterns, "(us)", 0u, glob.c_str());
    }
    return g_variant_new("(sa(us))", filter.label().c_str(), &patterns);
}

// Builds the (parent window, title, options) tuple with an empty parent window. handle_token makes
// the portal use the predicted request path. Open mode asks for a single file; save mode proposes
// current_name instead.
GVariant* request_parameters(const PickRequest& request, const std::string& token)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "accept_label", g_variant_new_string(request.accept_label().c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    if (request.mode() == PickMode::open) {
        g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
    } else {
        g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(request.suggested_name().c_str()));
    }
    const std::vector<FileFilter> filters = request.offered_filters();
    if (!filters.empty()) {
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa(us))"));
        for (const FileFilter& filter : filters) {
            g_variant_builder_add_value(&list, filter_variant(filter));
        }
        g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&list));
        // The portal matches current_filter against the offered list, so the first offered filter
        // is built a second time here to be selected initially.
        g_variant_builder_add(&options, "{sv}", "current_filter", filter_variant(filters.front()));
    }
    // The tuple is floating and is consumed by the call that sends it.
    return g_variant_new("(ssa{sv})", "", request.title().c_str(), &options);
}

PickReply reply_from_response(guint32 code, GVariant* results)
{
    switch (code) {
    case 0: break;
    case 1: return PickCancelled{};
    default: return PickFailed{"the file chooser ended without a selection"};
    }
    const gchar** uris = nullptr;
    // "^a&s" borrows the strings from results and allocates only the array. g_free(uris) releases
    // just that array, so the URI is copied out before the free while results still holds the
    // strings.
    if (!g_variant_lookup(results, "uris", "^a&s", &uris) || uris == nullptr || uris[0] == nullptr) {
        g_free(uris);
        return PickFailed{"the file chooser answered without a file"};
    }
    const std::string uri = uris[0];
    g_free(uris);
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (path == nullptr) {
        return PickFailed{"the file chooser chose a location that is not a local file: " + uri};
    }
    PickedPath picked{std::filesystem::path(path)};
    g_free(path);
    return picked;
}

// The signal's type is checked first, so g_variant_get is only given a tuple matching its format.
// The try block keeps exceptions from string building out of the C callback, and the catch still
// ends the loop.
void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) noexcept
{
    auto& session = *static_cast<Session*>(data);
    try {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
            finish(session, PickFailed{"the file chooser portal sent a malformed answer"});
            return;
        }
        guint32 code = 0;
        OwnedVariant results;
        // "@a{sv}" hands over a new reference to the results dictionary, which OwnedVariant
        // releases.
        g_variant_get(parameters, "(u@a{sv})", &code, results.out());
        finish(session, reply_from_response(code, results.get()));
    } catch (...) {
        finish(session, PickFailed{"the file chooser's answer could not be read"});
    }
}

// Unsubscribes the earlier subscription first, so at most one Response subscription is active and
// response_subscription names it. The match is on the portal's name, the Request interface and
// this exact object path. handle is also the path on_cancelled sends Close to.
void subscribe_response(Session& session, const std::string& handle)
{
    if (session.response_subscription != 0) {
        g_dbus_connection_signal_unsubscribe(session.connection, session.response_subscription);
    }
    session.handle = handle;
    session.response_subscription = g_dbus_connection_signal_subscribe(
        session.connection, portal_name, request_interface, "Response", handle.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_response, &session, nullptr);
}

// A missing service or owner means no portal is running. An unknown method, interface or object
// means the portal has no file chooser, and a timeout means no answer. Other errors are reported
// from a copy with the remote error name stripped, since the argument is const.
std::string call_failure(const GError* error)
{
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        return "no file chooser portal is running on the session bus";
    }
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT)) {
        return "the desktop portal offers no file chooser";
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        return "the file chooser portal did not answer";
    }
    GError* copy = g_error_copy(error);
    g_dbus_error_strip_remote_error(copy);
    std::string message = "the file chooser portal refused the request: ";
    message += copy->message;
    g_error_free(copy);
    return message;
}

// pending_calls drops first, so every return path counts the call as finished. A cancelled error
// is not reported, because cancellation means either withdrawal or the cancel run_on_context makes
// after its loop ended. On success the path the portal returns is compared with the subscribed
// one.
void on_call_done(GObject* source, GAsyncResult* result, gpointer data) noexcept
{
    auto& session = *static_cast<Session*>(data);
    --session.pending_calls;
    OwnedError error;
    OwnedVariant answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    try {
        if (answer.get() == nullptr) {
            if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                finish(session, PickFailed{call_failure(error.get())});
            }
            return;
        }
        const gchar* handle = nullptr;
        g_variant_get(answer.get(), "(&o)", &handle);
        // Portals before version 0.9 chose the path themselves.
        if (handle != nullptr && session.handle != handle) {
            subscribe_response(session, handle);
        }
    } catch (...) {
        finish(session, PickFailed{"the file chooser portal's answer could not be read"});
    }
}

// Only counts the Close call as done; its answer is released, and any error is discarded by
// passing no GError location.
void on_close_done(GObject* source, GAsyncResult* result, gpointer data) noexcept
{
    auto& session = *static_cast<Session*>(data);
    --session.pending_calls;
    OwnedVariant answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
}

// NameOwnerChanged carries (name, old owner, new owner). An empty new owner means the portal left
// the bus and the request can no longer be answered; a new owner taking over is ignored. If
// building the failure throws, the loop is still quit, so the thread ends.
void on_portal_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, gpointer data) noexcept
{
    auto& session = *static_cast<Session*>(data);
    const gchar* new_owner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &new_owner);
    if (new_owner != nullptr && new_owner[0] == '\0') {
        try {
            finish(session, PickFailed{"the file chooser portal went away before answering"});
        } catch (...) {
            g_main_loop_quit(session.loop);
        }
    }
}

// With exit-on-close turned off, a closed connection comes here instead of ending the process.
void on_connection_closed(GDBusConnection*, gboolean, GError*, gpointer data) noexcept
{
    auto& session = *static_cast<Session*>(data);
    try {
        finish(session, PickFailed{"the session bus connection closed before the file chooser answered"});
    } catch (...) {
        g_main_loop_quit(session.loop);
    }
}

// Runs on the request thread when the cancellable fires. Close is sent only while no reply is
// recorded and a request path is known. It has no cancellable, since the one it would use has
// already fired, and NO_AUTO_START keeps it from starting a portal. G_SOURCE_REMOVE makes this a
// one-time callback.
gboolean on_cancelled(GCancellable*, gpointer data) noexcept
{
    auto& session = *static_cast<Session*>(data);
    if (!session.reply && !session.handle.empty()) {
        // Closes the dialog the user can no longer answer into.
        ++session.pending_calls;
        g_dbus_connection_call(session.connection, portal_name, session.handle.c_str(), request_interface, "Close",
                               nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, close_timeout_ms, nullptr,
                               on_close_done, &session);
    }
    g_main_loop_quit(session.loop);
    return G_SOURCE_REMOVE;
}

// Runs one request on the calling thread's default main context.
std::optional<PickReply> run_on_context(GMainContext* context, const PickRequest& request, const std::string& address,
                                        GCancellable* cancel)
{
    // A private connection is made from the address rather than the shared session bus. It can
    // then be closed at the end, and its signal callbacks dispatch on this thread's context.
    OwnedError error;
    OwnedConnection connection(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancel, error.out()));
    if (connection.get() == nullptr) {
        // A connection attempt ended by cancellation yields no reply, so a withdrawn request stays
        // silent.
        if (g_cancellable_is_cancelled(cancel)) {
            return std::nullopt;
        }
        return PickFailed{std::string("cannot reach the session bus: ") + error.get()->message};
    }
    // A connection that closes is reported by on_connection_closed instead of ending the process.
    g_dbus_connection_set_exit_on_close(connection.get(), FALSE);

    OwnedLoop loop(g_main_loop_new(context, FALSE));
    Session session;
    session.connection = connection.get();
    session.loop = loop.get();
    session.cancel = cancel;

    const std::string token = request_token();
    const gchar* unique_name = g_dbus_connection_get_unique_name(connection.get());
    // Without a unique name the sender part is empty. If the portal then returns a different path,
    // on_call_done moves the subscription to it.
    session.expected_handle = request_path(unique_name != nullptr ? unique_name : "", token);
    // Listening before asking, so an answer that comes at once is not missed.
    subscribe_response(session, session.expected_handle);
    // The arg0 filter limits NameOwnerChanged to owner changes of the portal's name.
    const guint owner_subscription = g_dbus_connection_signal_subscribe(
        connection.get(), "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
        portal_name, G_DBUS_SIGNAL_FLAGS_NONE, on_portal_owner_changed, &session, nullptr);
    const gulong closed_handler = g_signal_connect(connection.get(), "closed", G_CALLBACK(on_connection_closed), &session);
    // The cancellable's source runs on_cancelled on this context. The double cast fits its
    // callback to GSourceFunc.
    GSource* cancelled = g_cancellable_source_new(cancel);
    g_source_set_callback(cancelled, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(on_cancelled)), &session,
                          nullptr);
    g_source_attach(cancelled, context);

    // Counted before sending, so the wait below covers this call even when the loop ends before
    // its reply. A timeout of -1 uses the default D-Bus timeout.
    ++session.pending_calls;
    g_dbus_connection_call(connection.get(), portal_name, portal_path, chooser_interface,
                           request.mode() == PickMode::open ? "OpenFile" : "SaveFile",
                           request_parameters(request, token), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1,
                           cancel, on_call_done, &session);
    // Returns once finish or on_cancelled quits the loop.
    g_main_loop_run(loop.get());

    // Let every call finish (a withdrawn one ends as cancelled, a Close
    // within its timeout) before the session they point at goes away.
    g_source_destroy(cancelled);
    g_source_unref(cancelled);
    // The source is already destroyed, so this cancel does not reach on_cancelled or send a Close.
    // It only makes a still-running portal call end as cancelled, which on_call_done ignores.
    g_cancellable_cancel(cancel);
    // Blocking iterations until every started call's callback has run. Session and loop live in
    // this frame, so returning earlier would leave those callbacks holding a dangling pointer.
    while (session.pending_calls > 0) {
        g_main_context_iteration(context, TRUE);
    }
    g_signal_handler_disconnect(connection.get(), closed_handler);
    g_dbus_connection_signal_unsubscribe(connection.get(), owner_subscription);
    g_dbus_connection_signal_unsubscribe(connection.get(), session.response_subscription);
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    // Empty when the loop ended by withdrawal before any answer.
    return session.reply;
}

} // namespace

// DBUS_SESSION_BUS_ADDRESS wins when it is set and non-empty. Otherwise XDG_RUNTIME_DIR/bus is
// used if it exists and is a socket, with its path escaped as an address value. For example,
// "/run/user/1000" gives "unix:path=/run/user/1000/bus".
std::optional<std::string> session_bus_address()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && address[0] != '\0') {
        return std::string(address);
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0') {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat status {};
        if (stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
            gchar* escaped = g_dbus_address_escape_value(socket.c_str());
            std::string address = std::string("unix:path=") + escaped;
            g_free(escaped);
            return address;
        }
    }
    return std::nullopt;
}

// An already-cancelled request returns nothing at once. The new context is pushed as the thread
// default only for the run, then popped and released. Any exception becomes a failure reply.
std::optional<PickReply> run_file_chooser(const PickRequest& request, const std::optional<std::string>& bus_address,
                                          GCancellable* cancel)
{
    if (g_cancellable_is_cancelled(cancel)) {
        return std::nullopt;
    }
    if (!bus_address) {
        return PickFailed{"no session bus: DBUS_SESSION_BUS_ADDRESS is not set"};
    }
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    std::optional<PickReply> reply;
    try {
        reply = run_on_context(context, request, *bus_address, cancel);
    } catch (...) {
        reply = PickFailed{"the file chooser request failed"};
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    // A reply recorded before cancellation is still returned; only a cancelled run without one
    // yields nothing.
    if (g_cancellable_is_cancelled(cancel) && !reply) {
        return std::nullopt;
    }
    return reply;
}

} // namespace varo_ui::portal::detail
