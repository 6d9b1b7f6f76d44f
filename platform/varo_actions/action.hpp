#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "automerge/document.hpp"
#include "varo_actions/encoded_action.hpp"
#include "varo_actions/result.hpp"

namespace varo_actions::action {

// An action the application defines and the platform applies: it checks
// itself against the document and writes its change.
class Action {
public:
    virtual ~Action() = default;

    // Appends a debug text of the action (what it is and its fields).
    virtual void fmt(std::string& out) const = 0;

    // Checks the action against the document read through `transaction`
    // and writes it there. A refusal returns ActionError::Refused; the
    // platform then rolls the transaction back, so nothing written survives.
    virtual Result<void> apply(automerge::Transaction& transaction) = 0;

    // Flags the platform may honour; none are defined yet.
    virtual std::uint64_t flags() const { return 0; }
};

using ActionPtr = std::unique_ptr<Action>;

// Turns a payload of one kind back into an action. A decoder holds what it
// needs (its kind, say) itself.
using Decoder = std::function<Result<ActionPtr>(std::span<const std::uint8_t> payload)>;

// The decoders known to the platform, by kind (compared exactly). Used on
// the platform's thread only.
class ActionRegistry {
public:
    // Registers `decoder` for `kind`, replacing and releasing the decoder
    // registered before for that kind.
    void register_decoder(std::string kind, Decoder decoder);

    bool has_decoder(std::string_view kind) const;

    // The action an encoded action stands for. No decoder for its kind is
    // UnknownType; a decoder that throws or gives no action is Decode.
    Result<ActionPtr> decode(const EncodedAction& encoded) const;

private:
    std::map<std::string, Decoder, std::less<>> decoders_;
};

} // namespace varo_actions::action
