/*
 * Turns an accessibility tree into a flat snapshot. flatten walks the tree in preorder with an
 * explicit stack, copies each node's own fields into a FlatNode, and records its parent, its index
 * and its children's positions. Every node gets an object name unique within the snapshot, and
 * by_object maps that name to the node's position. Nodes with an automation id try a name built
 * from their identity; the others, and any whose name is taken, get a name hashed from the
 * parent's name and their index.
 */
#include "varo_a11y_bus/access_snapshot.hpp"

#include <array>
#include <utility>

namespace varo_ui::a11y::bus {
namespace {

std::string hex16(std::uint64_t value)
{
    static constexpr std::array<char, 16> digits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                    '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string text(16, '0');
    // Fills from the last digit backward, four bits at a time, so the text is always 16 lowercase
    // digits with leading zeros.
    for (std::size_t i = 16; i-- > 0;) {
        text[i] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

// FNV-1a over the parent's object name and the child's index, with a
// salt that moves the name on when it is taken.
std::uint64_t derived_identity(std::string_view parent_object, std::size_t index, std::uint64_t salt)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    };
    for (const char c : parent_object) {
        mix(static_cast<unsigned char>(c));
    }
    // Each number is mixed in as eight bytes, lowest first, so index 1 and index 256 hash
    // differently.
    for (std::uint64_t part : {static_cast<std::uint64_t>(index), salt}) {
        for (int shift = 0; shift < 64; shift += 8) {
            mix(static_cast<unsigned char>(part >> shift));
        }
    }
    return hash;
}

// A name for the node not used yet in `snapshot`.
std::string object_name(const AccessSnapshot& snapshot, const AccessNode& node, std::string_view parent_object,
                        std::size_t index)
{
    if (!node.automation_id.empty()) {
        std::string name = hex16(node.identity());
        // An identity name that is already taken, or that equals the application's own object,
        // falls through to the hashed name.
        if (!snapshot.by_object.contains(name) && name != application_object) {
            return name;
        }
    }
    // Each higher salt gives a fresh hash; the loop ends at the first name not yet in by_object.
    for (std::uint64_t salt = 0;; ++salt) {
        std::string name = "n" + hex16(derived_identity(parent_object, index, salt));
        if (!snapshot.by_object.contains(name)) {
            return name;
        }
    }
}

} // namespace

const FlatNode* AccessSnapshot::find(std::string_view object) const
{
    const auto found = by_object.find(std::string(object));
    return found == by_object.end() ? nullptr : &nodes[found->second];
}

std::optional<std::size_t> AccessSnapshot::focused() const
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].node.flags.focused) {
            return i;
        }
    }
    return std::nullopt;
}

AccessSnapshot flatten(const AccessNode& root)
{
    AccessSnapshot snapshot;
    struct Pending {
        const AccessNode* node;
        std::optional<std::size_t> parent;
        std::size_t index_in_parent;
    };
    std::vector<Pending> pending{{&root, std::nullopt, 0}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const std::size_t at = snapshot.nodes.size();
        const std::string_view parent_object =
            next.parent ? std::string_view(snapshot.nodes[*next.parent].object) : application_object;
        FlatNode flat;
        flat.object = object_name(snapshot, *next.node, parent_object, next.index_in_parent);
        flat.parent = next.parent;
        flat.index_in_parent = next.index_in_parent;
        // Only the node's own fields are copied; children stay empty here and are filled with
        // indexes as each child is flattened.
        flat.node = AccessNode(next.node->role);
        flat.node.label = next.node->label;
        flat.node.description = next.node->description;
        flat.node.value = next.node->value;
        flat.node.automation_id = next.node->automation_id;
        flat.node.bounds = next.node->bounds;
        flat.node.flags = next.node->flags;
        flat.node.position_in_set = next.node->position_in_set;
        flat.node.set_size = next.node->set_size;
        snapshot.by_object.emplace(flat.object, at);
        if (next.parent) {
            snapshot.nodes[*next.parent].children.push_back(at);
        }
        snapshot.nodes.push_back(std::move(flat));
        const std::vector<AccessNode>& children = next.node->children;
        // Children are pushed last to first, so they are popped first to last and nodes end up in
        // preorder.
        for (std::size_t i = children.size(); i-- > 0;) {
            pending.push_back({&children[i], at, i});
        }
    }
    return snapshot;
}

} // namespace varo_ui::a11y::bus
