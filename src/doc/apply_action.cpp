/*
 * Runs validate_action on the transaction's document and calls write_action only after it
 * succeeds, so a refused action writes nothing.
 */
#include "doc/apply_action.hpp"

#include "doc/validate_action.hpp"
#include "doc/write_action.hpp"

namespace zellix {

varo_actions::Result<void> apply_action(const ZellixAction& action, automerge::Transaction& tx, MadeCells* made)
{
    if (varo_actions::Result<void> valid = validate_action(tx.document(), action); !valid.ok()) {
        return valid;
    }
    return write_action(tx, action, made);
}

} // namespace zellix
