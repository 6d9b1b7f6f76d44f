/*
 * Maps an action to its wire name by indexing action_variant_names with the active alternative's
 * position.
 */
#include "actions/zellix_action.hpp"

#include "actions/wire_names.hpp"

namespace zellix {

std::string_view action_variant_name(const ZellixAction& action) noexcept
{
    return action_variant_names[action.value.index()];
}

} // namespace zellix
