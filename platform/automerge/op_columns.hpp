#pragma once
// Decoding a document's op columns into ops, one row at a time. A load
// reads the columns more than once, each pass only the columns it needs, so
// that no pass keeps the rows: the rows of a large document would take
// several times the memory of the document they build.

#include "automerge/columns.hpp"
#include "automerge/op.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace automerge::detail {

// One op row of a document. Ids use the op set's actor indexes.
struct OpRow {
    Id obj;                // counter 0: the root
    Id elem;               // inserts: the element inserted after (counter 0: the head); other list ops: their element
    Id id;
    std::string_view map_key;                   // map ops
    std::optional<std::string_view> mark_name;  // mark ops
    ByteSpan value_raw;
    std::uint32_t value_meta = 0; // length << 4 | type; lengths fit 28 bits
    std::uint32_t succ_count = 0;
    Key::Kind key_kind = Key::Kind::map;
    Action action = Action::set;
    bool insert = false;
    bool expand = false;
};

// The fields a pass reads: their columns are decoded and checked, the
// others left out (their fields keep their defaults).
enum OpField : std::uint32_t {
    op_field_object = 1u << 0,
    op_field_key = 1u << 1,
    op_field_id = 1u << 2,
    op_field_insert = 1u << 3,
    op_field_action = 1u << 4,
    op_field_value = 1u << 5,
    op_field_successors = 1u << 6,
    op_field_expand = 1u << 7,
    op_field_mark = 1u << 8,
    // Also checks each value's bytes against its type (UTF-8 text, minimal
    // LEB128): one pass does, the others trust it.
    op_field_value_check = 1u << 9,
    op_fields_all = (1u << 10) - 1,
};

class OpColumnReader {
public:
    // `actors` maps the document's actor indexes to the op set's. The
    // columns hold `rows` rows (see count_op_rows); no row
    // may have more successors than `max_ops`.
    OpColumnReader(const std::vector<RawColumn>& columns, std::span<const std::uint32_t> actors,
                   std::uint32_t fields, std::uint64_t rows, std::uint64_t max_ops);

    // Reads the next row; false after the last row or on an error, which
    // `error()` then holds. After the last row the columns read are checked
    // to end with it.
    bool next(OpRow& row);
    // The successors of the row last read, in the order stored.
    std::span<const Id> successors() const { return succ_; }
    const std::optional<Error>& error() const { return error_; }
    std::uint64_t rows() const { return rows_; }

private:
    bool fail(ErrorCode code, std::string message);
    bool malformed(ColumnSpec spec, const char* what);
    bool bad_id(std::optional<std::uint64_t> actor, std::optional<std::int64_t> ctr, const char* what);
    bool id_of(std::optional<std::uint64_t> actor, std::optional<std::int64_t> ctr, Id& out) const
    {
        if (!actor || !ctr || *actor >= actors_.size() || *ctr < 1 || *ctr > static_cast<std::int64_t>(UINT32_MAX)) {
            return false;
        }
        out = Id{static_cast<std::uint32_t>(*ctr), actors_[*actor]};
        return true;
    }
    bool check_end();

    std::span<const std::uint32_t> actors_;
    std::uint32_t fields_;
    std::uint64_t row_count_;
    std::uint64_t max_ops_;
    std::uint64_t rows_ = 0;
    bool ended_ = false;

    UintDecoder obj_actor_, obj_ctr_, key_actor_;
    DeltaDecoder key_ctr_;
    StringDecoder key_str_;
    UintDecoder id_actor_;
    DeltaDecoder id_ctr_;
    BooleanDecoder insert_;
    UintDecoder action_, value_meta_;
    Reader value_raw_;
    UintDecoder succ_group_, succ_actor_;
    DeltaDecoder succ_ctr_;
    BooleanDecoder expand_;
    StringDecoder mark_name_;

    std::vector<Id> succ_;
    std::optional<Error> error_;
};

struct OpRowCount {
    std::uint64_t rows = 0;  // one per action
    std::uint64_t makes = 0; // rows that make an object
};
// Counts the op rows; a limit error past `max_rows`.
Result<OpRowCount> count_op_rows(const std::vector<RawColumn>& columns, std::uint64_t max_rows);

} // namespace automerge::detail
