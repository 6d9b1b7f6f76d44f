#pragma once
// Change records and their chunk encoding, byte for byte as the reference
// writes them.

#include "automerge/codec.hpp"
#include "automerge/columns.hpp"
#include "automerge/op_set.hpp"
#include "automerge/types.hpp"

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace automerge::detail {

// Bounds applied while reading untrusted bytes.
struct Limits {
    std::uint64_t max_ops = std::uint64_t{1} << 22;       // op rows in one load
    std::uint64_t max_inflated = std::uint64_t{1} << 28; // bytes inflated in one load
};

struct Change {
    ActorId actor;                    // the author: actor index 0 in the ops
    std::vector<ActorId> other_actors; // indexes 1.. in the ops, sorted by bytes
    std::uint64_t seq = 0;
    std::uint64_t start_op = 0;
    std::int64_t time = 0;
    std::optional<std::string> message; // a change chunk keeps no difference between none and ""
    std::vector<ChangeHash> deps;
    std::vector<ChangeOp> ops;
    ByteBuf extra;

    std::uint64_t max_op() const { return start_op + ops.size() - 1; }
};

// One value: metadata (length << 4 | type) and its raw bytes.
std::uint64_t encode_value(ByteBuf& raw, const ScalarValue& value);
// Parses a value's raw bytes given its metadata.
Result<ScalarValue> decode_value(std::uint64_t meta, ByteSpan raw);
// Checks a value's raw bytes without building it; nullptr when valid.
const char* check_value(std::uint64_t meta, ByteSpan raw);

// A borrowed view of one op of a change, so that changes can be encoded
// from any storage (transactions, decoded chunks, document rows).
struct OpView {
    Id obj;
    Key::Kind key_kind = Key::Kind::map;
    std::string_view map_key;
    Id elem;
    bool insert = false;
    Action action = Action::set;
    const ScalarValue* value = nullptr; // or, when null, the encoded value:
    std::uint64_t value_meta = 0;
    ByteSpan value_raw;
    std::span<const Id> pred;
    bool expand = false;
    std::optional<std::string_view> mark_name;
};

struct ChangeHeader {
    const ActorId* actor = nullptr;
    std::span<const ActorId> other_actors;
    std::uint64_t seq = 0;
    std::uint64_t start_op = 0;
    std::int64_t time = 0;
    std::string_view message; // none and "" encode alike
    std::span<const ChangeHash> deps;
    ByteSpan extra;
};

OpView view_of(const ChangeOp& op);

struct EncodedChange {
    ByteBuf chunk; // a type-1 chunk
    ChangeHash hash;
};
// Actor indexes of the views refer to the header's table (0 = the author).
EncodedChange encode_change(const ChangeHeader& header, std::span<const OpView> ops);
EncodedChange encode_change(const Change& change);

// Whether a document chunk can give back this change's exact bytes: it
// rebuilds a change with only the other actors its ops refer to, sorted by
// bytes, and columns as the encoder writes them. A peer may send changes
// otherwise encoded; their hash covers those bytes all the same.
bool document_rebuilds(const Change& change, const ChangeHash& hash);

// Decodes a change chunk's (uncompressed) body. `ops_budget` is lowered by
// the number of ops read and bounds them.
Result<Change> decode_change_body(ByteSpan body, std::uint64_t& ops_budget);

// The op columns of a change, in the order they are written.
inline constexpr ColumnSpec change_op_columns[] = {
    op_column::obj_actor,  op_column::obj_ctr,    op_column::key_actor, op_column::key_ctr, op_column::key_str,
    op_column::insert,     op_column::action,     op_column::value_meta, op_column::value_raw, op_column::pred_group,
    op_column::pred_actor, op_column::pred_ctr,   op_column::expand,    op_column::mark_name,
};
inline constexpr std::size_t change_op_column_count = std::size(change_op_columns);
// Expected bytes of each of those columns, to reserve before encoding.
using ChangeColumnSizes = std::array<std::size_t, change_op_column_count>;

// Encodes the op columns of a change; `get_op(i)` gives the i-th op's view,
// which need only stay valid until the next call.
template <typename GetOp>
std::vector<Column> encode_change_columns(std::size_t count, GetOp&& get_op, const ChangeColumnSizes* sizes = nullptr)
{
    UintEncoder obj_actor, obj_ctr, key_actor, action, value_meta, pred_group, pred_actor;
    DeltaEncoder key_ctr, pred_ctr;
    StringEncoder key_str, mark_name;
    BooleanEncoder insert, expand;
    ByteBuf value_raw;
    bool any_expand = false;
    // Small changes (most of them) grow their columns as they go.
    if (sizes != nullptr && count >= 256) {
        const ChangeColumnSizes& n = *sizes;
        obj_actor.reserve(n[0]);
        obj_ctr.reserve(n[1]);
        key_actor.reserve(n[2]);
        key_ctr.reserve(n[3]);
        key_str.reserve(n[4]);
        insert.reserve(n[5]);
        action.reserve(n[6]);
        value_meta.reserve(n[7]);
        value_raw.reserve(n[8]);
        pred_group.reserve(n[9]);
        pred_actor.reserve(n[10]);
        pred_ctr.reserve(n[11]);
        expand.reserve(n[12]);
        mark_name.reserve(n[13]);
    }

    for (std::size_t op_index = 0; op_index < count; ++op_index) {
        const OpView& op = get_op(op_index);
        if (op.obj.counter == 0) {
            obj_actor.append_null();
            obj_ctr.append_null();
        } else {
            obj_actor.append(op.obj.actor);
            obj_ctr.append(op.obj.counter);
        }
        switch (op.key_kind) {
        case Key::Kind::map:
            key_actor.append_null();
            key_ctr.append_null();
            key_str.append(op.map_key);
            break;
        case Key::Kind::head:
            key_actor.append_null();
            key_ctr.append(0);
            key_str.append_null();
            break;
        case Key::Kind::elem:
            key_actor.append(op.elem.actor);
            key_ctr.append(static_cast<std::int64_t>(op.elem.counter));
            key_str.append_null();
            break;
        }
        insert.append(op.insert);
        action.append(static_cast<std::uint64_t>(op.action));
        if (op.value != nullptr) {
            value_meta.append(encode_value(value_raw, *op.value));
        } else {
            value_meta.append(op.value_meta);
            put_bytes(value_raw, op.value_raw);
        }
        pred_group.append(op.pred.size());
        for (const Id& p : op.pred) {
            pred_actor.append(p.actor);
            pred_ctr.append(static_cast<std::int64_t>(p.counter));
        }
        expand.append(op.expand);
        any_expand = any_expand || op.expand;
        if (op.mark_name) {
            mark_name.append(*op.mark_name);
        } else {
            mark_name.append_null();
        }
    }

    std::vector<Column> columns;
    if (count == 0) {
        return columns;
    }
    columns.reserve(change_op_column_count);
    columns.push_back({op_column::obj_actor, obj_actor.finish()});
    columns.push_back({op_column::obj_ctr, obj_ctr.finish()});
    columns.push_back({op_column::key_actor, key_actor.finish()});
    columns.push_back({op_column::key_ctr, key_ctr.finish()});
    columns.push_back({op_column::key_str, key_str.finish()});
    columns.push_back({op_column::insert, insert.finish()});
    columns.push_back({op_column::action, action.finish()});
    columns.push_back({op_column::value_meta, value_meta.finish()});
    columns.push_back({op_column::value_raw, std::move(value_raw)});
    columns.push_back({op_column::pred_group, pred_group.finish()});
    columns.push_back({op_column::pred_actor, pred_actor.finish()});
    columns.push_back({op_column::pred_ctr, pred_ctr.finish()});
    columns.push_back({op_column::expand, any_expand ? expand.finish() : ByteBuf{}});
    columns.push_back({op_column::mark_name, mark_name.finish()});
    return columns;
}

// The chunk of a change from its header and op columns, hashed as it is
// written: the columns are copied once, into the chunk. Without
// `keep_chunk` only the hash is made (the chunk is left empty).
EncodedChange assemble_change(const ChangeHeader& header, const std::vector<Column>& columns, bool keep_chunk = true);

} // namespace automerge::detail
