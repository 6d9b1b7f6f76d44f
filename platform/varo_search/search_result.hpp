#pragma once

#include <optional>
#include <string>

#include "varo_actions/action_address.hpp"

namespace varo_ui::search::provider {

// What a search shows for one entry, and what choosing it does.
struct SearchResult {
    std::string group; // the heading the result is listed under
    std::string title;
    std::optional<std::string> subtitle;
    // What choosing the result does: an action address in the form that
    // action_text writes, or any other text the provider understands.
    std::string action;

    // The action text of an address: U+0001, "action", U+001F, then the
    // address's own encoding.
    static std::string action_text(const varo_actions::ActionAddress& address);

    // The address held by `action`; absent when it holds none.
    std::optional<varo_actions::ActionAddress> action_address() const;

    bool operator==(const SearchResult&) const = default;
};

} // namespace varo_ui::search::provider
