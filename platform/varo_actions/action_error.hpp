#pragma once

#include <string>
#include <utility>
#include <variant>

namespace varo_actions::action {

// Why an action could not be encoded, decoded or applied.
class ActionError {
public:
    // The document store failed while the action was applied.
    struct Automerge {
        std::string message;
        bool operator==(const Automerge&) const = default;
    };
    // No decoder is registered for the encoded action's kind.
    struct UnknownType {
        std::string type_id;
        bool operator==(const UnknownType&) const = default;
    };
    // The payload is not an action of its kind; `source` is the reader's text.
    struct Decode {
        std::string type_id;
        std::string source;
        bool operator==(const Decode&) const = default;
    };
    // The action could not be written as a payload.
    struct Encode {
        std::string message;
        bool operator==(const Encode&) const = default;
    };
    // The action's own checks refused it; the text is shown as it is.
    struct Refused {
        std::string message;
        bool operator==(const Refused&) const = default;
    };

    using Variant = std::variant<Automerge, UnknownType, Decode, Encode, Refused>;

    ActionError(Automerge error) : value_(std::move(error)) {}
    ActionError(UnknownType error) : value_(std::move(error)) {}
    ActionError(Decode error) : value_(std::move(error)) {}
    ActionError(Encode error) : value_(std::move(error)) {}
    ActionError(Refused error) : value_(std::move(error)) {}

    const Variant& variant() const noexcept { return value_; }

    template <typename Kind>
    const Kind* get_if() const noexcept
    {
        return std::get_if<Kind>(&value_);
    }

    // The text shown to the user; a refusal's text is shown verbatim.
    std::string display_text() const;

    bool operator==(const ActionError&) const = default;

private:
    Variant value_;
};

} // namespace varo_actions::action
