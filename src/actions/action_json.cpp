#include "actions/action_json.hpp"

#include "actions/wire_names.hpp"
#include "actions/wire_reader.hpp"
#include "actions/wire_schema.hpp"
#include "actions/wire_value.hpp"
#include "actions/wire_writer.hpp"

#include <nlohmann/json.hpp>

#include <utility>

namespace zellix {

namespace {

template <std::size_t... I>
constexpr bool schema_names_match(std::index_sequence<I...>)
{
    return ((wire::Schema<std::variant_alternative_t<I, ZellixAction::Variant>>::name ==
                action_variant_names[I]) && ...);
}
static_assert(schema_names_match(std::make_index_sequence<zellix_action_variant_count>{}));

} // namespace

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
        in.finish();
        return action;
    } catch (JsonReadFailure& failure) {
        return unexpected(std::move(failure.error));
    }
}

} // namespace zellix
