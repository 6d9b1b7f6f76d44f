/*
 * Keeps the action decoders by kind and turns an encoded action back into an action. The lookup
 * uses the map's transparent comparator, so a string_view kind needs no copy.
 */
#include <exception>
#include <utility>

#include "varo_actions/action.hpp"

namespace varo_actions::action {

void ActionRegistry::register_decoder(std::string kind, Decoder decoder)
{
    // A second registration for the same kind replaces the first one.
    decoders_.insert_or_assign(std::move(kind), std::move(decoder));
}

bool ActionRegistry::has_decoder(std::string_view kind) const
{
    return decoders_.find(kind) != decoders_.end();
}

Result<ActionPtr> ActionRegistry::decode(const EncodedAction& encoded) const
{
    const auto found = decoders_.find(encoded.kind);
    // An empty decoder function counts as no decoder, so it reports UnknownType.
    if (found == decoders_.end() || !found->second) {
        return ActionError::UnknownType{encoded.kind};
    }
    try {
        Result<ActionPtr> decoded = found->second(encoded.payload);
        // A successful result that holds a null action is reported as a Decode error.
        if (decoded.ok() && decoded.value() == nullptr) {
            return ActionError::Decode{encoded.kind, "the decoder gave no action"};
        }
        return decoded;
    } catch (const std::exception& error) {
        return ActionError::Decode{encoded.kind, error.what()};
    }
}

} // namespace varo_actions::action
