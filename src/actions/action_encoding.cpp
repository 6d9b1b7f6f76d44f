/*
 * Wraps actions and operations for the platform's action system. encode_with runs the given JSON
 * writer, copies the text's bytes into an EncodedAction under the kind, and turns any
 * std::exception into an Encode error. encode_zellix_action replaces a failed encoding with the
 * "{}" placeholder. decode_operation reads back only payloads whose kind is exactly the operation
 * kind, and reports unreadable JSON with the reader's message.
 */
#include "actions/action_encoding.hpp"

#include "actions/action_json.hpp"
#include "actions/operation_json.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace zellix {
namespace {

using varo_actions::action::ActionError;

constexpr std::size_t initial_payload_capacity = 128;

std::vector<std::uint8_t> payload_bytes(std::string_view json)
{
    std::vector<std::uint8_t> payload;
    // Short payloads get a buffer of at least 128 bytes up front; longer ones reserve exactly
    // their length.
    payload.reserve(std::max(initial_payload_capacity, json.size()));
    payload.assign(json.begin(), json.end());
    return payload;
}

// Writing JSON cannot fail on a value; running out of memory is the one
// thing left, and it becomes the Encode error instead of unwinding into the
// caller's event loop.
template <typename Value, typename Writer>
varo_actions::Result<EncodedAction> encode_with(std::string kind, const Value& value, Writer write)
{
    try {
        return EncodedAction{std::move(kind), payload_bytes(write(value))};
    } catch (const std::exception& error) {
        return ActionError::Encode{error.what()};
    }
}

} // namespace

varo_actions::Result<EncodedAction> encode_action(std::string_view kind, const ZellixAction& action)
{
    return encode_with(std::string(kind), action, write_action_json);
}

varo_actions::Result<EncodedAction> encode_operation(std::string_view kind, const ZellixOperation& operation)
{
    return encode_with(std::string(kind), operation, write_operation_json);
}

varo_actions::Result<EncodedAction> encode_operation_with_kind(std::string kind, const ZellixOperation& operation)
{
    return encode_with(std::move(kind), operation, write_operation_json);
}

EncodedAction encode_zellix_action(const ZellixAction& action)
{
    varo_actions::Result<EncodedAction> encoded = encode_action(zellix_action_kind, action);
    if (!encoded.ok()) {
        // The error is dropped here; the placeholder fails only when it is decoded.
        return placeholder_encoded_action();
    }
    return std::move(encoded).value();
}

EncodedAction placeholder_encoded_action()
{
    // The payload is the two bytes of an empty JSON object.
    return EncodedAction{std::string(zellix_action_kind), {'{', '}'}};
}

bool is_foreign_kind(const EncodedAction& encoded) noexcept
{
    return encoded.kind != zellix_operation_kind;
}

DecodedOperation decode_operation(const EncodedAction& encoded)
{
    // The kind is checked before anything else, so a foreign payload is never parsed.
    if (is_foreign_kind(encoded)) {
        return NotAnOperation{};
    }
    Expected<ZellixOperation, JsonReadError> read = deserialize_operation(varo_actions::action::payload_text(encoded));
    if (!read) {
        // A read failure becomes a value rather than an error thrown to the caller.
        return OperationDecodeFailure{describe_json_error(read.error())};
    }
    return std::move(read).value();
}

} // namespace zellix
