/*
 * Wraps a decoded workbook action in the platform's action object and registers the decoder that
 * builds one from a payload. The registry hands the decoder the payload bytes, which are read as
 * JSON text. The resulting DocumentAction later applies itself to a transaction and records what
 * an import made in made_.
 */
#include "doc/document_action.hpp"

#include "actions/action_encoding.hpp"
#include "actions/action_json.hpp"
#include "actions/debug_text.hpp"
#include "doc/apply_action.hpp"

#include <memory>
#include <utility>

namespace zellix {

void DocumentAction::fmt(std::string& out) const
{
    out += debug_text(action_);
}

varo_actions::Result<void> DocumentAction::apply(automerge::Transaction& transaction)
{
    // Cleared first so that made_ holds only this apply's results, never those of an earlier apply
    // of the same object.
    made_.clear();
    return apply_action(action_, transaction, &made_);
}

varo_actions::Result<varo_actions::action::ActionPtr> decode_zellix_action(std::string_view kind,
                                                                           std::span<const std::uint8_t> payload)
{
    const std::string_view json(reinterpret_cast<const char*>(payload.data()), payload.size());
    Expected<ZellixAction, JsonReadError> read = deserialize_action(json);
    if (!read) {
        return varo_actions::action::ActionError::Decode{std::string(kind), describe_json_error(read.error())};
    }
    return varo_actions::action::ActionPtr(std::make_unique<DocumentAction>(std::move(read).value()));
}

void register_decoder(varo_actions::action::ActionRegistry& registry, std::string kind)
{
    // The lambda captures kind by value, so the decoder keeps its own copy after the argument is
    // gone.
    registry.register_decoder(kind, [kind](std::span<const std::uint8_t> payload) {
        return decode_zellix_action(kind, payload);
    });
}

void register_action_decoder(varo_actions::action::ActionRegistry& registry)
{
    register_decoder(registry, std::string(zellix_action_kind));
}

} // namespace zellix
