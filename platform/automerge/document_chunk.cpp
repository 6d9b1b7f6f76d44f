/*
 * Writes and reads the document chunk, a columnar form of a whole document: its author actors, its
 * heads, one metadata row per change and every stored op grouped by object. Saving walks the
 * DocState's changes and the OpSet's objects in Lamport order of their ids, feeds column encoders,
 * then hashes the body and frames it as a chunk. Loading parses the header and column metadata,
 * inflates deflated columns, and decodes change rows and op rows. From those rows it rebuilds
 * every change chunk byte for byte, which recovers the hashes used to check the stored heads, and,
 * for a fresh state, also builds the op set. Large fresh loads run those two jobs on two threads;
 * other loads intern actors into a scratch op set and apply only the changes the state lacks.
 */
#include "automerge/document_chunk.hpp"

#include "automerge/chunk.hpp"
#include "automerge/stored_value.hpp"

#include <algorithm>
#include <deque>
#include <exception>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace automerge::detail {

namespace {

constexpr std::size_t deflate_threshold = 256;
// Loads of at least this many op rows rebuild their changes and build the op
// set at once, each from rows of its own.
constexpr std::size_t parallel_rows = 20000;

namespace doc_col {
// Column ids of the change-metadata columns. The save writes them and decode_changes looks them up
// with the same constants, so a change here changes which columns either side reads.
inline constexpr std::uint32_t actor = 0x01;
inline constexpr std::uint32_t seq = 0x03;
inline constexpr std::uint32_t max_op = 0x13;
inline constexpr std::uint32_t time = 0x23;
inline constexpr std::uint32_t message = 0x35;
inline constexpr std::uint32_t deps_count = 0x40;
inline constexpr std::uint32_t deps_index = 0x43;
inline constexpr std::uint32_t extra_meta = 0x56;
inline constexpr std::uint32_t extra_raw = 0x57;
} // namespace doc_col

Error parse_error(std::string what)
{
    return Error{ErrorCode::parse, std::move(what)};
}

// Runs task(0) .. task(count - 1) at once: task(0) on this thread, the others
// on threads of their own, or here one after another when no thread can be
// had. Tasks should report failures in their results: an exception on
// another thread is dropped (its result stays unset), one here is rethrown
// once every thread has finished.
template <typename Task>
void run_together(std::size_t count, const Task& task)
{
    std::vector<std::thread> threads;
    threads.reserve(count);
    std::size_t next = 1;
    // After this loop, next is the first task without a thread. If constructing a std::thread
    // throws (std::system_error when no thread can be started), the loop stops and the remaining
    // tasks run on this thread after task(0).
    for (; next < count; ++next) {
        try {
            // The lambda holds task by reference, so every thread must be joined before
            // run_together returns; both exit paths below join them all.
            threads.emplace_back([&task, next] {
                try {
                    task(next);
                } catch (...) {
                }
            });
        } catch (const std::exception&) {
            break;
        }
    }
    // Example: count 2 with thread creation failing leaves next at 1, so task(0) and then task(1)
    // run here one after the other.
    try {
        task(0);
        for (; next < count; ++next) {
            task(next);
        }
    } catch (...) {
        // Joining before the rethrow is required: destroying a joinable std::thread calls
        // std::terminate, and the running threads still refer to task.
        for (auto& t : threads) {
            t.join();
        }
        throw;
    }
    for (auto& t : threads) {
        t.join();
    }
}

// Callers use this for any std::exception caught while rebuilding or building, not only a failed
// allocation.
Error out_of_memory()
{
    return Error{ErrorCode::limit, "out of memory while loading"};
}

// Sorts by a 64-bit key: a counting sort by its low half, then a stable one
// by its high half, when both are dense enough; else std::sort.
template <typename E>
void sort_entries(std::vector<E>& entries)
{
    // One pass finds the largest low half, the largest high half and the smallest whole key; these
    // values choose among the three strategies below.
    std::uint64_t max_counter = 0;
    std::uint64_t max_actor = 0;
    std::uint64_t min_key = UINT64_MAX;
    for (const auto& e : entries) {
        max_counter = std::max<std::uint64_t>(max_counter, e.key & 0xffffffffu);
        max_actor = std::max<std::uint64_t>(max_actor, e.key >> 32);
        min_key = std::min(min_key, e.key);
    }
    // One high half and every low half of a range exactly once (one actor's
    // ops, say): each entry's place is its key. A repeated key leaves a place
    // unfilled, and then the general sort runs.
    if (!entries.empty() && (min_key >> 32) == max_actor && max_counter - (min_key & 0xffffffffu) + 1 == entries.size()) {
        // Example: actor 2 with counters 5 to 8 gives min_key (2 << 32) | 5 and max_counter 8, and
        // 8 - 5 + 1 equals 4 entries, so the entry with counter 7 goes to place 2. Since the
        // smallest key also has the smallest high half, the equality test above proves every entry
        // shares one high half.
        std::vector<E> placed(entries.size());
        for (auto& p : placed) {
            // When min_key is 0 this wraps to UINT64_MAX, which still matches no entry because
            // every entry then has high half 0.
            p.key = min_key - 1; // no entry's key: below the smallest
        }
        for (const auto& e : entries) {
            placed[static_cast<std::size_t>(e.key - min_key)] = e;
        }
        bool filled = true;
        for (std::size_t i = 0; i < placed.size() && filled; ++i) {
            // A duplicate key overwrites one place and leaves another holding the sentinel, so
            // this check fails and the general path sorts the entries vector, which this branch
            // has not touched.
            filled = placed[i].key == min_key + i;
        }
        if (filled) {
            entries.swap(placed);
            return;
        }
    }
    // A comparison sort is used for fewer than 64 entries, or when either half exceeds 4n + 1024,
    // which keeps the counting arrays linear in size. For 1000 entries the counting path needs
    // both maxima at most 5024.
    if (entries.size() < 64 || max_counter > 4 * entries.size() + 1024 || max_actor > 4 * entries.size() + 1024) {
        std::sort(entries.begin(), entries.end(), [](const E& a, const E& b) { return a.key < b.key; });
        return;
    }
    std::vector<E> tmp(entries.size());
    // One stable counting pass: count[d + 1] tallies digit d, the prefix sums turn count[d] into
    // the first slot for digit d, and the placement loop keeps input order within a digit.
    auto pass = [&](std::vector<E>& from, std::vector<E>& to, std::size_t buckets, auto digit) {
        std::vector<std::uint32_t> count(buckets + 1, 0);
        for (const auto& e : from) {
            ++count[digit(e) + 1];
        }
        for (std::size_t i = 1; i <= buckets; ++i) {
            count[i] += count[i - 1];
        }
        for (auto& e : from) {
            to[count[digit(e)]++] = e;
        }
    };
    pass(entries, tmp, static_cast<std::size_t>(max_counter) + 1,
         [](const E& e) { return static_cast<std::size_t>(e.key & 0xffffffffu); });
    // When every high half is 0 the low-half pass already gives full order, and the result is in
    // tmp.
    if (max_actor == 0) {
        entries.swap(tmp);
        return;
    }
    // Sorting stably by the high half after sorting by the low half yields order by (high, low),
    // which is order by the whole key; the result lands back in entries.
    pass(tmp, entries, static_cast<std::size_t>(max_actor) + 1,
         [](const E& e) { return static_cast<std::size_t>(e.key >> 32); });
}

} // namespace

// ------------------------------------------------------------------ save

ByteBuf save_document_chunk(const DocState& s, bool deflate)
{
    const OpSet& ops = s.ops;
    // Actors that authored a change, sorted by bytes.
    std::vector<std::uint32_t> authors;
    {
        // Each author enters the table once, in order of first authorship, before the sort by
        // ops.rank.
        std::vector<bool> seen(ops.actor_count(), false);
        for (const auto& c : s.changes) {
            if (!seen[c.actor]) {
                seen[c.actor] = true;
                authors.push_back(c.actor);
            }
        }
        std::sort(authors.begin(), authors.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return ops.rank(a) < ops.rank(b); });
    }
    // doc_index translates an op-set actor index into its position in the file's actor table;
    // every actor column written below goes through it.
    std::vector<std::uint32_t> doc_index(ops.actor_count(), 0);
    for (std::uint32_t i = 0; i < authors.size(); ++i) {
        doc_index[authors[i]] = i;
    }

    ByteBuf body;
    // Header: actor count and length-prefixed actor ids, then head count and the raw hashes with
    // no length prefix; the loader reads exactly 32 bytes per head.
    put_uleb(body, authors.size());
    for (auto a : authors) {
        put_prefixed(body, ops.actor(a).bytes());
    }
    // The same sorted order is used at the end of the body for each head's change index, so the
    // two lists line up.
    const auto heads = s.sorted_heads();
    put_uleb(body, heads.size());
    for (const auto& h : heads) {
        put_bytes(body, h.bytes);
    }

    // Change metadata, one row per change in application order.
    std::vector<Column> change_columns;
    {
        UintEncoder actor, deps_count, extra_meta;
        DeltaEncoder seq, max_op, time, deps_index;
        StringEncoder message;
        ByteBuf extra_raw;
        // Each change adds one value to every column except deps_index and extra_raw, which take
        // deps_count values and the extra's length in bytes; decode_changes checks that these
        // agree.
        for (const auto& c : s.changes) {
            actor.append(doc_index[c.actor]);
            seq.append(static_cast<std::int64_t>(c.seq));
            max_op.append(static_cast<std::int64_t>(c.max_op()));
            time.append(c.time);
            // An empty message is written as null and the loader reads null back as an empty view,
            // so after a round trip the two cannot be told apart.
            if (c.message.empty()) {
                message.append_null();
            } else {
                message.append(std::string_view(c.message));
            }
            deps_count.append(c.deps.size());
            for (auto d : c.deps) {
                // Dependencies are written as change indices; the loader accepts only indices of
                // changes that come earlier.
                deps_index.append(static_cast<std::int64_t>(d));
            }
            // The length sits above the low four bits, the split decode_changes reads with m >> 4.
            // Example: 3 extra bytes give (3 << 4) | 7 = 55.
            extra_meta.append((static_cast<std::uint64_t>(c.extra.size()) << 4) | 7);
            put_bytes(extra_raw, c.extra);
        }
        change_columns.push_back({doc_col::actor, actor.finish()});
        change_columns.push_back({doc_col::seq, seq.finish()});
        change_columns.push_back({doc_col::max_op, max_op.finish()});
        change_columns.push_back({doc_col::time, time.finish()});
        change_columns.push_back({doc_col::message, message.finish()});
        change_columns.push_back({doc_col::deps_count, deps_count.finish()});
        change_columns.push_back({doc_col::deps_index, deps_index.finish()});
        change_columns.push_back({doc_col::extra_meta, extra_meta.finish()});
        change_columns.push_back({doc_col::extra_raw, std::move(extra_raw)});
    }

    // Ops, by object in Lamport order of the object ids.
    std::vector<Column> op_columns;
    {
        struct ObjectOrder {
            std::uint64_t key; // counter << 32 | actor rank: Lamport order
            std::uint32_t index;
        };
        // The op set usually keeps its objects in this order already (loads
        // make them so, and local edits append); else they are sorted here.
        std::vector<ObjectOrder> order;
        if (!ops.objects_in_order()) {
            order.reserve(ops.object_count());
            for (std::uint32_t i = 0; i < ops.object_count(); ++i) {
                const Id id = ops.object_at(i).id;
                // The root (counter 0) gets key 0 and sorts first; any other object has counter at
                // least 1 and so a key of at least 1 << 32. Example: counter 5 by the actor of
                // rank 2 gives (5 << 32) | 2.
                const std::uint64_t key =
                    id.counter == 0 ? 0 : (static_cast<std::uint64_t>(id.counter) << 32) | ops.rank(id.actor);
                order.push_back({key, i});
            }
            sort_entries(order);
        }
        const std::size_t object_count = ops.object_count();
        // With no order computed, the op set's own object order is used unchanged.
        auto nth_object = [&](std::size_t k) -> const Object& {
            return ops.object_at(order.empty() ? k : order[k].index);
        };

        UintEncoder obj_actor, obj_ctr, key_actor, id_actor, action, value_meta, succ_group, succ_actor;
        DeltaEncoder key_ctr, id_ctr, succ_ctr;
        StringEncoder key_str, mark_name;
        BooleanEncoder insert, expand;
        ByteBuf value_raw;
        bool any_expand = false;

        // Object and (for maps) key-element columns are the same for every op
        // of an object, so they are written once per object as runs.
        auto write_op = [&](const Op& op) {
            // The per-op columns get one value per op in row order; successor ids are flattened
            // into succ_actor and succ_ctr, with succ_group holding each op's count.
            id_actor.append(doc_index[op.id.actor]);
            id_ctr.append(static_cast<std::int64_t>(op.id.counter));
            insert.append(op.insert);
            action.append(static_cast<std::uint64_t>(op.action));
            value_meta.append(op.value.meta());
            put_bytes(value_raw, op.value.raw());
            succ_group.append(op.succ.size());
            for (const Id& sc : op.succ) {
                succ_actor.append(doc_index[sc.actor]);
                succ_ctr.append(static_cast<std::int64_t>(sc.counter));
            }
            expand.append(op.expand);
            // If no op has expand set, the expand column is written empty at the end.
            any_expand = any_expand || op.expand;
            if (op.mark_name) {
                mark_name.append(std::string_view(*op.mark_name));
            } else {
                mark_name.append_null();
            }
        };

        for (std::size_t k = 0; k < object_count; ++k) {
            // Prefetches the object eight ahead and the key storage of the one four ahead; these
            // are hints only and change nothing that is written.
            if (k + 8 < object_count) {
                __builtin_prefetch(&nth_object(k + 8));
            }
            if (k + 4 < object_count) {
                __builtin_prefetch(nth_object(k + 4).keys.data_hint());
            }
            const Object& obj = nth_object(k);
            // The ops are counted first so each object column gets one run of count equal values,
            // or of nulls for the root.
            std::uint64_t count = 0;
            if (obj.is_seq()) {
                for (const auto& elem : obj.elems) {
                    count += elem.size();
                }
            } else {
                for (const auto& [name, list] : obj.keys) {
                    count += list.size();
                }
            }
            // The root is written as null in both object columns; decode_ops leaves row.obj unset
            // for such rows and fill_objects looks it up as the root.
            if (obj.id.counter == 0) {
                obj_actor.append_null_n(count);
                obj_ctr.append_null_n(count);
            } else {
                obj_actor.append_n(doc_index[obj.id.actor], count);
                obj_ctr.append_n(obj.id.counter, count);
            }
            if (obj.is_seq()) {
                for (const auto& elem : obj.elems) {
                    // Every op of an element keys on the element's first op id, except inserts,
                    // which key on the element they follow (op.ref).
                    const Id elem_id = elem.front().id;
                    for (const Op& op : elem) {
                        const Id k = op.insert ? op.ref : elem_id;
                        // A reference with counter 0 is the list head, written as null actor with
                        // counter 0; decode_ops reads that pair as Key::Kind::head.
                        if (k.counter == 0) {
                            key_actor.append_null();
                            key_ctr.append(0);
                        } else {
                            key_actor.append(doc_index[k.actor]);
                            key_ctr.append(static_cast<std::int64_t>(k.counter));
                        }
                        key_str.append_null();
                        write_op(op);
                    }
                }
            } else {
                // Map ops get null element keys in one run and their key string op by op.
                key_actor.append_null_n(count);
                key_ctr.append_null_n(count);
                for (const auto& [name, list] : obj.keys) {
                    for (const Op& op : list) {
                        key_str.append(std::string_view(name));
                        write_op(op);
                    }
                }
            }
        }
        op_columns.push_back({col::obj_actor, obj_actor.finish()});
        op_columns.push_back({col::obj_ctr, obj_ctr.finish()});
        op_columns.push_back({col::key_actor, key_actor.finish()});
        op_columns.push_back({col::key_ctr, key_ctr.finish()});
        op_columns.push_back({col::key_str, key_str.finish()});
        op_columns.push_back({col::id_actor, id_actor.finish()});
        op_columns.push_back({col::id_ctr, id_ctr.finish()});
        op_columns.push_back({col::insert, insert.finish()});
        op_columns.push_back({col::action, action.finish()});
        op_columns.push_back({col::value_meta, value_meta.finish()});
        op_columns.push_back({col::value_raw, std::move(value_raw)});
        op_columns.push_back({col::succ_group, succ_group.finish()});
        op_columns.push_back({col::succ_actor, succ_actor.finish()});
        op_columns.push_back({col::succ_ctr, succ_ctr.finish()});
        op_columns.push_back({col::expand, any_expand ? expand.finish() : ByteBuf{}});
        op_columns.push_back({col::mark_name, mark_name.finish()});
    }

    // A deflate request becomes a threshold of deflate_threshold (256) for write_columns; without
    // it 0 is passed.
    const std::size_t threshold = deflate ? deflate_threshold : 0;
    ByteBuf change_meta, change_data, op_meta, op_data;
    write_columns(change_meta, change_data, change_columns, threshold);
    write_columns(op_meta, op_data, op_columns, threshold);
    // After the header come both metadata blocks, then both data blocks; load_document_chunk reads
    // them in this order.
    put_bytes(body, change_meta);
    put_bytes(body, op_meta);
    put_bytes(body, change_data);
    put_bytes(body, op_data);
    for (const auto& h : heads) {
        // Each head's position in s.changes, looked up by its hash, follows the column data; the
        // loader reads no further than the columns.
        put_uleb(body, s.by_hash.at(h));
    }
    // The hash is computed over the body with the chunk type and handed to write_chunk along with
    // the body.
    const auto hash = sha256_chunk(ChunkType::document, body);
    return write_chunk(ChunkType::document, body, hash);
}

// ------------------------------------------------------------------ load

namespace {

// One decoded op row. The string views and value_raw point into column data, so a row is usable
// only while the input body and the ColumnData holding any inflated columns live.
struct DocRow {
    Id obj;
    Id elem; // inserts: the reference element; other list ops: the target
    Id id;
    std::string_view map_key;
    std::string_view mark_name; // data() == nullptr: none
    const std::uint8_t* value_raw = nullptr;
    std::uint32_t value_meta = 0; // (length << 4) | type; lengths fit 28 bits
    // succ_begin and succ_count select this row's successors in the shared succ vector.
    std::uint32_t succ_begin = 0;
    std::uint32_t succ_count = 0;
    Key::Kind key_kind = Key::Kind::map;
    Action action = Action::set;
    bool insert = false;
    bool expand = false;

    // Example: value_meta 52, which is (3 << 4) | 4, gives a 3-byte span starting at value_raw.
    ByteSpan raw() const { return {value_raw, value_meta >> 4}; }
    std::optional<std::string_view> mark() const
    {
        // Absence is marked by a null data pointer, so a present but empty name needs a non-null
        // pointer; decode_ops supplies one.
        return mark_name.data() == nullptr ? std::nullopt : std::optional<std::string_view>(mark_name);
    }
};

// deps_begin and deps_count select this change's entries in the shared deps vector; each entry is
// the index of an earlier change row.
struct ChangeRow {
    std::uint32_t actor = 0; // op-set actor index
    std::uint64_t seq = 0;
    std::uint64_t max_op = 0;
    std::int64_t time = 0;
    std::string_view message;
    std::uint32_t deps_begin = 0;
    std::uint32_t deps_count = 0;
    ByteSpan extra;
};

// A change with no ops gets start_op = max_op + 1 and op_count 0 from rebuild_changes.
struct RebuiltChange {
    ChangeHash hash;
    std::uint64_t start_op = 0;
    std::uint64_t op_count = 0;
    std::shared_ptr<const ByteBuf> chunk;
};

// Column data, inflated where the file deflated it.
class ColumnData {
public:
    // Swaps each deflated column's data for its inflated bytes. The remaining inflate_budget is
    // the limit for each inflation and is reduced by its size, so one budget covers the change and
    // op columns together.
    Status prepare(std::vector<RawColumn>& columns, std::uint64_t& inflate_budget)
    {
        for (auto& c : columns) {
            if (!c.deflated) {
                continue;
            }
            // Any inflate error is returned as is, and the columns after it stay unprepared.
            auto inflated = inflate_raw(c.data, static_cast<std::size_t>(inflate_budget));
            if (!inflated) {
                return inflated.error();
            }
            inflate_budget -= inflated->size();
            owned_.push_back(std::move(*inflated));
            c.data = owned_.back();
        }
        return {};
    }

private:
    // Inflated buffers stay here in place as more are added, since each column's data refers to
    // one of them.
    std::deque<ByteBuf> owned_;
};

// Builds an Id from an actor column value and a counter column value, mapping the file's actor
// index to the op-set index. Example: actor 2 and counter 7 with actors {4, 9, 1} give Id{7, 1}; a
// null, an index of 3 or more, or counter 0 fails.
Result<Id> row_id(std::optional<std::uint64_t> actor, std::optional<std::int64_t> ctr,
                  const std::vector<std::uint32_t>& actors, const char* what)
{
    if (!actor || !ctr) {
        return parse_error(std::string("missing ") + what);
    }
    if (*actor >= actors.size()) {
        return parse_error(std::string("actor index out of range in ") + what);
    }
    if (*ctr < 1 || *ctr > static_cast<std::int64_t>(UINT32_MAX)) {
        return parse_error(std::string("counter too large or zero in ") + what);
    }
    return Id{static_cast<std::uint32_t>(*ctr), actors[*actor]};
}

// row_id without the message: the path every well-formed row takes.
[[gnu::always_inline]] inline bool quick_row_id(std::optional<std::uint64_t> actor, std::optional<std::int64_t> ctr,
                                                const std::vector<std::uint32_t>& actors, Id& out)
{
    // Makes the same checks as row_id in one branch; when it fails, callers call row_id on the
    // same values only to build the message.
    if (!actor || !ctr || *actor >= actors.size() || *ctr < 1 || *ctr > static_cast<std::int64_t>(UINT32_MAX)) {
        return false;
    }
    out = Id{static_cast<std::uint32_t>(*ctr), actors[*actor]};
    return true;
}

// Decodes one ChangeRow per row of the change columns. Each change takes one unit of budget, the
// same ops_budget the op rows draw from afterwards.
Status decode_changes(const std::vector<RawColumn>& cols, const std::vector<std::uint32_t>& actors,
                      std::uint64_t& budget, std::vector<ChangeRow>& rows, std::vector<std::uint32_t>& deps)
{
    UintDecoder actor(find_column(cols, doc_col::actor));
    DeltaDecoder seq(find_column(cols, doc_col::seq));
    DeltaDecoder max_op(find_column(cols, doc_col::max_op));
    DeltaDecoder time(find_column(cols, doc_col::time));
    StringDecoder message(find_column(cols, doc_col::message));
    UintDecoder deps_count(find_column(cols, doc_col::deps_count));
    DeltaDecoder deps_index(find_column(cols, doc_col::deps_index));
    UintDecoder extra_meta(find_column(cols, doc_col::extra_meta));
    Reader extra_raw(find_column(cols, doc_col::extra_raw));
    // Only the per-change columns decide when to stop; deps_index and extra_raw are read as each
    // row needs them and checked once at the end.
    while (!(actor.done() && seq.done() && max_op.done() && time.done() && message.done() && deps_count.done() &&
             extra_meta.done())) {
        if (budget == 0) {
            return Error{ErrorCode::limit, "too many changes"};
        }
        --budget;
        std::optional<std::uint64_t> a, dc, em;
        std::optional<std::int64_t> sq, mo, tm;
        std::optional<std::string_view> msg;
        if (!actor.next(a) || !seq.next(sq) || !max_op.next(mo) || !time.next(tm) || !message.next(msg) ||
            !deps_count.next(dc) || !extra_meta.next(em)) {
            return parse_error("malformed change column");
        }
        if (!a || *a >= actors.size()) {
            return parse_error("change actor missing or out of range");
        }
        // seq must be at least 1 and max_op within 0..UINT32_MAX; time and message may be null and
        // default to 0 and an empty view.
        if (!sq || *sq < 1 || !mo || *mo < 0 || *mo > static_cast<std::int64_t>(UINT32_MAX)) {
            return parse_error("change sequence number or max op missing or out of range");
        }
        ChangeRow row;
        row.actor = actors[*a];
        row.seq = static_cast<std::uint64_t>(*sq);
        row.max_op = static_cast<std::uint64_t>(*mo);
        row.time = tm.value_or(0);
        row.message = msg.value_or(std::string_view{});
        const std::uint64_t n = dc.value_or(0);
        // Bounds the count before looping, so a large count in a few bytes cannot drive a long
        // loop; the + 1 gives back the unit just taken for this change. Example: with 10 left, 12
        // dependencies are refused.
        if (n > budget + 1) {
            return Error{ErrorCode::limit, "too many dependencies"};
        }
        row.deps_begin = static_cast<std::uint32_t>(deps.size());
        row.deps_count = static_cast<std::uint32_t>(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            std::optional<std::int64_t> d;
            if (!deps_index.next(d)) {
                return parse_error("malformed dependency column");
            }
            // rows.size() is the number of changes decoded so far, so a dependency can only name
            // an earlier change; rebuild_changes relies on this to find each dependency's hash
            // already computed.
            if (!d || *d < 0 || static_cast<std::uint64_t>(*d) >= rows.size()) {
                return parse_error("a change depends on a change that does not come before it");
            }
            deps.push_back(static_cast<std::uint32_t>(*d));
        }
        // A null extra meta counts as 7, a length of 0.
        const std::uint64_t m = em.value_or(7);
        // remaining() is compared before the cast to size_t, so a length larger than the column is
        // refused rather than truncated.
        if ((m >> 4) > extra_raw.remaining() || !extra_raw.take(static_cast<std::size_t>(m >> 4), row.extra)) {
            return parse_error("extra bytes run past their column");
        }
        rows.push_back(row);
    }
    // Once the changes end, every dependency value and every extra byte must have been consumed.
    if (!deps_index.done() || !extra_raw.at_end()) {
        return parse_error("change column lengths do not agree");
    }
    return {};
}

// What building the op set needs to know of all rows before it starts.
struct MadeObject {
    // Zero until sort_made fills it in.
    std::uint64_t key = 0; // counter << 32 | actor rank: Lamport order
    Id id;
    ObjType type = ObjType::map;
};

struct RowSummary {
    std::vector<MadeObject> made;
    // Each increment op's value, keyed by id_key of its op id; fill_objects adds these to the ops
    // whose successor lists name those ids.
    std::unordered_map<std::uint64_t, std::int64_t> increments; // by op id key
};

// Decodes op rows in storage order, checking ids, keys, actions and values, and records made
// objects and increment values in summary as it goes.
Status decode_ops(const std::vector<RawColumn>& cols, const std::vector<std::uint32_t>& actors,
                  std::uint64_t& budget, std::vector<DocRow>& rows, std::vector<Id>& succ, RowSummary& summary)
{
    UintDecoder obj_actor(find_column(cols, col::obj_actor));
    UintDecoder obj_ctr(find_column(cols, col::obj_ctr));
    UintDecoder key_actor(find_column(cols, col::key_actor));
    DeltaDecoder key_ctr(find_column(cols, col::key_ctr));
    StringDecoder key_str(find_column(cols, col::key_str));
    UintDecoder id_actor(find_column(cols, col::id_actor));
    DeltaDecoder id_ctr(find_column(cols, col::id_ctr));
    BooleanDecoder insert(find_column(cols, col::insert));
    UintDecoder action(find_column(cols, col::action));
    UintDecoder value_meta(find_column(cols, col::value_meta));
    Reader value_raw(find_column(cols, col::value_raw));
    UintDecoder succ_group(find_column(cols, col::succ_group));
    UintDecoder succ_actor(find_column(cols, col::succ_actor));
    DeltaDecoder succ_ctr(find_column(cols, col::succ_ctr));
    BooleanDecoder expand(find_column(cols, col::expand));
    StringDecoder mark_name(find_column(cols, col::mark_name));

    while (!(obj_actor.done() && obj_ctr.done() && key_actor.done() && key_ctr.done() && key_str.done() &&
             id_actor.done() && id_ctr.done() && insert.done() && action.done() && value_meta.done() &&
             succ_group.done() && expand.done() && mark_name.done())) {
        if (budget == 0) {
            return Error{ErrorCode::limit, "too many ops"};
        }
        --budget;
        std::optional<std::uint64_t> oa, oc, ka, ia, act, vm, sg;
        std::optional<std::int64_t> kc, ic;
        std::optional<std::string_view> ks, mn;
        bool ins = false, exp = false;
        if (!obj_actor.next(oa) || !obj_ctr.next(oc) || !key_actor.next(ka) || !key_ctr.next(kc) ||
            !key_str.next(ks) || !id_actor.next(ia) || !id_ctr.next(ic) || !insert.next(ins) || !action.next(act) ||
            !value_meta.next(vm) || !succ_group.next(sg) || !expand.next(exp) || !mark_name.next(mn)) {
            return parse_error("malformed op column");
        }
        DocRow& row = rows.emplace_back();
        // Both object columns null means the root. Otherwise both must form a valid id; obj_ctr
        // decodes unsigned, so it is range-checked and converted before the shared check.
        if (oa || oc) {
            if (oc && *oc > UINT32_MAX) {
                return parse_error("counter too large in object id");
            }
            const auto ctr = oc ? std::optional<std::int64_t>(static_cast<std::int64_t>(*oc)) : std::nullopt;
            if (!quick_row_id(oa, ctr, actors, row.obj)) {
                return row_id(oa, ctr, actors, "object id").error();
            }
        }
        // A string is a map key; null actor with counter 0 is the list head; anything else must be
        // a valid element id. Example: null actor with counter 3 fails as an element key.
        if (ks) {
            if (ka || kc) {
                return parse_error("op has both a string key and an element key");
            }
            row.key_kind = Key::Kind::map;
            row.map_key = *ks;
        } else if (kc && *kc == 0 && !ka) {
            row.key_kind = Key::Kind::head;
        } else {
            if (!quick_row_id(ka, kc, actors, row.elem)) {
                return row_id(ka, kc, actors, "element key").error();
            }
            row.key_kind = Key::Kind::elem;
        }
        if (!quick_row_id(ia, ic, actors, row.id)) {
            return row_id(ia, ic, actors, "op id").error();
        }
        row.insert = ins;
        // Action codes above 7 are refused, and so is del: deletes are held only as successor ids
        // with no row of their own, and rebuild_changes turns them back into delete ops.
        if (!act || *act > 7) {
            return parse_error(act ? "unknown action " + std::to_string(*act) : "missing action");
        }
        row.action = static_cast<Action>(*act);
        if (row.action == Action::del) {
            return parse_error("a document stores no delete ops");
        }
        const std::uint64_t m = vm.value_or(0);
        ByteSpan raw;
        // The length in m >> 4 must fit the rest of the raw column, check_value then checks the
        // bytes against the meta, and lengths of 2^28 or more are refused so they fit DocRow's
        // 32-bit value_meta.
        if ((m >> 4) > value_raw.remaining() || !value_raw.take(static_cast<std::size_t>(m >> 4), raw)) {
            return parse_error("value runs past the end of the raw value column");
        }
        if (const char* bad = check_value(m, raw)) {
            return parse_error(bad);
        }
        if ((m >> 4) >= (std::uint64_t{1} << 28)) {
            return Error{ErrorCode::limit, "value too large"};
        }
        row.value_meta = static_cast<std::uint32_t>(m);
        row.value_raw = raw.data();
        if (row.action == Action::inc) {
            if ((m & 0x0f) != vt_uint && (m & 0x0f) != vt_int) {
                return parse_error("increment needs an integer value");
            }
            // If two rows share an op id this entry keeps the later value; rebuild_changes refuses
            // shared ids later.
            summary.increments[id_key(row.id)] = StoredValue(static_cast<std::uint8_t>(m & 0x0f), raw).integer();
        }
        if (is_make(row.action)) {
            summary.made.push_back({0, row.id, made_type(row.action)});
        }
        const std::uint64_t n = sg.value_or(0);
        // Same bound as for dependencies: the count may not exceed the remaining budget plus the
        // unit taken for this row.
        if (n > budget + 1) {
            return Error{ErrorCode::limit, "too many successors"};
        }
        row.succ_begin = static_cast<std::uint32_t>(succ.size());
        row.succ_count = static_cast<std::uint32_t>(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            std::optional<std::uint64_t> sa;
            std::optional<std::int64_t> sc;
            if (!succ_actor.next(sa) || !succ_ctr.next(sc)) {
                return parse_error("malformed successor column");
            }
            Id s;
            if (!quick_row_id(sa, sc, actors, s)) {
                return row_id(sa, sc, actors, "successor").error();
            }
            succ.push_back(s);
        }
        row.expand = exp;
        if (mn) {
            // A present but empty name may arrive with a null data pointer; it becomes an empty
            // view with non-null data so DocRow::mark() still reports it present.
            row.mark_name = mn->data() != nullptr ? *mn : std::string_view("", 0);
        }
    }
    // Once the rows end, both successor columns and the raw value column must be fully consumed.
    if (!succ_actor.done() || !succ_ctr.done() || !value_raw.at_end()) {
        return parse_error("op column lengths do not agree");
    }
    return {};
}

inline std::uint64_t actor_counter_key(Id id)
{
    // Actor in the high half, counter in the low half: one actor's ops sit together in ascending
    // counter order, the layout rebuild_changes claims change by change.
    return (static_cast<std::uint64_t>(id.actor) << 32) | id.counter;
}

// Rebuilds every change of the document byte for byte and hashes it.
Result<std::vector<RebuiltChange>> rebuild_changes(const OpSet& ops, const std::vector<DocRow>& rows,
                                                   const std::vector<Id>& succ, const std::vector<ChangeRow>& changes,
                                                   const std::vector<std::uint32_t>& deps)
{
    // preds: every (successor, op) pair, grouped by successor.
    struct PredPair {
        // One pair per successor reference; after sorting, each successor's predecessors are
        // contiguous and ordered by ops.less.
        std::uint64_t succ_key;
        Id pred;
        std::uint32_t pred_row;
    };
    std::vector<PredPair> pairs;
    pairs.reserve(succ.size());
    for (std::uint32_t r = 0; r < rows.size() && !succ.empty(); ++r) {
        for (std::uint32_t i = 0; i < rows[r].succ_count; ++i) {
            pairs.push_back({actor_counter_key(succ[rows[r].succ_begin + i]), rows[r].id, r});
        }
    }
    std::sort(pairs.begin(), pairs.end(), [&](const PredPair& a, const PredPair& b) {
        if (a.succ_key != b.succ_key) {
            return a.succ_key < b.succ_key;
        }
        return ops.less(a.pred, b.pred);
    });
    // pred_ids holds the same ids contiguously, so an entry can name its predecessors as a span of
    // pred_ids.
    std::vector<Id> pred_ids(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        pred_ids[i] = pairs[i].pred;
    }

    // Every op of every change, stored or deleted, by (actor, counter).
    struct Entry {
        std::uint64_t key;
        std::uint32_t row;        // stored row, or UINT32_MAX for a delete
        std::uint32_t pred_begin; // into pairs / pred_ids
        std::uint32_t pred_count;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size() + 16);
    for (std::uint32_t r = 0; r < rows.size(); ++r) {
        entries.push_back({actor_counter_key(rows[r].id), r, 0, 0});
    }
    sort_entries(entries);
    // After sorting, equal keys are adjacent, so comparing neighbours finds every shared op id.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].key == entries[i - 1].key) {
            return parse_error("two ops share one op id");
        }
    }
    const std::size_t stored = entries.size();
    // A successor with its own row gets that row's entry; one with no row is a delete and gets a
    // new entry with row UINT32_MAX. Example: op (actor 1, counter 5) with successor (1, 9) and no
    // row for (1, 9) adds a delete entry keyed (1 << 32) | 9.
    for (std::size_t i = 0; i < pairs.size();) {
        std::size_t j = i;
        while (j < pairs.size() && pairs[j].succ_key == pairs[i].succ_key) {
            ++j;
        }
        const auto key = pairs[i].succ_key;
        auto it = std::lower_bound(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(stored), key,
                                   [](const Entry& e, std::uint64_t k) { return e.key < k; });
        if (it != entries.begin() + static_cast<std::ptrdiff_t>(stored) && it->key == key) {
            it->pred_begin = static_cast<std::uint32_t>(i);
            it->pred_count = static_cast<std::uint32_t>(j - i);
        } else {
            entries.push_back({key, UINT32_MAX, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j - i)});
        }
        i = j;
    }
    // The appended deletes come in ascending key order because pairs are sorted by succ_key, so
    // merging the two sorted ranges orders all entries.
    std::inplace_merge(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(stored), entries.end(),
                       [](const Entry& a, const Entry& b) { return a.key < b.key; });

    // Per actor, the position of its next unclaimed entry.
    std::vector<std::size_t> next(ops.actor_count(), SIZE_MAX);
    // Walking backwards leaves each actor's first entry position in next; actors with no entries
    // keep SIZE_MAX.
    for (std::size_t i = entries.size(); i-- > 0;) {
        next[entries[i].key >> 32] = i;
    }
    // Per actor, last_max and seqs hold its previous change's max op and seq; to_change maps an
    // op-set actor to its index in the current change's actor table, UINT32_MAX meaning not in it.
    std::vector<std::uint64_t> last_max(ops.actor_count(), 0);
    std::vector<std::uint64_t> seqs(ops.actor_count(), 0);
    std::vector<std::uint32_t> to_change(ops.actor_count(), UINT32_MAX);

    std::vector<RebuiltChange> out;
    out.reserve(changes.size());
    std::vector<Id> remapped; // the current op's preds, in change space
    std::vector<ChangeHash> dep_hashes;
    std::vector<ActorId> others;
    std::vector<std::uint32_t> other_index;
    std::size_t claimed = 0;
    // Entries go by op id and rows by object, so rows are read out of
    // order: ask for them a little ahead.
    constexpr std::size_t prefetch_distance = 16;
    auto prefetch_row = [&](const Entry& en) {
        const auto* p = reinterpret_cast<const char*>(
            &rows[en.row != UINT32_MAX ? en.row : pairs[en.pred_begin].pred_row]);
        __builtin_prefetch(p);
        __builtin_prefetch(p + sizeof(DocRow) - 1);
    };
    for (const auto& c : changes) {
        const std::uint32_t a = c.actor;
        // Each actor's changes must come in seq order 1, 2, 3 with none skipped.
        if (c.seq != seqs[a] + 1) {
            return parse_error("changes out of order");
        }
        seqs[a] = c.seq;
        if (c.max_op < last_max[a]) {
            return parse_error("max op decreases within one actor's changes");
        }
        last_max[a] = c.max_op;
        // Claims this actor's next entries with counter up to max_op, which must be exactly
        // start_op..max_op. Example: max_op 12 with counters 10, 11, 12 gives start_op 10 and 3
        // ops; counters 10 and 12 give 2 entries against 3 and fail.
        std::size_t begin = next[a];
        std::size_t end = begin;
        std::uint64_t start_op = c.max_op + 1;
        if (begin != SIZE_MAX) {
            while (end < entries.size() && (entries[end].key >> 32) == a &&
                   (entries[end].key & 0xffffffffu) <= c.max_op) {
                ++end;
            }
            if (end > begin) {
                start_op = entries[begin].key & 0xffffffffu;
                if (end - begin != c.max_op - start_op + 1) {
                    return parse_error("a change's ops are not contiguous");
                }
            }
            // next moves past the claimed entries, or to SIZE_MAX when this actor has no entries
            // left.
            next[a] = end < entries.size() && (entries[end].key >> 32) == a ? end : SIZE_MAX;
        }
        // With nothing claimed, begin and end are both 0 so the loops below do nothing and claimed
        // stays unchanged.
        if (end == begin) {
            end = begin = 0;
        }
        claimed += end - begin;

        // The change's actor table: author, then other referenced actors by bytes.
        other_index.clear();
        // Collects each actor other than the author named by a non-root id, once; a 0 in to_change
        // serves as a seen mark until real indices are set below.
        auto note = [&](Id id) {
            if (id.counter != 0 && id.actor != a && to_change[id.actor] == UINT32_MAX) {
                to_change[id.actor] = 0;
                other_index.push_back(id.actor);
            }
        };
        for (std::size_t e = begin; e < end; ++e) {
            if (e + prefetch_distance < end) {
                prefetch_row(entries[e + prefetch_distance]);
            }
            const Entry& en = entries[e];
            const DocRow& row = rows[en.row != UINT32_MAX ? en.row : pairs[en.pred_begin].pred_row];
            note(row.obj);
            if (en.row != UINT32_MAX) {
                if (row.key_kind == Key::Kind::elem) {
                    note(row.elem);
                }
            } else if (row.key_kind != Key::Kind::map) {
                note(row.insert ? row.id : row.elem);
            }
            for (std::uint32_t p = 0; p < en.pred_count; ++p) {
                note(pred_ids[en.pred_begin + p]);
            }
        }
        // The author gets index 0 and the others 1, 2, ... in rank order. Example: others of ranks
        // 7 and 3 become indices 2 and 1.
        std::sort(other_index.begin(), other_index.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return ops.rank(x) < ops.rank(y); });
        others.clear();
        to_change[a] = 0;
        for (std::uint32_t i = 0; i < other_index.size(); ++i) {
            to_change[other_index[i]] = i + 1;
            others.push_back(ops.actor(other_index[i]));
        }
        // Only non-root ids are mapped; the object fields below pass the root through unchanged.
        auto local = [&](Id id) { return Id{id.counter, to_change[id.actor]}; };

        dep_hashes.clear();
        for (std::uint32_t i = 0; i < c.deps_count; ++i) {
            // Dependencies are earlier changes, so their hashes are already in out.
            dep_hashes.push_back(out[deps[c.deps_begin + i]].hash);
        }
        ChangeHeader header;
        header.actor = &ops.actor(a);
        header.other_actors = others;
        header.seq = c.seq;
        header.start_op = start_op;
        header.time = c.time;
        header.message = c.message;
        header.deps = dep_hashes;
        header.extra = c.extra;
        // One view, every field set for each op: building a fresh one per op
        // costs more than the encoding.
        OpView v;
        // Each call rewrites v and remapped, so a returned view is valid only until the next call.
        const ByteBuf body = encode_change_body_from(header, end - begin, [&](std::size_t k) -> const OpView& {
            if (k + prefetch_distance < end - begin) {
                prefetch_row(entries[begin + k + prefetch_distance]);
            }
            const Entry& en = entries[begin + k];
            remapped.clear();
            for (std::uint32_t p = 0; p < en.pred_count; ++p) {
                remapped.push_back(local(pred_ids[en.pred_begin + p]));
            }
            v.pred = remapped;
            v.value = nullptr;
            if (en.row != UINT32_MAX) {
                const DocRow& row = rows[en.row];
                v.obj = row.obj.counter == 0 ? row.obj : local(row.obj);
                v.key_kind = row.key_kind;
                v.map_key = row.map_key;
                v.elem = row.key_kind == Key::Kind::elem ? local(row.elem) : Id{};
                v.insert = row.insert;
                v.action = row.action;
                v.value_meta = row.value_meta;
                v.value_raw = row.raw();
                v.expand = row.expand;
                v.mark_name = row.mark();
            } else {
                // A delete: object and key of the op it removes.
                const DocRow& target = rows[pairs[en.pred_begin].pred_row];
                v.obj = target.obj.counter == 0 ? target.obj : local(target.obj);
                if (target.key_kind == Key::Kind::map) {
                    v.key_kind = Key::Kind::map;
                    v.map_key = target.map_key;
                    v.elem = Id{};
                } else {
                    v.key_kind = Key::Kind::elem;
                    v.map_key = {};
                    v.elem = local(target.insert ? target.id : target.elem);
                }
                v.insert = false;
                v.action = Action::del;
                v.value_meta = 0;
                v.value_raw = {};
                v.expand = false;
                v.mark_name.reset();
            }
            return v;
        });
        RebuiltChange rebuilt;
        rebuilt.hash = sha256_chunk(ChunkType::change, body);
        // The framed chunk is shared, so the change record or apply_change can keep it without
        // another copy.
        rebuilt.chunk = std::make_shared<const ByteBuf>(write_chunk(ChunkType::change, body, rebuilt.hash));
        rebuilt.start_op = start_op;
        rebuilt.op_count = end - begin;
        out.push_back(std::move(rebuilt));

        // Only the entries this change set are reset, so the next change starts with an empty
        // table at a cost proportional to the actors it used.
        to_change[a] = UINT32_MAX;
        for (auto i : other_index) {
            to_change[i] = UINT32_MAX;
        }
    }
    // Every entry, stored op or delete, must fall in some change's range.
    if (claimed != entries.size()) {
        return parse_error("ops that belong to no change");
    }
    return out;
}

inline std::uint64_t lamport_key(const OpSet& ops, Id id)
{
    // Counter in the high half and actor rank in the low half, the Lamport order; the save
    // computes the same key for objects.
    return (static_cast<std::uint64_t>(id.counter) << 32) | ops.rank(id.actor);
}

// Sorts the objects the rows make into Lamport order of their ids: the order
// the rows come in and the order a save writes them in.
Status sort_made(const OpSet& ops, std::vector<MadeObject>& made)
{
    for (auto& m : made) {
        m.key = lamport_key(ops, m.id);
    }
    // After sorting, an object made twice has adjacent equal keys.
    sort_entries(made);
    for (std::size_t i = 1; i < made.size(); ++i) {
        if (made[i].key == made[i - 1].key) {
            return parse_error("an object is made twice");
        }
    }
    return {};
}

// The index of an object appended from the sorted made objects (or the
// root), by binary search over their Lamport order.
std::optional<std::size_t> find_made_object(const OpSet& ops, Id id)
{
    // Counter 0 with actor 0 is the root at index 0; any other counter-0 id is no object. The
    // search starts at 1 and assumes the objects after the root are in Lamport order.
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

// Stores the ops of the rows in their objects, appending the made objects
// (sorted) to the op set as the rows reach them: the rows go object by object
// in the same order, so each object is made just before its ops are stored.
// Rows in another order find their objects by search once all are made.
Status fill_objects(OpSet& ops, const std::vector<DocRow>& rows, const std::vector<Id>& succ,
                    const RowSummary& summary)
{
    const auto& made = summary.made;
    const auto& increments = summary.increments;
    std::size_t appended = 0; // of made
    // Appends, in sorted order, the made objects whose key is at most key and that are not yet
    // appended.
    auto append_through = [&](std::uint64_t key) {
        for (; appended < made.size() && made[appended].key <= key; ++appended) {
            ops.append_unindexed_object(made[appended].id, made[appended].type);
        }
    };
    Object* obj = nullptr;
    OpList* slot = nullptr;
    std::string_view slot_key;
    for (const DocRow& row : rows) {
        // The object is looked up only when a row's object differs from the previous row's, since
        // rows come object by object.
        if (obj == nullptr || !(row.obj == obj->id)) {
            std::optional<std::size_t> found;
            if (row.obj.counter == 0) {
                found = find_made_object(ops, row.obj);
            } else {
                // Usually the object just appended is the one wanted. Otherwise, with rows out of
                // order or an object never made, all made objects are appended and a binary search
                // decides.
                append_through(lamport_key(ops, row.obj));
                const std::size_t last = ops.object_count() - 1;
                if (ops.object_at(last).id == row.obj) {
                    found = last;
                } else {
                    append_through(UINT64_MAX);
                    found = find_made_object(ops, row.obj);
                }
            }
            if (!found) {
                return parse_error("op for an object that was never made");
            }
            obj = &ops.object_at_for_write(*found);
            slot = nullptr;
        }
        // Find the op's list first, then make the op in place.
        OpList* target = nullptr;
        if (obj->is_seq()) {
            if (row.key_kind == Key::Kind::map) {
                return parse_error("op on a list has a string key");
            }
            // An insert starts a new element at the end, so elements are created in row order.
            if (row.insert) {
                target = &obj->elems.emplace_back();
            } else {
                if (row.key_kind != Key::Kind::elem) {
                    return parse_error("list op without an element");
                }
                // A non-insert op usually follows its element's insert, so the last element is
                // checked before find_elem searches.
                if (!obj->elems.empty() && obj->elems.back().front().id == row.elem) {
                    target = &obj->elems.back();
                } else if (auto pos = ops.find_elem(*obj, row.elem)) {
                    target = &obj->elems[*pos];
                }
                if (target == nullptr) {
                    return parse_error("op for a list element that does not exist");
                }
            }
        } else {
            if (row.key_kind != Key::Kind::map || row.insert) {
                return parse_error("op on a map needs a string key");
            }
            // The map slot is kept while consecutive rows share one key.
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
        if (row.insert) {
            // An insert records what it follows: the element id, or Id{0, 0} for the head.
            op.ref = row.key_kind == Key::Kind::elem ? row.elem : Id{0, 0};
        }
        // Meta 0 leaves op.value as constructed.
        if (row.value_meta != 0) {
            op.value = StoredValue(static_cast<std::uint8_t>(row.value_meta & 0x0f), row.raw()); // checked when decoded
        }
        if (row.mark_name.data() != nullptr) {
            op.mark_name = MarkName(row.mark_name);
        }
        if (row.succ_count != 0) {
            op.succ.assign(succ.data() + row.succ_begin, succ.data() + row.succ_begin + row.succ_count);
        }
        // Each successor is either an increment, whose value is added to op.increments with
        // unsigned wraparound, or an overwrite counted in overwritten. Example: successors inc +2,
        // inc +3 and a set give increments 5 and overwritten 1.
        if (!increments.empty()) {
            for (const Id& s : op.succ) {
                auto it = increments.find(id_key(s));
                if (it != increments.end()) {
                    op.increments = static_cast<std::int64_t>(static_cast<std::uint64_t>(op.increments) +
                                                              static_cast<std::uint64_t>(it->second));
                } else {
                    ++op.overwritten;
                }
            }
        } else {
            // With no increments in the document, every successor is an overwrite.
            op.overwritten = row.succ_count;
        }
    }
    // Made objects that no row reached are appended here, so made[i] always ends up as object i +
    // 1.
    append_through(UINT64_MAX);
    return {};
}

// Builds the op set from the rows, which are in storage order.
Status build_op_set(OpSet& ops, const std::vector<DocRow>& rows, const std::vector<Id>& succ, RowSummary& summary)
{
    // sort_made must come first: fill_objects appends made objects by the keys it sets.
    if (auto st = sort_made(ops, summary.made); !st) {
        return st;
    }
    ops.reserve_objects(summary.made.size() + 1);
    if (auto st = fill_objects(ops, rows, succ, summary); !st) {
        return st;
    }
    // Object i + 1 is made[i].
    std::vector<std::pair<std::uint64_t, std::uint32_t>> index;
    index.reserve(summary.made.size());
    for (std::size_t i = 0; i < summary.made.size(); ++i) {
        index.emplace_back(id_key(summary.made[i].id), static_cast<std::uint32_t>(i + 1));
    }
    // Pairs each made object's id_key with its object index i + 1, index 0 being the root.
    ops.index_objects(index);
    return {};
}

} // namespace

Status load_document_chunk(DocState& state, ByteSpan body, std::uint64_t& ops_budget, std::uint64_t& inflate_budget)
{
    Reader in(body);
    std::uint64_t nactors = 0;
    if (!in.uleb(nactors)) {
        return parse_error(std::string("unable to parse document: ") + in.error);
    }
    // Each actor takes at least one byte, its length prefix, so a larger count is refused before
    // the reserve.
    if (nactors > in.remaining()) {
        return parse_error("unable to parse document: not enough data");
    }
    std::vector<ActorId> actor_ids;
    actor_ids.reserve(static_cast<std::size_t>(nactors));
    for (std::uint64_t i = 0; i < nactors; ++i) {
        ByteSpan a;
        if (!in.prefixed(a)) {
            return parse_error(std::string("unable to parse document: ") + in.error);
        }
        actor_ids.emplace_back(a);
    }
    std::uint64_t nheads = 0;
    // Each head takes exactly 32 bytes, so this check guarantees the take calls below have enough
    // data.
    if (!in.uleb(nheads) || nheads > in.remaining() / 32) {
        return parse_error("unable to parse document: not enough data");
    }
    std::vector<ChangeHash> heads(static_cast<std::size_t>(nheads));
    for (auto& h : heads) {
        ByteSpan b;
        in.take(32, b);
        std::memcpy(h.bytes.data(), b.data(), 32);
    }
    auto change_cols = read_column_meta(in);
    if (!change_cols) {
        return change_cols.error();
    }
    auto op_cols = read_column_meta(in);
    if (!op_cols) {
        return op_cols.error();
    }
    // Data attaches to the change columns first and the op columns second, the order the save
    // wrote them.
    if (!attach_column_data(in, *change_cols) || !attach_column_data(in, *op_cols)) {
        return parse_error(std::string("unable to parse document: ") + in.error);
    }
    // What follows is the head index list (absent in old files); the heads
    // themselves are checked against the rebuilt changes instead.

    // A document whose heads are all known adds nothing.
    if (!heads.empty() && std::all_of(heads.begin(), heads.end(), [&](const ChangeHash& h) { return state.knows(h); })) {
        return {};
    }
    ColumnData data;
    if (auto st = data.prepare(*change_cols, inflate_budget); !st) {
        return st;
    }
    if (auto st = data.prepare(*op_cols, inflate_budget); !st) {
        return st;
    }

    // Fresh means no changes, nothing queued and only an empty root object; only then is the op
    // set built straight into state.ops.
    const bool fresh = state.changes.empty() && state.queue.empty() && state.ops.object_count() == 1 &&
                       state.ops.object_at(0).keys.empty();
    // Build into a scratch op set unless this document is the whole state.
    DocState scratch;
    OpSet& ops = fresh ? state.ops : scratch.ops;
    std::vector<std::uint32_t> actors;
    actors.reserve(actor_ids.size());
    for (const auto& a : actor_ids) {
        // actors maps a file actor index to the index interned in ops.
        actors.push_back(ops.intern_actor(a));
    }

    std::vector<ChangeRow> change_rows;
    std::vector<std::uint32_t> deps;
    // Changes draw on ops_budget first; the op rows draw on what remains.
    if (auto st = decode_changes(*change_cols, actors, ops_budget, change_rows, deps); !st) {
        return st;
    }
    std::vector<DocRow> rows;
    std::vector<Id> succ;
    RowSummary summary;
    std::size_t row_count = 0;
    {
        // One row per action; count them to size the rows once.
        UintDecoder actions(find_column(*op_cols, col::action));
        std::optional<std::uint64_t> a;
        // Counting stops once row_count passes the budget, so a run claiming huge counts costs at
        // most budget + 1 steps.
        while (!actions.done() && row_count <= ops_budget && actions.next(a)) {
            ++row_count;
        }
    }
    // Runs can claim many rows in few bytes: reserve a bounded amount and let
    // the rows grow only as they are actually decoded.
    const std::size_t reserved_rows = std::min<std::size_t>({row_count, ops_budget, std::size_t{1} << 20});
    rows.reserve(reserved_rows);
    std::optional<Result<std::vector<RebuiltChange>>> rebuilt_slot;
    // rebuild and build turn any std::exception into the out-of-memory error, since run_together
    // drops exceptions thrown on its other threads.
    auto rebuild = [&](const std::vector<DocRow>& from, const std::vector<Id>& from_succ) {
        try {
            rebuilt_slot.emplace(rebuild_changes(ops, from, from_succ, change_rows, deps));
        } catch (const std::exception&) {
            rebuilt_slot.emplace(out_of_memory());
        }
    };
    std::optional<Status> built;
    auto build = [&] {
        try {
            built = build_op_set(state.ops, rows, succ, summary);
        } catch (const std::exception&) {
            built = out_of_memory();
        }
    };
    // Large needs a fresh state and at least parallel_rows (20000) rows.
    const bool large = fresh && row_count >= parallel_rows;
    // Decoding twice holds the rows twice: only for rows that take column
    // bytes, not for runs that claim many rows in a few bytes.
    std::size_t column_bytes = 0;
    for (const auto& c : *op_cols) {
        column_bytes += c.data.size();
    }
    // Each row takes at least one column byte here, so the second copy of the rows is no larger
    // than the column data.
    if (large && row_count <= column_bytes) {
        // Decode the rows twice at once: this thread builds the op set from
        // its rows while another rebuilds the changes from its own, so
        // neither thread reads memory the other writes.
        const std::uint64_t budget_before = ops_budget;
        Status decoded;
        run_together(2, [&](std::size_t task) {
            if (task == 1) {
                // Every failure on this task lands in rebuilt_slot. If its thread could not be
                // made, it runs on this thread after task 0.
                try {
                    std::vector<DocRow> own_rows;
                    own_rows.reserve(reserved_rows);
                    std::vector<Id> own_succ;
                    RowSummary own_summary;
                    std::uint64_t budget = budget_before;
                    if (auto st = decode_ops(*op_cols, actors, budget, own_rows, own_succ, own_summary); !st) {
                        rebuilt_slot.emplace(st.error());
                        return;
                    }
                    rebuild(own_rows, own_succ);
                } catch (const std::exception&) {
                    rebuilt_slot.emplace(out_of_memory());
                }
                return;
            }
            try {
                decoded = decode_ops(*op_cols, actors, ops_budget, rows, succ, summary);
            } catch (const std::exception&) {
                decoded = out_of_memory();
            }
            // The op set is built only from rows that decoded fully; on a failed decode the error
            // is returned below once both tasks end.
            if (decoded) {
                build();
            }
        });
        if (!decoded) {
            return decoded;
        }
    } else {
        if (auto st = decode_ops(*op_cols, actors, ops_budget, rows, succ, summary); !st) {
            return st;
        }
        // Decoded once; the two tasks then read the shared rows, succ and summary at the same
        // time.
        if (large) {
            // The two read the same rows and touch disjoint state.
            run_together(2, [&](std::size_t task) {
                if (task == 1) {
                    rebuild(rows, succ);
                } else {
                    build();
                }
            });
        }
    }
    // Loads that are not large rebuild here on this thread; their op set is built only after the
    // heads check.
    if (!rebuilt_slot) {
        rebuild(rows, succ);
    }
    auto& rebuilt = *rebuilt_slot;
    if (!rebuilt) {
        return rebuilt.error();
    }
    // built is set only on the large paths.
    if (built && !*built) {
        return *built;
    }
    {
        // The heads are the changes no other change depends on. Example: three changes where
        // change 2 depends on 1 and 1 on 0 leave only change 2, whose hash must be the one stored
        // head.
        std::vector<bool> referenced(rebuilt->size(), false);
        for (auto d : deps) {
            referenced[d] = true;
        }
        std::vector<ChangeHash> computed;
        for (std::size_t i = 0; i < rebuilt->size(); ++i) {
            if (!referenced[i]) {
                computed.push_back((*rebuilt)[i].hash);
            }
        }
        std::sort(computed.begin(), computed.end());
        auto stored = heads;
        std::sort(stored.begin(), stored.end());
        if (computed != stored) {
            return parse_error("mismatching heads");
        }
    }

    // A scratch op set was used, so each unknown rebuilt chunk is read back and applied to the
    // state; known changes are skipped.
    if (!fresh) {
        // Apply the changes this state lacks, one by one.
        for (auto& c : *rebuilt) {
            if (state.knows(c.hash)) {
                continue;
            }
            Reader cin(*c.chunk);
            auto raw = read_chunk(cin);
            if (!raw) {
                return raw.error();
            }
            // No limit here: every op was already counted against ops_budget when the rows were
            // decoded.
            std::uint64_t budget = UINT64_MAX;
            auto change = decode_change_body(raw->body, budget);
            if (!change) {
                return change.error();
            }
            if (auto st = state.apply_change(std::move(*change), c.hash, c.chunk); !st) {
                return st;
            }
        }
        return {};
    }

    // For fresh loads that are not large, building starts only after every change is rebuilt and
    // the heads match.
    if (!built) {
        built = build_op_set(state.ops, rows, succ, summary);
    }
    if (!*built) {
        return *built;
    }
    state.changes.reserve(change_rows.size());
    for (std::size_t i = 0; i < change_rows.size(); ++i) {
        const ChangeRow& row = change_rows[i];
        RebuiltChange& rc = (*rebuilt)[i];
        ChangeRecord rec;
        rec.hash = rc.hash;
        rec.actor = row.actor;
        rec.seq = row.seq;
        rec.start_op = rc.start_op;
        rec.op_count = rc.op_count;
        rec.time = row.time;
        rec.message = std::string(row.message);
        rec.deps.assign(deps.begin() + row.deps_begin, deps.begin() + row.deps_begin + row.deps_count);
        rec.extra.assign(row.extra.begin(), row.extra.end());
        rec.chunk = std::move(rc.chunk);
        // A repeated hash is refused before it is recorded.
        if (state.by_hash.contains(rec.hash)) {
            return parse_error("a change appears twice");
        }
        state.by_hash.emplace(rec.hash, static_cast<std::uint32_t>(i));
        if (state.actor_changes.size() <= rec.actor) {
            state.actor_changes.resize(rec.actor + 1);
        }
        state.actor_changes[rec.actor].push_back(static_cast<std::uint32_t>(i));
        // A change with no ops leaves state.max_op unchanged.
        if (rec.op_count > 0) {
            state.max_op = std::max(state.max_op, rec.max_op());
        }
        state.changes.push_back(std::move(rec));
    }
    // Heads are stored as indices of unreferenced changes, the same rule the check above used on
    // hashes.
    std::vector<bool> referenced(state.changes.size(), false);
    for (auto d : deps) {
        referenced[d] = true;
    }
    for (std::uint32_t i = 0; i < state.changes.size(); ++i) {
        if (!referenced[i]) {
            state.heads.push_back(i);
        }
    }
    return {};
}

} // namespace automerge::detail
