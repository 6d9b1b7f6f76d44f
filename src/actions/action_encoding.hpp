#pragma once
// Actions and operations as the platform's action system carries them: a
// kind text and the compact JSON of the value as payload. Kinds are compared
// exactly, byte for byte.

#include "actions/zellix_action.hpp"
#include "actions/zellix_operation.hpp"
#include "varo_actions/encoded_action.hpp"
#include "varo_actions/result.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace zellix {

using varo_actions::action::EncodedAction;

inline constexpr std::string_view zellix_action_kind = "zellix.action";
inline constexpr std::string_view zellix_operation_kind = "zellix.operation";

// The action's JSON under `kind`, or an Encode error when it could not be
// written.
varo_actions::Result<EncodedAction> encode_action(std::string_view kind, const ZellixAction& action);

// The same for an operation; the handlers pass "zellix.operation".
varo_actions::Result<EncodedAction> encode_operation(std::string_view kind, const ZellixOperation& operation);
varo_actions::Result<EncodedAction> encode_operation_with_kind(std::string kind, const ZellixOperation& operation);

// The action under "zellix.action"; never fails. An action that could not be
// encoded becomes the placeholder, so it fails later, when it is decoded.
EncodedAction encode_zellix_action(const ZellixAction& action);

// {"zellix.action", "{}"}: an empty object names no variant, so the decoder
// refuses it.
EncodedAction placeholder_encoded_action();

// Whether the encoded action is anything but an operation: its kind is not
// exactly "zellix.operation".
bool is_foreign_kind(const EncodedAction& encoded) noexcept;

// The outcomes of reading back an encoded operation.
struct NotAnOperation {
    bool operator==(const NotAnOperation&) const = default;
};
struct OperationDecodeFailure {
    std::string message; // the JSON reader's text, with its position
    bool operator==(const OperationDecodeFailure&) const = default;
};
using DecodedOperation = std::variant<NotAnOperation, OperationDecodeFailure, ZellixOperation>;

// A foreign kind is NotAnOperation without a look at the payload; an
// unreadable payload is a failure; never anything worse.
DecodedOperation decode_operation(const EncodedAction& encoded);

} // namespace zellix
