#pragma once
// Building the op set of a freshly loaded document from its op columns.

#include "automerge/columns.hpp"
#include "automerge/op_columns.hpp"
#include "automerge/op_set.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace automerge::detail {

// Makes every object the ops make, in Lamport order of their ids (the order
// the ops come in and a save writes them in), and stores each op at its key
// or element. `ops` holds the root alone and the document's actors;
// `actors` maps the document's actor indexes to the op set's; the op
// columns hold `count` rows, none with more successors than `max_ops`.
// `in_parallel` makes the objects on one thread while another stores the
// ops in those already made.
Status build_op_set(OpSet& ops, const std::vector<RawColumn>& columns, std::span<const std::uint32_t> actors,
                    const OpRowCount& count, std::uint64_t max_ops, bool in_parallel);

} // namespace automerge::detail
