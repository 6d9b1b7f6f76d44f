/*
 * Keeps collaborators' presence as an ordered list of peers, finds the peers at a location by
 * exact equality, and draws a peer's mark as a tinted rounded rectangle with an inset outline and
 * a corner dot.
 */
#include "varo_ui/presence.hpp"

#include <algorithm>
#include <utility>

namespace varo_ui::presence {

PresenceCtx PresenceCtx::with_peers(std::vector<Peer> peers)
{
    PresenceCtx context;
    context.peers_ = std::move(peers);
    return context;
}

std::vector<Peer> PresenceCtx::peers_on(const Location& location) const
{
    std::vector<Peer> found;
    for (const Peer& peer : peers_) {
        // Compares both the variant alternative and its field, so a NamedLocation never matches a
        // ResourceLocation with the same text.
        if (peer.location == location) {
            found.push_back(peer);
        }
    }
    return found;
}

void PresenceCtx::draw_peer_mist(const PresenceCtx&, scene::Scene& scene, const theme::Theme& theme,
                                 const Peer& peer, const Rect& rect)
{
    if (!rect.is_finite()) {
        return;
    }
    // The corners are reordered, so a rectangle given with swapped corners still draws.
    const Rect box{std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1), std::max(rect.x0, rect.x1),
                   std::max(rect.y0, rect.y1)};
    if (box.is_empty()) {
        return;
    }
    // Capped at half the shorter side: a 10 by 40 box gets a radius of at most 5.
    const double radius = std::min(theme.radius.corner, std::min(box.width(), box.height()) / 2);
    const Transform none;
    scene.fill(none, peer.color.with_alpha_factor(0.16f), scene::RoundedRect{box, radius});
    // The 1.5-wide stroke is inset by half its width so it stays inside the tint.
    scene.stroke(scene::Stroke::of_width(1.5), none, peer.color.with_alpha_factor(0.75f),
                 scene::RoundedRect{box.inset(0.75), std::max(radius - 0.75, 0.0)});
    // At most 3 and smaller for small boxes; the dot's centre sits dot + 2 in from the top-right
    // corner.
    const double dot = std::min(3.0, std::min(box.width(), box.height()) / 4);
    scene.fill(none, peer.color, scene::Circle{{box.x1 - dot - 2, box.y0 + dot + 2}, dot});
}

} // namespace varo_ui::presence
