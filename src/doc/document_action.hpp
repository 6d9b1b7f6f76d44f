#pragma once
// The workbook's actions as the platform's action objects: the one decoder
// registered for "zellix.action", and the object it gives, whose apply
// validates the action against the document and then writes it.

#include "actions/zellix_action.hpp"
#include "doc/made_cells.hpp"
#include "automerge/document.hpp"
#include "varo_actions/action.hpp"
#include "varo_actions/result.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zellix {

class DocumentAction final : public varo_actions::action::Action {
public:
    explicit DocumentAction(ZellixAction action) noexcept : action_(std::move(action)) {}

    const ZellixAction& action() const noexcept { return action_; }
    // What an import made, moved out once applied.
    MadeCells take_made() && noexcept { return std::move(made_); }
    // The action moved out, once the object has done its work.
    ZellixAction take_action() && noexcept { return std::move(action_); }

    // The variant's name and fields.
    void fmt(std::string& out) const override;

    // Validates the whole action, then writes it; a refusal writes nothing
    // and carries the validation's text.
    varo_actions::Result<void> apply(automerge::Transaction& transaction) override;

private:
    ZellixAction action_;
    MadeCells made_;
};

// The action that `payload` holds, as a DocumentAction; a payload that is
// not an action is a Decode error naming `kind`.
varo_actions::Result<varo_actions::action::ActionPtr> decode_zellix_action(std::string_view kind,
                                                                           std::span<const std::uint8_t> payload);

// Registers decode_zellix_action under `kind`, with the decoder holding its
// own copy of the kind; a decoder registered before for it is replaced.
void register_decoder(varo_actions::action::ActionRegistry& registry, std::string kind);

// The start-up registration: the decoder for "zellix.action". Operations
// are not registered; the program reads them itself.
void register_action_decoder(varo_actions::action::ActionRegistry& registry);

} // namespace zellix
