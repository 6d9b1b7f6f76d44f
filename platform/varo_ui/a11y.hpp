#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "varo_ui/geometry.hpp"

// The accessibility tree the application describes its window with. Nodes
// are plain records built by chaining; a node's identity comes from its
// automation id.
namespace varo_ui::a11y {

// Roles, numbered as assistive-technology bridges receive them.
enum class Role : std::uint8_t {
    unknown = 0,
    window = 1,
    dialog = 2,
    pane = 3,
    toolbar = 4,
    tab_list = 5,
    tab = 6,
    tab_panel = 7,
    group = 8,
    article = 9,
    grid = 10,
    row = 11,
    cell = 12,
    column_header = 13,
    row_header = 14,
    list = 15,
    list_item = 16,
    button = 17,
    check_box = 18,
    radio_button = 19,
    switch_button = 20,
    link = 21,
    menu = 22,
    menu_item = 23,
    menu_bar = 24,
    text_input = 25,
    search_box = 26,
    combo_box = 27,
    slider = 28,
    progress_bar = 29,
    scroll_bar = 30,
    image = 31,
    label = 32,
    heading = 33,
    tooltip = 34,
    status = 35,
    application = 36,
    document = 37,
    separator = 38,
    alert = 39,
};

struct AccessFlags {
    bool focused = false;
    bool focusable = false;
    bool selected = false;
    bool busy = false;

    bool operator==(const AccessFlags&) const = default;
};

struct AccessNode {
    Role role = Role::unknown;
    std::string label;
    std::optional<std::string> description;
    std::optional<std::string> value;
    std::string automation_id;
    Rect bounds;
    AccessFlags flags;
    // 1-based position among its set, and the set's size; 0 when unset.
    std::uint64_t position_in_set = 0;
    std::uint64_t set_size = 0;
    std::vector<AccessNode> children;

    explicit AccessNode(Role role_ = Role::unknown) : role(role_) {}

    AccessNode with_label(std::string text) &&;
    AccessNode with_description(std::string text) &&;
    AccessNode with_value(std::string text) &&;
    // Sets the value, or clears it when `text` is absent.
    AccessNode with_optional_value(std::optional<std::string> text) &&;
    AccessNode with_automation_id(std::string id) &&;
    AccessNode with_bounds(Rect rect) &&;
    AccessNode focused(bool on = true) &&;
    AccessNode focusable(bool on = true) &&;
    AccessNode selected(bool on = true) &&;
    AccessNode busy(bool on = true) &&;
    AccessNode with_position(std::uint64_t position, std::uint64_t of) &&;
    AccessNode with_children(std::vector<AccessNode> nodes) &&;

    // A stable 64-bit identity derived from the automation id (FNV-1a);
    // 0 for a node without one.
    std::uint64_t identity() const;

    bool operator==(const AccessNode&) const = default;
};

// The first node, in depth-first order, whose automation id is `id`.
const AccessNode* find_by_automation_id(const AccessNode& root, std::string_view id);

} // namespace varo_ui::a11y
