#include "actions/zellix_action.hpp"

#include "actions/wire_names.hpp"

namespace zellix {

static_assert(action_variant_names.size() == zellix_action_variant_count);

std::string_view action_variant_name(const ZellixAction& action) noexcept
{
    return action_variant_names[action.value.index()];
}

} // namespace zellix
