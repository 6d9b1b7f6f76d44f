#pragma once
// The document chunk: the whole op set and change history in one chunk.

#include "automerge/doc_state.hpp"

namespace automerge::detail {

// Reads a document chunk's body into the state: rebuilds every change,
// checks the heads and applies the changes the state lacks.
Status load_document_chunk(DocState& state, ByteSpan body, std::uint64_t& ops_budget,
                           std::uint64_t& inflate_budget);

// Writes the state as one document chunk (with its header).
ByteBuf save_document_chunk(const DocState& state, bool deflate);

// Writes the whole state: one document chunk, unless a change came in bytes
// that a document chunk cannot give back (its hash would change); then every
// change as its own chunk, in application order. The queued changes follow.
ByteBuf save_state(const DocState& state, bool deflate);

} // namespace automerge::detail
