#include "automerge/document_chunk.hpp"

#include "automerge/chunk.hpp"

namespace automerge::detail {

Status load_document_chunk(DocState&, ByteSpan, std::uint64_t&, std::uint64_t&)
{
    return Error{ErrorCode::parse, "document chunks are not supported yet"};
}

ByteBuf save_document_chunk(const DocState& state, bool)
{
    ByteBuf out;
    for (const auto& c : state.changes) {
        put_bytes(out, *c.chunk);
    }
    return out;
}

} // namespace automerge::detail
