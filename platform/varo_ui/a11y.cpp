/*
 * Implements the chainable setters of AccessNode, its identity hash and a lookup by automation id.
 * Each setter can be called only on an rvalue: it assigns one field and moves the whole node out.
 * A tree can therefore be built in one expression, such as
 * AccessNode(Role::button).with_label("OK").focusable().with_automation_id("ok"). A node held in a
 * variable must be std::move'd before chaining.
 */
#include "varo_ui/a11y.hpp"

#include <utility>

namespace varo_ui::a11y {

AccessNode AccessNode::with_label(std::string text) &&
{
    label = std::move(text);
    return std::move(*this);
}

AccessNode AccessNode::with_description(std::string text) &&
{
    description = std::move(text);
    return std::move(*this);
}

AccessNode AccessNode::with_value(std::string text) &&
{
    value = std::move(text);
    return std::move(*this);
}

AccessNode AccessNode::with_optional_value(std::optional<std::string> text) &&
{
    // Passing std::nullopt resets the value, whereas with_value always sets one.
    value = std::move(text);
    return std::move(*this);
}

AccessNode AccessNode::with_automation_id(std::string id) &&
{
    automation_id = std::move(id);
    return std::move(*this);
}

AccessNode AccessNode::with_bounds(Rect rect) &&
{
    bounds = rect;
    return std::move(*this);
}

AccessNode AccessNode::focused(bool on) &&
{
    flags.focused = on;
    return std::move(*this);
}

AccessNode AccessNode::focusable(bool on) &&
{
    flags.focusable = on;
    return std::move(*this);
}

AccessNode AccessNode::selected(bool on) &&
{
    flags.selected = on;
    return std::move(*this);
}

AccessNode AccessNode::busy(bool on) &&
{
    flags.busy = on;
    return std::move(*this);
}

AccessNode AccessNode::with_position(std::uint64_t position, std::uint64_t of) &&
{
    position_in_set = position;
    set_size = of;
    return std::move(*this);
}

AccessNode AccessNode::with_children(std::vector<AccessNode> nodes) &&
{
    children = std::move(nodes);
    return std::move(*this);
}

std::uint64_t AccessNode::identity() const
{
    if (automation_id.empty()) {
        return 0;
    }
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Each byte is XORed in as unsigned char before the multiply, so bytes above 0x7F hash the
    // same whether char is signed or not.
    for (char c : automation_id) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

const AccessNode* find_by_automation_id(const AccessNode& root, std::string_view id)
{
    // An explicit stack: trees can be deep and the walk must not recurse.
    std::vector<const AccessNode*> pending{&root};
    while (!pending.empty()) {
        const AccessNode* node = pending.back();
        pending.pop_back();
        if (node->automation_id == id) {
            return node;
        }
        // Children are pushed last-to-first so the first child is popped next. That gives
        // pre-order: a node is checked before its descendants, and an earlier sibling's subtree
        // before a later one. The returned pointer points into the children vectors and becomes
        // invalid once they change.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            pending.push_back(&*child);
        }
    }
    return nullptr;
}

} // namespace varo_ui::a11y
