#pragma once
// The first stage of loading a document chunk: its actors, its heads and the
// metadata and bytes of its change and op columns, with deflated columns
// inflated within the load's budget.

#include "automerge/chunk.hpp"
#include "automerge/columns.hpp"

#include <deque>
#include <vector>

namespace automerge::detail {

struct DocumentHeader {
    std::vector<ActorId> actors;
    std::vector<ChangeHash> heads; // as stored: checked against the rebuilt changes
    std::vector<RawColumn> change_columns;
    std::vector<RawColumn> op_columns;
};

Result<DocumentHeader> read_document_header(ByteSpan body);

// The inflated data of deflated columns, which the columns' spans point into.
class InflatedColumns {
public:
    // Inflates every deflated column of `columns` within `budget`; `name`
    // names a column in messages.
    Status inflate(std::vector<RawColumn>& columns, std::uint64_t& budget, std::string (*name)(ColumnSpec));

private:
    std::deque<InflatedBytes> owned_;
};

} // namespace automerge::detail
