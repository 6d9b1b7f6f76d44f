#pragma once
// The columns a document chunk is saved in, each written by a stage of its
// own. `doc_index` maps the op set's actor indexes to the document's.

#include "automerge/columns.hpp"
#include "automerge/doc_state.hpp"

#include <vector>

namespace automerge::detail {

// The change metadata: one row per change, in application order.
std::vector<Column> save_change_columns(const DocState& state, const std::vector<std::uint32_t>& doc_index);

// The ops: object by object in Lamport order of the object ids, each map's
// keys in order, each list's elements in order, the ops of each by op id.
std::vector<Column> save_op_columns(const OpSet& ops, const std::vector<std::uint32_t>& doc_index);

} // namespace automerge::detail
