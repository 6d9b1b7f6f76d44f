/*
 * Converts between an ActionAddress and the prefixed text kept in SearchResult::action.
 */
#include "varo_search/search_result.hpp"

#include <string_view>

namespace varo_ui::search::provider {
namespace {

constexpr std::string_view action_prefix{"\x01" "action" "\x1F"};

} // namespace

std::string SearchResult::action_text(const varo_actions::ActionAddress& address)
{
    std::string text(action_prefix);
    text += address.encode();
    return text;
}

std::optional<varo_actions::ActionAddress> SearchResult::action_address() const
{
    const std::string_view text = action;
    // Texts without the prefix are the provider's own actions and yield no address.
    if (!text.starts_with(action_prefix)) {
        return std::nullopt;
    }
    return varo_actions::ActionAddress::decode(text.substr(action_prefix.size()));
}

} // namespace varo_ui::search::provider
