#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>

#include "varo_a11y_bus/access_snapshot.hpp"

// Calls on the bus that ask the application to do something: perform a
// node's action, move the focus to it, set an input's text. The bridge
// hands them to the application's thread, which carries them out before
// its next frame and answers whether they were handled.
namespace varo_ui::a11y::bus {

enum class RequestKind {
    activate, // perform the node's action
    focus,    // move the keyboard focus to the node
    set_text, // replace the input's text as if typed
};

struct BusRequest {
    RequestKind kind = RequestKind::activate;
    // The node as last published, without its children.
    AccessNode node;
    // The input's new text, for set_text.
    std::string text;

    bool operator==(const BusRequest&) const = default;
};

// The request a method call makes of the application; none for a call the
// snapshot answers by itself, or one that names no action, child or offset
// the node has (the bridge then answers false).
std::optional<BusRequest> request_for(const AccessSnapshot& snapshot, std::string_view object,
                                      std::string_view interface, std::string_view method, GVariant* parameters);

} // namespace varo_ui::a11y::bus
