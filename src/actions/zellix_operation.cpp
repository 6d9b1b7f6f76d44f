/*
 * Maps an operation to its wire name by indexing operation_variant_names with the active
 * alternative's position.
 */
#include "actions/zellix_operation.hpp"

#include "actions/wire_names.hpp"

namespace zellix {

std::string_view operation_variant_name(const ZellixOperation& operation) noexcept
{
    return operation_variant_names[operation.value.index()];
}

} // namespace zellix
