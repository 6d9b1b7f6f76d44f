/*
 * Writes every op of the op set into sixteen op columns, object by object in Lamport order of the
 * object ids, with the root first. Within an object the ops follow element order for a list or key
 * order for a map. Object and key columns that are the same for a whole object are appended as
 * runs. `write_op` appends the remaining per-op columns, and the run for an object's columns has
 * to match how many ops it writes. The expand column is left empty when no op sets expand.
 */
#include "automerge/document_save.hpp"

#include "automerge/sort_by_key.hpp"

namespace automerge::detail {

std::vector<Column> save_op_columns(const OpSet& ops, const std::vector<std::uint32_t>& doc_index)
{
    struct ObjectOrder {
        std::uint64_t key; // counter << 32 | actor rank: Lamport order
        std::uint32_t index;
    };
    // The op set usually keeps its objects in this order already (loads
    // make them so, and local edits append); else they are sorted here.
    std::vector<ObjectOrder> order;
    // The root's counter is 0, so its key is 0 and it sorts first. An object with counter 3 and
    // actor rank 1 gets key 3 << 32 | 1.
    if (!ops.objects_in_order()) {
        order.reserve(ops.object_count());
        for (std::uint32_t i = 0; i < ops.object_count(); ++i) {
            const Id id = ops.object_at(i).id;
            const std::uint64_t key =
                id.counter == 0 ? 0 : (static_cast<std::uint64_t>(id.counter) << 32) | ops.rank(id.actor);
            order.push_back({key, i});
        }
        sort_by_key(order);
    }
    const std::size_t object_count = ops.object_count();
    // Gives the k-th object in Lamport order. When `order` is empty, the table order already is
    // that order.
    auto nth_object = [&](std::size_t k) -> const Object& {
        return ops.object_at(order.empty() ? k : order[k].index);
    };
    const MarkNames& marks = ops.mark_names();

    UintEncoder obj_actor, obj_ctr, key_actor, id_actor, action, value_meta, succ_group, succ_actor;
    DeltaEncoder key_ctr, id_ctr, succ_ctr;
    StringEncoder key_str, mark_name;
    BooleanEncoder insert, expand;
    ByteBuf value_raw;
    bool any_expand = false;

    // Object and (for maps) key-element columns are the same for every op
    // of an object, so they are written once per object as runs.
    auto write_op = [&](const Op& op) {
        id_actor.append(doc_index[op.id.actor]);
        id_ctr.append(static_cast<std::int64_t>(op.id.counter));
        insert.append(op.insert);
        action.append(static_cast<std::uint64_t>(op.action));
        value_meta.append(op.value.meta());
        put_bytes(value_raw, op.value.raw());
        // A successor count per op lets `succ_actor` and `succ_ctr` hold every op's successors
        // flattened together.
        succ_group.append(op.succ.size());
        for (const Id& sc : op.succ) {
            succ_actor.append(doc_index[sc.actor]);
            succ_ctr.append(static_cast<std::int64_t>(sc.counter));
        }
        expand.append(op.expand);
        any_expand = any_expand || op.expand;
        // An op that is not a mark, or a mark with no stored name, writes a null. Either way the
        // column keeps exactly one entry per op.
        const std::string* name = op.action == Action::mark ? marks.find(op.id) : nullptr;
        if (name != nullptr) {
            mark_name.append(std::string_view(*name));
        } else {
            mark_name.append_null();
        }
    };

    for (std::size_t k = 0; k < object_count; ++k) {
        // Prefetches are only hints and do not change the output. The object eight ahead was
        // fetched four iterations ago, so reading its keys pointer four ahead is likely cached.
        if (k + 8 < object_count) {
            __builtin_prefetch(&nth_object(k + 8));
        }
        if (k + 4 < object_count) {
            __builtin_prefetch(nth_object(k + 4).keys.data_hint());
        }
        const Object& obj = nth_object(k);
        // The op count is needed first so the object columns can be written as one run of `count`
        // entries.
        std::uint64_t count = 0;
        if (obj.is_seq()) {
            for (const auto& elem : obj.elems) {
                count += elem.ops.size();
            }
        } else {
            for (const auto& [name, list] : obj.keys) {
                count += list.size();
            }
        }
        // The root's object columns are null.
        if (obj.id.counter == 0) {
            obj_actor.append_null_n(count);
            obj_ctr.append_null_n(count);
        } else {
            obj_actor.append_n(doc_index[obj.id.actor], count);
            obj_ctr.append_n(obj.id.counter, count);
        }
        if (obj.is_seq()) {
            for (const auto& elem : obj.elems) {
                const Id elem_id = elem.id();
                for (const Op& op : elem.ops) {
                    // An insert is keyed by the element it follows (`elem.ref`); any other op is
                    // keyed by its own element. A counter of 0 marks the head and is written as a
                    // null actor with counter 0.
                    const Id key = op.insert ? elem.ref : elem_id;
                    if (key.counter == 0) {
                        key_actor.append_null();
                        key_ctr.append(0);
                    } else {
                        key_actor.append(doc_index[key.actor]);
                        key_ctr.append(static_cast<std::int64_t>(key.counter));
                    }
                    key_str.append_null();
                    write_op(op);
                }
            }
        } else {
            // Map ops carry their key in `key_str`, so their element-key columns are null.
            key_actor.append_null_n(count);
            key_ctr.append_null_n(count);
            for (const auto& [name, list] : obj.keys) {
                for (const Op& op : list) {
                    key_str.append(name.view());
                    write_op(op);
                }
            }
        }
    }
    std::vector<Column> columns;
    columns.reserve(16);
    columns.push_back({op_column::obj_actor, obj_actor.finish()});
    columns.push_back({op_column::obj_ctr, obj_ctr.finish()});
    columns.push_back({op_column::key_actor, key_actor.finish()});
    columns.push_back({op_column::key_ctr, key_ctr.finish()});
    columns.push_back({op_column::key_str, key_str.finish()});
    columns.push_back({op_column::id_actor, id_actor.finish()});
    columns.push_back({op_column::id_ctr, id_ctr.finish()});
    columns.push_back({op_column::insert, insert.finish()});
    columns.push_back({op_column::action, action.finish()});
    columns.push_back({op_column::value_meta, value_meta.finish()});
    columns.push_back({op_column::value_raw, std::move(value_raw)});
    columns.push_back({op_column::succ_group, succ_group.finish()});
    columns.push_back({op_column::succ_actor, succ_actor.finish()});
    columns.push_back({op_column::succ_ctr, succ_ctr.finish()});
    // When no op expands, the values appended to `expand` are dropped and the column is written
    // empty.
    columns.push_back({op_column::expand, any_expand ? expand.finish() : ByteBuf{}});
    columns.push_back({op_column::mark_name, mark_name.finish()});
    return columns;
}

} // namespace automerge::detail
