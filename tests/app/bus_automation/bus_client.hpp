#pragma once
// What automation reaches of a running window on the accessibility bus,
// through libatspi: nodes found by name, their texts, states and table
// places, their actions, focus and editable text, and the events they
// send. Kept in its own file with the GLib headers.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

namespace zellix::bus_automation {

// A reference to one accessible object, dropped with the handle.
class Node {
public:
    Node() = default;
    explicit Node(AtspiAccessible* accessible) : accessible_(accessible) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    Node(Node&& other) noexcept : accessible_(other.accessible_) { other.accessible_ = nullptr; }
    Node& operator=(Node&& other) noexcept;
    ~Node();

    explicit operator bool() const { return accessible_ != nullptr; }
    AtspiAccessible* get() const { return accessible_; }

    std::string name() const;
    // The Text interface's whole text; "(no text)" without the interface.
    std::string text() const;
    std::vector<Node> children() const;
    bool focused() const;
    bool focusable() const;
    // The depth-first first node below (or at) this one named `name`.
    Node find(const std::string& name) const;

    // The one action's name, and performing it: whether it was handled.
    std::string action_name() const;
    bool act() const;
    bool grab_focus() const;
    bool set_text(const std::string& text) const;

    // Table reading, on a grid: the cell at (row, column), a column's
    // header; on a cell: its (row, column) and its table.
    Node cell_at(int row, int column) const;
    Node column_header(int column) const;
    std::optional<std::pair<int, int>> position() const;
    Node table() const;

private:
    AtspiAccessible* accessible_ = nullptr;
};

// Connects libatspi (once per process) with generous call timeouts: the
// window answers a call between two frames.
bool connect_to_bus();

// The top node of the application listed as `application` once it has
// published a tree, waiting up to `limit`.
Node window_root(const std::string& application, std::chrono::milliseconds limit);

struct HeardEvent {
    std::string type;   // "object:text-changed:insert", ...
    std::string source; // the sending node's name
    std::string text;
};

// Listens for "object:text-changed" events while it lives.
class TextChanges {
public:
    TextChanges();
    TextChanges(const TextChanges&) = delete;
    TextChanges& operator=(const TextChanges&) = delete;
    ~TextChanges();

    // Delivers events until one holds `matches` or `limit` has passed.
    bool wait_for(const std::function<bool(const HeardEvent&)>& matches, std::chrono::milliseconds limit);
    const std::vector<HeardEvent>& heard() const { return heard_; }

private:
    std::vector<HeardEvent> heard_;
    void* listener_ = nullptr;
};

} // namespace zellix::bus_automation
