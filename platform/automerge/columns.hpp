#pragma once
// The column metadata and data of change and document chunks: which columns
// there are, how long each is, and where its bytes are.

#include "automerge/codec.hpp"
#include "automerge/column_spec.hpp"
#include "automerge/types.hpp"

#include <cstdint>
#include <vector>

namespace automerge::detail {

// A column to write.
struct Column {
    ColumnSpec spec;
    ByteBuf data;
};

// Writes column metadata (count, then spec and length of each non-empty
// column) and appends the columns' data to `data`; `deflate_min` > 0
// deflates every column whose data is at least that long.
void write_columns(ByteBuf& meta, ByteBuf& data, std::vector<Column>& columns, std::size_t deflate_min);

// A column as read.
struct RawColumn {
    ColumnSpec spec;
    bool deflated = false;
    std::uint64_t length = 0;
    ByteSpan data; // once attached (and inflated, when deflated)
};

// Reads column metadata and checks its order; `what` names the columns in
// messages ("op columns"). The data spans are filled in by
// `attach_column_data`.
Result<std::vector<RawColumn>> read_column_meta(Reader& in, const char* what = "columns");
bool attach_column_data(Reader& in, std::vector<RawColumn>& columns);
// The data of the column with this spec; empty when there is none.
ByteSpan find_column(const std::vector<RawColumn>& columns, ColumnSpec spec);

} // namespace automerge::detail
