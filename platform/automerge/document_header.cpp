/*
 * Parses the front of a document chunk body: actor IDs, 32-byte head hashes, then change and op
 * column metadata followed by their data, each kept as byte spans into the body. Deflated columns
 * are then expanded by InflatedColumns, which keeps the expanded bytes and repoints each column at
 * them.
 */
#include "automerge/document_header.hpp"

#include <cstring>
#include <string>

namespace automerge::detail {

Result<DocumentHeader> read_document_header(ByteSpan body)
{
    // A null reason, as when the reader has set no error, falls back to "not enough data".
    auto unreadable = [](const char* why) {
        return Error{ErrorCode::parse, std::string("unable to parse document: ") + (why ? why : "not enough data")};
    };
    Reader in(body);
    DocumentHeader header;
    std::uint64_t nactors = 0;
    if (!in.uleb(nactors)) {
        return unreadable(in.error);
    }
    // Every actor takes at least its length byte.
    if (nactors > in.remaining()) {
        return unreadable("not enough data");
    }
    header.actors.reserve(static_cast<std::size_t>(nactors));
    for (std::uint64_t i = 0; i < nactors; ++i) {
        ByteSpan a;
        if (!in.prefixed(a)) {
            return unreadable(in.error);
        }
        header.actors.emplace_back(a);
    }
    std::uint64_t nheads = 0;
    // Comparing against remaining()/32 rather than nheads*32 cannot overflow, bounds the resize
    // and guarantees each 32-byte take below succeeds.
    if (!in.uleb(nheads) || nheads > in.remaining() / 32) {
        return unreadable("not enough data");
    }
    header.heads.resize(static_cast<std::size_t>(nheads));
    for (auto& h : header.heads) {
        ByteSpan b;
        in.take(32, b);
        std::memcpy(h.bytes.data(), b.data(), 32);
    }
    auto change_cols = read_column_meta(in, "document change columns");
    if (!change_cols) {
        return change_cols.error();
    }
    auto op_cols = read_column_meta(in, "document op columns");
    if (!op_cols) {
        return op_cols.error();
    }
    // Change column data precedes op column data in the body, so the attach order matters.
    if (!attach_column_data(in, *change_cols) || !attach_column_data(in, *op_cols)) {
        return unreadable(in.error);
    }
    // What follows is the head index list (absent in old files); the heads
    // themselves are checked against the rebuilt changes instead.
    header.change_columns = std::move(*change_cols);
    header.op_columns = std::move(*op_cols);
    return header;
}

Status InflatedColumns::inflate(std::vector<RawColumn>& columns, std::uint64_t& budget,
                                std::string (*name)(ColumnSpec))
{
    for (auto& c : columns) {
        if (!c.deflated) {
            continue;
        }
        // The same budget is passed for every column, so one limit covers the chunk's whole
        // expansion.
        auto inflated = inflate_raw(c.data, budget);
        if (!inflated) {
            const Error& e = inflated.error();
            return Error{e.code, e.message + " in column " + name(c.spec)};
        }
        owned_.push_back(std::move(*inflated));
        // The column now refers into owned_, so this object must outlive any use of the columns.
        c.data = owned_.back().span();
    }
    return {};
}

} // namespace automerge::detail
