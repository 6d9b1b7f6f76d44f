#include "actions/operation_json.hpp"

#include "actions/wire_names.hpp"
#include "actions/wire_reader.hpp"
#include "actions/wire_schema.hpp"
#include "actions/wire_writer.hpp"

#include <utility>

namespace zellix {

namespace {

template <std::size_t... I>
constexpr bool schema_names_match(std::index_sequence<I...>)
{
    return ((wire::Schema<std::variant_alternative_t<I, ZellixOperation::Variant>>::name ==
                operation_variant_names[I]) && ...);
}
static_assert(schema_names_match(std::make_index_sequence<zellix_operation_variant_count>{}));

} // namespace

std::string write_operation_json(const ZellixOperation& operation)
{
    std::string out;
    out.reserve(64);
    wire::write_tagged(out, operation);
    return out;
}

Expected<ZellixOperation, JsonReadError> deserialize_operation(std::string_view json)
{
    try {
        JsonTextReader in(json);
        ZellixOperation operation =
            wire::read_tagged<ZellixOperation>(in, "ZellixOperation", operation_variant_names);
        in.finish();
        return operation;
    } catch (JsonReadFailure& failure) {
        return unexpected(std::move(failure.error));
    }
}

} // namespace zellix
