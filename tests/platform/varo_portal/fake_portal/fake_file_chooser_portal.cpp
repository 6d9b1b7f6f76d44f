// fake_file_chooser_portal: answers file-chooser requests on the session bus
// (DBUS_SESSION_BUS_ADDRESS) the way the desktop's portal does, without a
// dialog, so tests can drive a program's file chooser.
//
//   fake_file_chooser_portal [--answer TEXT] [--answer-file PATH] [--log PATH]
//
// It owns org.freedesktop.portal.Desktop, serves
// org.freedesktop.portal.FileChooser (OpenFile, SaveFile) on
// /org/freedesktop/portal/desktop, and prints "ready" on its standard output
// once the name is its own. Each request is answered by the first line of
// the answer file, read when the request comes (so a test can change it
// between requests), or else by --answer, or else by FAKE_PORTAL_ANSWER:
//
//   path /some/file   the user chose that file (response 0, a file:// URI)
//   cancel            the user cancelled (response 1)
//   fail              the chooser ended some other way (response 2)
//   error TEXT        the call itself fails with that error text
//   silent            the dialog stays open: no response ever comes
//   vanish            the portal exits right after accepting the request
//
// With --log, each request is written as one line, for example
//   OpenFile title=Import spreadsheet|accept_label=Import|filters=CSV:*.csv;All files:*|current_filter=CSV|modal=true
// and each Close of a request as "Close <request path>".
#include <gio/gio.h>

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Code reaches these interfaces by index: interfaces[0] is FileChooser, registered on the desktop
// path in main, and interfaces[1] is Request, registered on each request path. Reordering them
// here would swap the two.
const char* const introspection = R"(
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>)";

// Filled once in main from the environment and the arguments, then only read by the callbacks.
struct Settings {
    std::string answer;
    std::string answer_file;
    std::string log_file;
};

Settings settings;
// Globals because the GDBus callbacks and the SIGTERM lambda reach them without user data.
GDBusNodeInfo* node_info = nullptr;
GMainLoop* loop = nullptr;

// The stream is a temporary, so each line is written and the file closed at once; a test can read
// the log between requests.
void log_line(const std::string& line)
{
    if (settings.log_file.empty()) {
        return;
    }
    std::ofstream(settings.log_file, std::ios::app) << line << '\n';
}

// Reread on every request. A missing or empty file falls back to settings.answer, but an empty
// first line is returned as "", which the chooser then treats like an unknown answer.
std::string current_answer()
{
    if (!settings.answer_file.empty()) {
        std::ifstream file(settings.answer_file);
        std::string line;
        if (std::getline(file, line)) {
            return line;
        }
    }
    return settings.answer;
}

// "&s" borrows a pointer into options, so the value is copied into a std::string before the caller
// unrefs options; an absent option gives "".
std::string string_option(GVariant* options, const char* name)
{
    const gchar* value = nullptr;
    return g_variant_lookup(options, name, "&s", &value) ? value : "";
}

// Formats "label:pattern,pattern"; each pattern's number is read but not written, and a filter
// with no patterns gives just its label.
std::string describe_filter(GVariant* filter)
{
    const gchar* label = nullptr;
    GVariantIter* patterns = nullptr;
    g_variant_get(filter, "(&sa(us))", &label, &patterns);
    std::string text = label;
    guint32 kind = 0;
    const gchar* pattern = nullptr;
    bool first = true;
    while (g_variant_iter_next(patterns, "(u&s)", &kind, &pattern)) {
        text += first ? ":" : ",";
        text += pattern;
        first = false;
    }
    g_variant_iter_free(patterns);
    return text;
}

// Fields come in a fixed order (title, accept_label, current_name for SaveFile only, filters,
// current_filter, modal), and absent options still appear with empty or false values.
std::string describe_request(const gchar* method, const gchar* title, GVariant* options)
{
    std::string line = std::string(method) + " title=" + title + "|accept_label=" + string_option(options, "accept_label");
    if (g_str_equal(method, "SaveFile")) {
        line += "|current_name=" + string_option(options, "current_name");
    }
    std::string filters;
    // Filters are joined by ';'; the lookup returns a new reference, released after the loop.
    if (GVariant* list = g_variant_lookup_value(options, "filters", G_VARIANT_TYPE("a(sa(us))"))) {
        for (gsize i = 0; i < g_variant_n_children(list); ++i) {
            GVariant* filter = g_variant_get_child_value(list, i);
            filters += (i == 0 ? "" : ";") + describe_filter(filter);
            g_variant_unref(filter);
        }
        g_variant_unref(list);
    }
    line += "|filters=" + filters;
    std::string current;
    if (GVariant* filter = g_variant_lookup_value(options, "current_filter", G_VARIANT_TYPE("(sa(us))"))) {
        const gchar* label = nullptr;
        // Only the label is needed; nullptr skips the pattern list.
        g_variant_get(filter, "(&s@a(us))", &label, nullptr);
        current = label;
        g_variant_unref(filter);
    }
    line += "|current_filter=" + current;
    gboolean modal = FALSE;
    // modal stays false when the option is absent.
    g_variant_lookup(options, "modal", "b", &modal);
    line += std::string("|modal=") + (modal ? "true" : "false");
    return line;
}

// The sender's unique name loses its leading ':' and has dots turned into underscores, so ":1.42"
// with token "t" gives ".../request/1_42/t".
std::string request_path(const gchar* sender, const std::string& token)
{
    std::string part;
    for (const char* c = sender + (sender[0] == ':' ? 1 : 0); *c != '\0'; ++c) {
        part += *c == '.' ? '_' : *c;
    }
    return "/org/freedesktop/portal/desktop/request/" + part + "/" + token;
}

void on_request_call(GDBusConnection*, const gchar*, const gchar* object_path, const gchar*, const gchar* method,
                     GVariant*, GDBusMethodInvocation* invocation, gpointer)
{
    // Close is only logged and acknowledged; no Response is sent for the closed request.
    if (g_str_equal(method, "Close")) {
        log_line(std::string("Close ") + object_path);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

const GDBusInterfaceVTable request_vtable = {on_request_call, nullptr, nullptr, {nullptr}};

// The signal goes only to the requesting sender; the sync flush puts it on the wire before the
// callback returns.
void emit_response(GDBusConnection* connection, const gchar* sender, const std::string& path, guint32 code,
                   GVariant* results)
{
    g_dbus_connection_emit_signal(connection, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", code, results), nullptr);
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
}

void on_chooser_call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer)
{
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    // The borrowed title and parent point into parameters, which outlives this call, while options
    // is a new reference released after its token is read.
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    log_line(describe_request(method, title, options));
    std::string token = string_option(options, "handle_token");
    g_variant_unref(options);
    // Without handle_token a random token is used, so the caller must take the path from the
    // reply.
    if (token.empty()) {
        token = "fake" + std::to_string(g_random_int());
    }
    const std::string path = request_path(sender, token);
    const std::string answer = current_answer();

    // "error " fails the call itself, before any request object exists; the text after those six
    // characters is the error message.
    if (answer.rfind("error ", 0) == 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.Failed", answer.substr(6).c_str());
        return;
    }
    // The request object is registered before the reply, so a Close sent to the returned path is
    // served. Its registration id is not kept, so it stays until the process exits.
    g_dbus_connection_register_object(connection, path.c_str(), node_info->interfaces[1], &request_vtable, nullptr,
                                      nullptr, nullptr);
    // The handle reply is queued before any Response signal, so the caller learns the path first.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));

    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    // Text after "path " becomes a file URI, sent as a one-element "uris" list with response code
    // 0.
    if (answer.rfind("path ", 0) == 0) {
        gchar* uri = g_filename_to_uri(answer.substr(5).c_str(), nullptr, nullptr);
        const gchar* uris[] = {uri, nullptr};
        g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, 1));
        emit_response(connection, sender, path, 0, g_variant_builder_end(&results));
        g_free(uri);
    } else if (answer == "cancel") {
        emit_response(connection, sender, path, 1, g_variant_builder_end(&results));
    } else if (answer == "fail") {
        emit_response(connection, sender, path, 2, g_variant_builder_end(&results));
    } else if (answer == "vanish") {
        // Flushing first gets the handle reply to the caller, so the request is accepted and then
        // the portal is gone.
        g_variant_builder_clear(&results);
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
        std::exit(0);
    } else {
        // Any answer not matched above, the empty one included, also lands here, and no Response
        // is ever emitted.
        g_variant_builder_clear(&results); // silent
    }
}

GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**, gpointer)
{
    // Every read of the version property gets 3.
    return g_variant_new_uint32(3);
}

const GDBusInterfaceVTable chooser_vtable = {on_chooser_call, on_get_property, nullptr, {nullptr}};

void on_name_acquired(GDBusConnection*, const gchar*, gpointer)
{
    // Tests wait for this line; the flush matters because stdout to a pipe is buffered.
    std::printf("ready\n");
    std::fflush(stdout);
}

// With DO_NOT_QUEUE this fires at once when another process owns the name; the loop quits and main
// still returns 0.
void on_name_lost(GDBusConnection*, const gchar*, gpointer)
{
    std::fprintf(stderr, "fake_file_chooser_portal: could not own org.freedesktop.portal.Desktop\n");
    g_main_loop_quit(loop);
}

} // namespace

int main(int argc, char** argv)
{
    // The environment value is the lowest default: --answer overrides it, and an answer file with
    // a line overrides both.
    if (const char* answer = std::getenv("FAKE_PORTAL_ANSWER")) {
        settings.answer = answer;
    }
    // Options are read in pairs; a last argument without a value is skipped, and an unknown option
    // exits with status 2.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--answer") {
            settings.answer = argv[i + 1];
        } else if (option == "--answer-file") {
            settings.answer_file = argv[i + 1];
        } else if (option == "--log") {
            settings.log_file = argv[i + 1];
        } else {
            std::fprintf(stderr, "fake_file_chooser_portal: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (connection == nullptr) {
        std::fprintf(stderr, "fake_file_chooser_portal: %s\n", error->message);
        g_error_free(error);
        return 1;
    }
    node_info = g_dbus_node_info_new_for_xml(introspection, nullptr);
    // The chooser object is registered before the name is requested, so it is in place when
    // "ready" is printed.
    g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop", node_info->interfaces[0],
                                      &chooser_vtable, nullptr, nullptr, nullptr);
    loop = g_main_loop_new(nullptr, FALSE);
    g_bus_own_name_on_connection(connection, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                 on_name_acquired, on_name_lost, nullptr, nullptr);
    // SIGTERM quits the loop so the cleanup below runs and the exit status is 0.
    g_unix_signal_add(SIGTERM, [](gpointer) -> gboolean { g_main_loop_quit(loop); return G_SOURCE_REMOVE; }, nullptr);
    // Runs until the name is lost or SIGTERM arrives; a "vanish" answer exits from inside the
    // callback instead.
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_dbus_node_info_unref(node_info);
    g_object_unref(connection);
    return 0;
}
