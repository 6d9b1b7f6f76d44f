#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "automerge/document.hpp"
#include "varo_actions/action.hpp"
#include "varo_actions/context.hpp"
#include "varo_actions/encoded_action.hpp"
#include "varo_actions/result.hpp"

// Applies actions to the live document: one transaction per action, made
// into one change when the action succeeds and rolled back when it fails.
namespace varo_actions::executor {

// What one successful dispatch did.
struct DispatchReport {
    std::vector<automerge::ChangeHash> heads_before;
    std::vector<automerge::ChangeHash> heads_after;
    // The change the action made; absent when it wrote nothing.
    std::optional<automerge::ChangeHash> change;
};

// One dispatched action as a transport carries it.
struct DispatchRecord {
    action::EncodedAction encoded;
    std::vector<std::uint8_t> actor;
    std::optional<context::ActionContext> context;
    DispatchReport report;
};

// Carries dispatches to the document in this process and keeps a record of
// each one delivered.
class LocalTransport {
public:
    const std::vector<DispatchRecord>& delivered() const noexcept { return delivered_; }
    void deliver(DispatchRecord record) { delivered_.push_back(std::move(record)); }

private:
    std::vector<DispatchRecord> delivered_;
};

// Applies `action` (whose encoded form is `encoded`) to `document` on
// behalf of `actor`, the bytes of the document's actor id (empty means the
// document's own). The action's apply runs inside one transaction: success
// commits it as one change, labelled with the context's label; a failure,
// an exception included, rolls it back and leaves the heads as they were.
// An actor other than the document's is refused.
Result<DispatchReport> dispatch_by(automerge::Document& document, action::Action& action,
                                   const action::EncodedAction& encoded, LocalTransport& transport,
                                   std::span<const std::uint8_t> actor);

Result<DispatchReport> dispatch_by_with_context(automerge::Document& document, action::Action& action,
                                                const action::EncodedAction& encoded, LocalTransport& transport,
                                                std::span<const std::uint8_t> actor,
                                                const context::ActionContext& context);

// Applies `action` as dispatch_by_with_context does, without a transport to
// record it on: for a dispatch whose record nobody reads, so that the action
// need not be encoded.
Result<DispatchReport> apply_unrecorded(automerge::Document& document, action::Action& action,
                                        std::span<const std::uint8_t> actor, const context::ActionContext& context);

// Decodes `encoded` with the registry and dispatches the action it gives.
Result<DispatchReport> dispatch_encoded(const action::ActionRegistry& registry, automerge::Document& document,
                                        const action::EncodedAction& encoded, LocalTransport& transport,
                                        std::span<const std::uint8_t> actor,
                                        const std::optional<context::ActionContext>& context = std::nullopt);

} // namespace varo_actions::executor
