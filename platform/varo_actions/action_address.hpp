#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varo_actions {

// An action address: points at one action of one resource, from outside the
// resource tree (search results, automation), and encodes as one line of text.
struct ActionAddress {
    std::string resource_id;
    std::string verb;

    // One line of text that decode reads back exactly, whatever the id and
    // verb hold: "%", "#" and control characters are escaped as %XX and the
    // two parts are joined by "#" ("zellix.cell:s:1:2#open").
    std::string encode() const;

    // The address that encode wrote; absent for any other text.
    static std::optional<ActionAddress> decode(std::string_view text);

    bool operator==(const ActionAddress&) const = default;
};

} // namespace varo_actions
