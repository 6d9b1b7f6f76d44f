/*
 * Writes an operation as compact JSON through the wire writer and reads one back with the
 * streaming reader. The reader's JsonReadFailure is caught at the entry point and returned as the
 * error value. finish() rejects anything after the value except white space.
 */
#include "actions/operation_json.hpp"

#include "actions/wire_names.hpp"
#include "actions/wire_reader.hpp"
#include "actions/wire_schema.hpp"
#include "actions/wire_writer.hpp"

#include <utility>

namespace zellix {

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
