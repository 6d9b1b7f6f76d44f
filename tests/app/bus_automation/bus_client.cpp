/*
 * Thin libatspi client for the tests: `Node` holds one reference to an accessible object and drops
 * it on destruction. Each query fetches the one interface it needs, calls it and releases the
 * interface. A missing object or interface gives an empty Node, false, nullopt or a placeholder
 * string, never a crash. `connect_to_bus` must run before any other call. `window_root` polls the
 * desktop for an application's window, and `TextChanges` gathers text-changed events into a vector
 * that `wait_for` fills by running the GLib main context.
 */
#include "bus_client.hpp"

#include <atspi/atspi.h>

#include <thread>
#include <utility>

namespace zellix::bus_automation {
namespace {

// Takes ownership of a returned string and error. Any error becomes "(error)", a null string
// becomes empty, and the string is freed after it is copied.
std::string take(gchar* text, GError* error)
{
    if (error != nullptr) {
        g_error_free(error);
        return "(error)";
    }
    std::string copy = text != nullptr ? text : "";
    g_free(text);
    return copy;
}

void on_event(AtspiEvent* event, void* data)
{
    // `data` is the `heard_` vector of the `TextChanges` that registered this callback.
    auto& heard = *static_cast<std::vector<HeardEvent>*>(data);
    std::string text;
    // Only string payloads are kept, so events carrying other data are recorded with empty text.
    if (G_VALUE_HOLDS_STRING(&event->any_data) && g_value_get_string(&event->any_data) != nullptr) {
        text = g_value_get_string(&event->any_data);
    }
    // The source is given an extra reference because the temporary Node drops one when it is
    // destroyed; the event itself is freed once read.
    heard.push_back({event->type != nullptr ? event->type : "", Node(static_cast<AtspiAccessible*>(g_object_ref(event->source))).name(), std::move(text)});
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// The registered type is the general prefix, and the events heard carry fuller types such as
// "object:text-changed:insert", which the automation test matches.
constexpr const char* text_changed = "object:text-changed";

} // namespace

// Swapping hands this node's old reference to `other`, which releases it when it is destroyed, so
// no reference leaks or is dropped twice.
Node& Node::operator=(Node&& other) noexcept
{
    std::swap(accessible_, other.accessible_);
    return *this;
}

Node::~Node()
{
    if (accessible_ != nullptr) {
        g_object_unref(accessible_);
    }
}

std::string Node::name() const { return accessible_ == nullptr ? "" : take(atspi_accessible_get_name(accessible_, nullptr), nullptr); }

// "(no text)" tells a node without a text interface apart from one whose text is empty. The range
// 0 to -1 asks for the whole text.
std::string Node::text() const
{
    AtspiText* text = accessible_ == nullptr ? nullptr : atspi_accessible_get_text_iface(accessible_);
    if (text == nullptr) {
        return "(no text)";
    }
    GError* error = nullptr;
    gchar* value = atspi_text_get_text(text, 0, -1, &error);
    g_object_unref(text);
    return take(value, error);
}

// Children that come back null are skipped, so the result can be shorter than the reported count.
std::vector<Node> Node::children() const
{
    std::vector<Node> children;
    const gint count = accessible_ == nullptr ? 0 : atspi_accessible_get_child_count(accessible_, nullptr);
    for (gint i = 0; i < count; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible_, i, nullptr)) {
            children.emplace_back(child);
        }
    }
    return children;
}

namespace {

// The state set is its own object and is released after the single lookup.
bool has_state(AtspiAccessible* accessible, AtspiStateType state)
{
    if (accessible == nullptr) {
        return false;
    }
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    const bool on = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return on;
}

} // namespace

bool Node::focused() const { return has_state(accessible_, ATSPI_STATE_FOCUSED); }

bool Node::focusable() const { return has_state(accessible_, ATSPI_STATE_FOCUSABLE); }

// Depth-first search that includes this node itself, returning the first exact name match in tree
// order. Children are pushed in reverse so that the first child is popped first. The extra
// reference on the start node belongs to the stack's Node, which releases it.
Node Node::find(const std::string& name) const
{
    if (accessible_ == nullptr) {
        return {};
    }
    std::vector<Node> pending;
    pending.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(accessible_)));
    while (!pending.empty()) {
        Node next = std::move(pending.back());
        pending.pop_back();
        if (next.name() == name) {
            return next;
        }
        std::vector<Node> below = next.children();
        for (auto child = below.rbegin(); child != below.rend(); ++child) {
            pending.push_back(std::move(*child));
        }
    }
    return {};
}

// Only the first action, index 0, is read; `act` below triggers that same action.
std::string Node::action_name() const
{
    AtspiAction* action = accessible_ == nullptr ? nullptr : atspi_accessible_get_action_iface(accessible_);
    if (action == nullptr) {
        return "(no action)";
    }
    std::string name = take(atspi_action_get_action_name(action, 0, nullptr), nullptr);
    g_object_unref(action);
    return name;
}

bool Node::act() const
{
    AtspiAction* action = accessible_ == nullptr ? nullptr : atspi_accessible_get_action_iface(accessible_);
    if (action == nullptr) {
        return false;
    }
    const bool handled = atspi_action_do_action(action, 0, nullptr);
    g_object_unref(action);
    return handled;
}

bool Node::grab_focus() const
{
    AtspiComponent* component = accessible_ == nullptr ? nullptr : atspi_accessible_get_component_iface(accessible_);
    if (component == nullptr) {
        return false;
    }
    const bool handled = atspi_component_grab_focus(component, nullptr);
    g_object_unref(component);
    return handled;
}

bool Node::set_text(const std::string& text) const
{
    AtspiEditableText* editable = accessible_ == nullptr ? nullptr : atspi_accessible_get_editable_text_iface(accessible_);
    if (editable == nullptr) {
        return false;
    }
    const bool handled = atspi_editable_text_set_text_contents(editable, text.c_str(), nullptr);
    g_object_unref(editable);
    return handled;
}

// Row and column are the table's zero-based indices; the automation test reads row 1, column 4 as
// E2.
Node Node::cell_at(int row, int column) const
{
    AtspiTable* table = accessible_ == nullptr ? nullptr : atspi_accessible_get_table_iface(accessible_);
    if (table == nullptr) {
        return {};
    }
    Node cell(atspi_table_get_accessible_at(table, row, column, nullptr));
    g_object_unref(table);
    return cell;
}

Node Node::column_header(int column) const
{
    AtspiTable* table = accessible_ == nullptr ? nullptr : atspi_accessible_get_table_iface(accessible_);
    if (table == nullptr) {
        return {};
    }
    Node header(atspi_table_get_column_header(table, column, nullptr));
    g_object_unref(table);
    return header;
}

std::optional<std::pair<int, int>> Node::position() const
{
    AtspiTableCell* cell = accessible_ == nullptr ? nullptr : atspi_accessible_get_table_cell(accessible_);
    if (cell == nullptr) {
        return std::nullopt;
    }
    // The position starts at -1, but any error returns nullopt, so those values never reach the
    // caller.
    gint row = -1;
    gint column = -1;
    GError* error = nullptr;
    atspi_table_cell_get_position(cell, &row, &column, &error);
    g_object_unref(cell);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    return std::pair{row, column};
}

Node Node::table() const
{
    AtspiTableCell* cell = accessible_ == nullptr ? nullptr : atspi_accessible_get_table_cell(accessible_);
    if (cell == nullptr) {
        return {};
    }
    Node table(atspi_table_cell_get_table(cell, nullptr));
    g_object_unref(cell);
    return table;
}

bool connect_to_bus()
{
    // Only results above 1 count as failure, so an earlier successful init is accepted too.
    if (atspi_init() > 1) {
        return false;
    }
    // Both timeouts are 30,000 ms, so slow replies from a busy program within 30 s are waited for.
    atspi_set_timeout(30'000, 30'000);
    return true;
}

// Searches the applications on desktop 0 every 20 ms and returns the first child of the one with
// this exact name. Because the loop is a do-while, at least one pass runs even when the limit is
// zero.
Node window_root(const std::string& application, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        Node desktop(atspi_get_desktop(0));
        for (Node& each : desktop.children()) {
            if (each.name() == application) {
                std::vector<Node> top = each.children();
                if (!top.empty()) {
                    return std::move(top.front());
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

TextChanges::TextChanges()
{
    // The listener keeps the address of `heard_`, so events land in this object's vector for as
    // long as it is registered.
    AtspiEventListener* listener = atspi_event_listener_new(on_event, &heard_, nullptr);
    atspi_event_listener_register(listener, text_changed, nullptr);
    listener_ = listener;
}

TextChanges::~TextChanges()
{
    // It is deregistered before the last reference is dropped, so no event arrives after the
    // vector is gone.
    auto* listener = static_cast<AtspiEventListener*>(listener_);
    atspi_event_listener_deregister(listener, text_changed, nullptr);
    g_object_unref(listener);
}

// Events are delivered only while the GLib main context runs, so each round first drains every
// pending dispatch without blocking. It then checks just the events that arrived since the last
// round, tracked by `seen`. It returns as soon as one matches; past the deadline it returns false,
// and otherwise it sleeps 20 ms.
bool TextChanges::wait_for(const std::function<bool(const HeardEvent&)>& matches, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t seen = 0;
    while (true) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        for (; seen < heard_.size(); ++seen) {
            if (matches(heard_[seen])) {
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace zellix::bus_automation
