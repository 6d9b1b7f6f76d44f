#pragma once

#include <string>
#include <variant>
#include <vector>

#include "varo_ui/color.hpp"
#include "varo_ui/geometry.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/theme.hpp"

// Collaborators' presence: who else is looking at which part of the
// document, and the soft mark that shows it.
namespace varo_ui::presence {

// Where a peer is: the document as a whole, a named place (a sheet's name,
// say), or one resource by its id.
struct DocumentLocation {
    bool operator==(const DocumentLocation&) const = default;
};
struct NamedLocation {
    std::string name;
    bool operator==(const NamedLocation&) const = default;
};
struct ResourceLocation {
    std::string resource_id;
    bool operator==(const ResourceLocation&) const = default;
};
using Location = std::variant<DocumentLocation, NamedLocation, ResourceLocation>;

struct Peer {
    std::string id;
    std::string display_name;
    Color color;
    Location location;

    bool operator==(const Peer&) const = default;
};

class PresenceCtx {
public:
    // No peers.
    static PresenceCtx empty() { return PresenceCtx{}; }
    // A context holding these peers, in this order (tests and the
    // collaboration bridge place peers with it).
    static PresenceCtx with_peers(std::vector<Peer> peers);

    // The peers at exactly this location, in their order.
    std::vector<Peer> peers_on(const Location& location) const;
    const std::vector<Peer>& peers() const noexcept { return peers_; }

    // Marks `rect` (in scene coordinates) with the peer's colour: a soft
    // tint, an outline and a dot at the top-right corner. A rectangle that
    // is empty or not finite draws nothing.
    static void draw_peer_mist(const PresenceCtx& context, scene::Scene& scene, const theme::Theme& theme,
                               const Peer& peer, const Rect& rect);

private:
    std::vector<Peer> peers_;
};

} // namespace varo_ui::presence
