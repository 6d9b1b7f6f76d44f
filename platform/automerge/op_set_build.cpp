#include "automerge/op_set_build.hpp"

#include "automerge/op_columns.hpp"
#include "automerge/run_together.hpp"
#include "automerge/sort_by_key.hpp"
#include "large_memory/large_memory.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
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
    std::uint32_t row = 0; // the make op's place among the make ops, in row order
};

// An object with many ops: a list's element array is sized once, a map's
// keys are made in one allocation.
struct LargeObject {
    std::uint64_t key = 0; // id_key of the object
    std::uint32_t inserts = 0;
    std::uint32_t rows = 0; // at most as many keys
};

// What storing the ops needs to know of all of them first.
struct OpSummary {
    std::vector<MadeObject, large_memory::LargeAllocator<MadeObject>> made; // sorted
    std::vector<std::uint32_t> made_at;  // the object index of each make op, in row order
    std::vector<std::uint64_t> increments; // id_key of every increment op, sorted
    std::vector<LargeObject> large;      // sorted
};

Result<OpSummary> summarize(const OpSet& ops, const std::vector<RawColumn>& columns,
                            std::span<const std::uint32_t> actors, const OpRowCount& count, std::uint64_t max_ops)
{
    constexpr std::uint32_t large_object = 256;
    OpSummary summary;
    summary.made.reserve(count.makes);
    OpColumnReader reader(columns, actors, op_field_object | op_field_id | op_field_action | op_field_insert,
                          count.rows, max_ops);
    OpRow row;
    Id run_obj{UINT32_MAX, UINT32_MAX};
    std::uint32_t run_inserts = 0;
    std::uint32_t run_rows = 0;
    auto end_run = [&] {
        if (run_rows >= large_object) {
            summary.large.push_back({id_key(run_obj), run_inserts, run_rows});
        }
    };
    while (reader.next(row)) {
        if (is_make(row.action)) {
            summary.made.push_back({lamport_key(ops, row.id), made_type(row.action),
                                    static_cast<std::uint32_t>(summary.made.size())});
        } else if (row.action == Action::inc) {
            summary.increments.push_back(id_key(row.id));
        }
        if (!(row.obj == run_obj)) {
            end_run();
            run_obj = row.obj;
            run_inserts = 0;
            run_rows = 0;
        }
        run_inserts += row.insert ? 1 : 0;
        ++run_rows;
    }
    if (reader.error()) {
        return *reader.error();
    }
    end_run();
    // By digits when the keys are dense (nearly always): a second array as
    // large for a while, several times faster than comparing.
    sort_by_key(summary.made);
    for (std::size_t i = 1; i < summary.made.size(); ++i) {
        if (summary.made[i].key == summary.made[i - 1].key) {
            return invalid("an object is made twice");
        }
    }
    // Object i + 1 is made[i] (see ObjectMaker).
    summary.made_at.resize(summary.made.size());
    for (std::size_t i = 0; i < summary.made.size(); ++i) {
        summary.made_at[summary.made[i].row] = static_cast<std::uint32_t>(i + 1);
    }
    std::sort(summary.increments.begin(), summary.increments.end());
    std::sort(summary.large.begin(), summary.large.end(),
              [](const LargeObject& a, const LargeObject& b) { return a.key < b.key; });
    return summary;
}

// Makes the objects, in Lamport order; object i + 1 is made[i]. Publishes
// how many exist as it goes, a batch at a time, for `store_ops` on another
// thread, which sleeps until the object it needs is there.
class ObjectMaker {
public:
    ObjectMaker(OpSet& ops, const OpSummary& summary) : ops_(ops), summary_(summary)
    {
        actor_of_rank_.resize(ops.actor_count());
        for (std::uint32_t a = 0; a < ops.actor_count(); ++a) {
            actor_of_rank_[ops.rank(a)] = a;
        }
    }

    void run() noexcept
    {
        // Waking the other thread costs a system call: often enough that it
        // rarely waits long, seldom enough that the calls cost nothing.
        constexpr std::size_t batch = 2048;
        try {
            const auto& made = summary_.made;
            const std::size_t first = ops_.object_count();
            for (std::size_t i = 0; i < made.size(); ++i) {
                const Id id = id_of(made[i]);
                ops_.add_object_unindexed(id, made[i].type);
                if (const LargeObject* large = find_large(id)) {
                    Object& obj = ops_.object_at_for_write(i + 1);
                    if (obj.is_seq()) {
                        if (large->inserts != 0) {
                            obj.elems.array().reserve(large->inserts);
                        }
                    } else {
                        obj.keys.reserve_in_one_block(large->rows);
                    }
                }
                if ((i + 1) % batch == 0) {
                    publish(i + 2);
                }
            }
            publish(made.size() + 1);
            // The ops are stored by index; only later readers look objects up.
            ops_.index_objects(first, [&](std::size_t i) { return id_of(made[i]); });
        } catch (const std::bad_alloc&) {
            failed_.store(true, std::memory_order_relaxed);
            publish(all);
        }
    }

    // Waits until object `index` exists; false when making it failed.
    bool wait_for(std::size_t index) const
    {
        std::size_t ready = ready_.load(std::memory_order_acquire);
        while (ready <= index) {
            ready_.wait(ready, std::memory_order_acquire);
            ready = ready_.load(std::memory_order_acquire);
        }
        return !failed();
    }
    // Read once `run` has returned, or after `wait_for`.
    bool failed() const { return failed_.load(std::memory_order_relaxed); }

private:
    static constexpr std::size_t all = SIZE_MAX;

    const LargeObject* find_large(Id id) const
    {
        const auto& large = summary_.large;
        if (large.empty()) {
            return nullptr;
        }
        const auto it = std::lower_bound(large.begin(), large.end(), id_key(id),
                                         [](const LargeObject& l, std::uint64_t k) { return l.key < k; });
        return it != large.end() && it->key == id_key(id) ? &*it : nullptr;
    }

    Id id_of(const MadeObject& m) const
    {
        return Id{static_cast<std::uint32_t>(m.key >> 32), actor_of_rank_[m.key & 0xffffffffu]};
    }

    void publish(std::size_t ready)
    {
        ready_.store(ready, std::memory_order_release);
        ready_.notify_all();
    }

    OpSet& ops_;
    const OpSummary& summary_;
    std::vector<std::uint32_t> actor_of_rank_;
    std::atomic<std::size_t> ready_{1}; // the root exists
    std::atomic<bool> failed_{false};
};

// Stores each op at its key or element, object by object as the maker makes
// them. Touches only the objects (never the op set's object table), so that
// it may run beside the maker.
Status store_ops(OpSet& ops, const std::vector<RawColumn>& columns, std::span<const std::uint32_t> actors,
                 const OpRowCount& count, std::uint64_t max_ops, const OpSummary& summary, const ObjectMaker& maker)
{
    const auto& made = summary.made;
    auto is_increment = [&](Id id) {
        return std::binary_search(summary.increments.begin(), summary.increments.end(), id_key(id));
    };
    // The index of a row's object: the rows go object by object in Lamport
    // order, so each is found by moving on from the last; rows in another
    // order find theirs by search.
    std::size_t cursor = 0; // into made
    auto index_of = [&](Id id) -> std::optional<std::size_t> {
        if (id.counter == 0) {
            return id.actor == 0 ? std::optional<std::size_t>(0) : std::nullopt;
        }
        const std::uint64_t key = lamport_key(ops, id);
        while (cursor < made.size() && made[cursor].key < key) {
            ++cursor;
        }
        if (cursor == made.size() || made[cursor].key != key) {
            const auto it = std::lower_bound(made.begin(), made.end(), key,
                                             [](const MadeObject& m, std::uint64_t k) { return m.key < k; });
            if (it == made.end() || it->key != key) {
                return std::nullopt;
            }
            return static_cast<std::size_t>(it - made.begin()) + 1;
        }
        return cursor + 1;
    };

    OpColumnReader reader(columns, actors, op_fields_all, count.rows, max_ops);
    OpRow row;
    std::size_t makes = 0; // make ops stored so far
    Object* obj = nullptr;
    OpList* slot = nullptr;
    std::string_view slot_key;
    while (reader.next(row)) {
        if (obj == nullptr || !(row.obj == obj->id)) {
            const auto index = index_of(row.obj);
            if (!index) {
                return invalid("op for an object that was never made");
            }
            if (!maker.wait_for(*index)) {
                return Error{ErrorCode::out_of_memory, "out of memory while loading a document"};
            }
            obj = &ops.object_at_for_write(*index);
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
        if (is_make(row.action) && makes < summary.made_at.size()) {
            op.note_made_index(summary.made_at[makes++]);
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
    return {};
}

} // namespace

Status build_op_set(OpSet& ops, const std::vector<RawColumn>& columns, std::span<const std::uint32_t> actors,
                    const OpRowCount& count, std::uint64_t max_ops, bool in_parallel)
{
    auto summarized = summarize(ops, columns, actors, count, max_ops);
    if (!summarized) {
        return summarized.error();
    }
    const OpSummary& summary = *summarized;
    // The object table does not move while the maker fills it.
    ops.reserve_objects(summary.made.size() + 1);
    ObjectMaker maker(ops, summary);
    Status stored;
    bool store_ran_out = false; // the error is made back on this thread
    auto store = [&]() noexcept {
        try {
            stored = store_ops(ops, columns, actors, count, max_ops, summary, maker);
        } catch (const std::bad_alloc&) {
            store_ran_out = true;
        }
    };
    if (in_parallel) {
        // The maker first: without a second thread the two run one after the
        // other, in this order.
        run_together(2, [&](std::size_t task) {
            if (task == 0) {
                maker.run();
            } else {
                store();
            }
        });
    } else {
        maker.run();
        store();
    }
    if (maker.failed() || store_ran_out) {
        return Error{ErrorCode::out_of_memory, "out of memory while loading a document"};
    }
    return stored;
}

} // namespace automerge::detail
