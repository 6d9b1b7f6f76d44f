#include "automerge/op_set_build.hpp"

#include "automerge/op_columns.hpp"

#include <algorithm>
#include <string>

namespace automerge::detail {

namespace {

Error invalid(const char* what)
{
    return Error{ErrorCode::parse, what};
}

std::uint64_t lamport_key(const OpSet& ops, Id id)
{
    return (static_cast<std::uint64_t>(id.counter) << 32) | ops.rank(id.actor);
}

// An object a make op makes.
struct MadeObject {
    std::uint64_t key = 0; // Lamport order: counter << 32 | actor rank
    ObjType type = ObjType::map;
};

// A list with many elements, whose element array is sized once.
struct LongList {
    std::uint64_t key = 0; // id_key of the list
    std::uint32_t inserts = 0;
};

// What storing the ops needs to know of all of them first.
struct OpSummary {
    std::vector<MadeObject> made;        // sorted
    std::vector<std::uint64_t> increments; // id_key of every increment op, sorted
    std::vector<LongList> long_lists;    // sorted
};

Result<OpSummary> summarize(const OpSet& ops, const std::vector<RawColumn>& columns,
                            std::span<const std::uint32_t> actors, const OpRowCount& count, std::uint64_t max_ops)
{
    constexpr std::uint32_t long_list = 256;
    OpSummary summary;
    summary.made.reserve(count.makes);
    OpColumnReader reader(columns, actors, op_field_object | op_field_id | op_field_action | op_field_insert,
                          count.rows, max_ops);
    OpRow row;
    Id run_obj{UINT32_MAX, UINT32_MAX};
    std::uint32_t run_inserts = 0;
    auto end_run = [&] {
        if (run_inserts >= long_list) {
            summary.long_lists.push_back({id_key(run_obj), run_inserts});
        }
    };
    while (reader.next(row)) {
        if (is_make(row.action)) {
            summary.made.push_back({lamport_key(ops, row.id), made_type(row.action)});
        } else if (row.action == Action::inc) {
            summary.increments.push_back(id_key(row.id));
        }
        if (!(row.obj == run_obj)) {
            end_run();
            run_obj = row.obj;
            run_inserts = 0;
        }
        run_inserts += row.insert ? 1 : 0;
    }
    if (reader.error()) {
        return *reader.error();
    }
    end_run();
    // In place: a sort by digits would need a second array as large.
    std::sort(summary.made.begin(), summary.made.end(),
              [](const MadeObject& a, const MadeObject& b) { return a.key < b.key; });
    for (std::size_t i = 1; i < summary.made.size(); ++i) {
        if (summary.made[i].key == summary.made[i - 1].key) {
            return invalid("an object is made twice");
        }
    }
    std::sort(summary.increments.begin(), summary.increments.end());
    std::sort(summary.long_lists.begin(), summary.long_lists.end(),
              [](const LongList& a, const LongList& b) { return a.key < b.key; });
    return summary;
}

// The index of an appended object (or the root) by binary search over the
// Lamport order of the objects.
std::optional<std::size_t> find_object(const OpSet& ops, Id id)
{
    if (id.counter == 0) {
        return id.actor == 0 ? std::optional<std::size_t>(0) : std::nullopt;
    }
    const std::uint64_t key = lamport_key(ops, id);
    std::size_t lo = 1;
    std::size_t hi = ops.object_count();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (lamport_key(ops, ops.object_at(mid).id) < key) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < ops.object_count() && ops.object_at(lo).id == id) {
        return lo;
    }
    return std::nullopt;
}

} // namespace

Status build_op_set(OpSet& ops, const std::vector<RawColumn>& columns, std::span<const std::uint32_t> actors,
                    const OpRowCount& count, std::uint64_t max_ops)
{
    auto summarized = summarize(ops, columns, actors, count, max_ops);
    if (!summarized) {
        return summarized.error();
    }
    const OpSummary& summary = *summarized;
    const auto& made = summary.made;
    // The actor of each rank, to turn Lamport keys back into ids.
    std::vector<std::uint32_t> actor_of_rank(ops.actor_count());
    for (std::uint32_t a = 0; a < ops.actor_count(); ++a) {
        actor_of_rank[ops.rank(a)] = a;
    }
    auto made_id = [&](const MadeObject& m) {
        return Id{static_cast<std::uint32_t>(m.key >> 32), actor_of_rank[m.key & 0xffffffffu]};
    };
    ops.reserve_objects(made.size() + 1);

    // The rows go object by object in Lamport order, so each object is made
    // (with the empty ones before it) just before its ops are stored. Rows in
    // another order find their objects by search once all are made.
    std::size_t appended = 0; // of made
    auto append_through = [&](std::uint64_t key) {
        for (; appended < made.size() && made[appended].key <= key; ++appended) {
            const Id id = made_id(made[appended]);
            ops.add_object(id, made[appended].type);
            if (made[appended].type == ObjType::list || made[appended].type == ObjType::text) {
                const auto it = std::lower_bound(
                    summary.long_lists.begin(), summary.long_lists.end(), id_key(id),
                    [](const LongList& l, std::uint64_t k) { return l.key < k; });
                if (it != summary.long_lists.end() && it->key == id_key(id)) {
                    ops.object_at_for_write(ops.object_count() - 1).elems.array().reserve(it->inserts);
                }
            }
        }
    };
    auto is_increment = [&](Id id) {
        return std::binary_search(summary.increments.begin(), summary.increments.end(), id_key(id));
    };

    OpColumnReader reader(columns, actors, op_fields_all, count.rows, max_ops);
    OpRow row;
    Object* obj = nullptr;
    OpList* slot = nullptr;
    std::string_view slot_key;
    while (reader.next(row)) {
        if (obj == nullptr || !(row.obj == obj->id)) {
            std::optional<std::size_t> found;
            if (row.obj.counter == 0) {
                found = find_object(ops, row.obj);
            } else {
                append_through(lamport_key(ops, row.obj));
                const std::size_t last = ops.object_count() - 1;
                if (ops.object_at(last).id == row.obj) {
                    found = last;
                } else {
                    append_through(UINT64_MAX);
                    found = find_object(ops, row.obj);
                }
            }
            if (!found) {
                return invalid("op for an object that was never made");
            }
            obj = &ops.object_at_for_write(*found);
            slot = nullptr;
        }
        // Find the op's list first, then make the op in place.
        OpList* target = nullptr;
        if (obj->is_seq()) {
            if (row.key_kind == Key::Kind::map) {
                return invalid("op on a list has a string key");
            }
            if (row.insert) {
                Elem& elem = obj->elems.array().emplace_back();
                elem.ref = row.key_kind == Key::Kind::elem ? row.elem : Id{0, 0};
                target = &elem.ops;
            } else {
                if (row.key_kind != Key::Kind::elem) {
                    return invalid("list op without an element");
                }
                if (!obj->elems.empty() && obj->elems.back().id() == row.elem) {
                    target = &obj->elems.back().ops;
                } else if (auto pos = ops.find_elem(*obj, row.elem)) {
                    target = &obj->elems[*pos].ops;
                }
                if (target == nullptr) {
                    return invalid("op for a list element that does not exist");
                }
            }
        } else {
            if (row.key_kind != Key::Kind::map || row.insert) {
                return invalid("op on a map needs a string key");
            }
            if (slot == nullptr || slot_key != row.map_key) {
                slot = &obj->keys.get_or_insert(row.map_key);
                slot_key = row.map_key;
            }
            target = slot;
        }
        Op& op = target->emplace_back();
        op.id = row.id;
        op.action = row.action;
        op.insert = row.insert;
        op.expand = row.expand;
        if (row.value_meta != 0) {
            op.value = StoredValue(static_cast<std::uint8_t>(row.value_meta & 0x0f), row.value_raw); // checked
        }
        if (row.mark_name) {
            ops.mark_names().set(row.id, std::string(*row.mark_name));
        }
        if (row.succ_count != 0) {
            const auto succ = reader.successors();
            op.succ.assign(succ.data(), succ.data() + succ.size());
            // Increments of a counter leave it visible; any other successor
            // hides it.
            op.overwritten = !op.is_counter() || !std::all_of(succ.begin(), succ.end(), is_increment);
        }
    }
    if (reader.error()) {
        return *reader.error();
    }
    append_through(UINT64_MAX);
    return {};
}

} // namespace automerge::detail
