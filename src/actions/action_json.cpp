/*
 * Converts a ZellixAction to compact JSON text, to an in-memory JSON value, and back from text,
 * all through the wire module's tagged form keyed by variant name.
 */
#include "actions/action_json.hpp"

#include "actions/wire_names.hpp"
#include "actions/wire_reader.hpp"
#include "actions/wire_schema.hpp"
#include "actions/wire_value.hpp"
#include "actions/wire_writer.hpp"

#include <nlohmann/json.hpp>

#include <utility>

namespace zellix {

std::string write_action_json(const ZellixAction& action)
{
    std::string out;
    out.reserve(128);
    wire::write_tagged(out, action);
    return out;
}

nlohmann::json action_to_value(const ZellixAction& action)
{
    return wire::tagged_to_value(action);
}

Expected<ZellixAction, JsonReadError> deserialize_action(std::string_view json)
{
    try {
        JsonTextReader in(json);
        ZellixAction action = wire::read_tagged<ZellixAction>(in, "ZellixAction", action_variant_names);
        // This step rejects content left after the one action; a JsonReadFailure thrown here or
        // while reading becomes the returned error and is not rethrown.
        in.finish();
        return action;
    } catch (JsonReadFailure& failure) {
        return unexpected(std::move(failure.error));
    }
}

} // namespace zellix
