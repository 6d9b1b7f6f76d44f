/*
 * Indexes measurement_names by the enumerator's value, so both orders must match.
 */
#include "actions/locale.hpp"

#include "actions/wire_names.hpp"

namespace zellix {

std::string_view measurement_name(Measurement value) noexcept
{
    return measurement_names[static_cast<std::size_t>(value)];
}

} // namespace zellix
