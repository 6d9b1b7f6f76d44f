#include "automerge/change_rebuild.hpp"

#include "automerge/change.hpp"
#include "automerge/chunk.hpp"
#include "automerge/op_columns.hpp"
#include "large_memory/large_memory.hpp"
#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace automerge::detail {

namespace {

Error invalid(const char* what)
{
    return Error{ErrorCode::parse, what};
}

// Ops of one actor sort together by this key, in counter order.
std::uint64_t actor_counter_key(Id id)
{
    return (static_cast<std::uint64_t>(id.actor) << 32) | id.counter;
}

Id id_of_key(std::uint64_t key)
{
    return Id{static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32)};
}

// An op and one of its successors: the successor's predecessor.
struct PredPair {
    std::uint64_t succ_key; // actor_counter_key of the successor
    Id pred;
};

// Where every op of every change goes: the ops of the changes one after
// another, each change's ops by counter. Change k's op with counter c is at
// position base[k] + c - start[k].
class ChangeLayout {
public:
    ChangeLayout(const ChangeTable& changes, std::size_t actor_count)
        : changes_(changes), by_actor_(actor_count), count(changes.rows.size(), 0), start(changes.rows.size(), 0),
          base(changes.rows.size(), 0)
    {
    }

    // Lists each actor's changes; they must come in sequence order with
    // their max ops not decreasing.
    Status arrange()
    {
        std::vector<std::uint64_t> seqs(by_actor_.size(), 0);
        std::vector<std::uint64_t> last_max(by_actor_.size(), 0);
        for (std::uint32_t k = 0; k < changes_.rows.size(); ++k) {
            const ChangeRow& c = changes_.rows[k];
            if (c.seq != seqs[c.actor] + 1) {
                return invalid("changes out of order");
            }
            seqs[c.actor] = c.seq;
            if (c.max_op < last_max[c.actor]) {
                return invalid("max op decreases within one actor's changes");
            }
            last_max[c.actor] = c.max_op;
            by_actor_[c.actor].push_back(k);
        }
        return {};
    }

    static constexpr std::uint32_t no_change = UINT32_MAX;
    static constexpr std::uint64_t no_position = UINT64_MAX;

    // The change an op id belongs to: the first of its actor's changes
    // whose max op is not below the counter; `no_change` when none is.
    // Ops come in runs of one change, so the last one found is tried first.
    std::uint32_t change_of(Id id) const
    {
        if (id.actor == last_actor_ && last_lower_ < id.counter && id.counter <= last_upper_) {
            return last_change_;
        }
        return find_change(id);
    }

    // Once every op is counted: where each change starts. Its ops must be
    // the counters up to its max op, with no gap and none at or below the
    // previous change's.
    Status place()
    {
        for (const auto& list : by_actor_) {
            std::uint64_t previous_max = 0;
            for (const std::uint32_t k : list) {
                const std::uint64_t max_op = changes_.rows[k].max_op;
                if (count[k] > max_op - previous_max) {
                    return invalid("a change's ops are not contiguous");
                }
                start[k] = max_op + 1 - count[k];
                previous_max = max_op;
            }
        }
        std::uint64_t next = 0;
        for (std::size_t k = 0; k < count.size(); ++k) {
            base[k] = next;
            next += count[k];
        }
        total = next;
        return {};
    }

    // The largest counter of any op.
    std::uint64_t max_counter() const
    {
        std::uint64_t most = 0;
        for (const ChangeRow& c : changes_.rows) {
            most = std::max(most, c.max_op);
        }
        return most;
    }

    // The position of an op, when its change holds its counter;
    // `no_position` when not.
    std::uint64_t position_of(Id id) const
    {
        const std::uint32_t k = change_of(id);
        if (k == no_change || id.counter < start[k]) {
            return no_position;
        }
        return base[k] + (id.counter - start[k]);
    }

private:
    std::uint32_t find_change(Id id) const
    {
        if (id.actor >= by_actor_.size()) {
            return no_change;
        }
        const auto& list = by_actor_[id.actor];
        const auto it = std::lower_bound(list.begin(), list.end(), id.counter, [&](std::uint32_t k, std::uint32_t c) {
            return changes_.rows[k].max_op < c;
        });
        if (it == list.end()) {
            return no_change;
        }
        last_actor_ = id.actor;
        last_change_ = *it;
        last_upper_ = changes_.rows[*it].max_op;
        last_lower_ = it == list.begin() ? 0 : changes_.rows[*(it - 1)].max_op;
        return *it;
    }

    const ChangeTable& changes_;
    std::vector<std::vector<std::uint32_t>> by_actor_; // change indexes, in sequence order
    // The change last found, and the counters it holds: (lower, upper].
    mutable std::uint32_t last_actor_ = UINT32_MAX;
    mutable std::uint32_t last_change_ = 0;
    mutable std::uint64_t last_lower_ = 0;
    mutable std::uint64_t last_upper_ = 0;

public:
    std::vector<std::uint64_t> count;
    std::vector<std::uint64_t> start;
    std::vector<std::uint64_t> base;
    std::uint64_t total = 0;
};

// The successors of every op, as predecessors of the ops that follow: the
// ids that follow another op, and which of them are deletes (stored nowhere:
// a document keeps no delete ops).
struct Successions {
    std::vector<PredPair> pairs;         // by successor, then predecessor in Lamport order
    std::vector<std::uint64_t> followers; // successor keys, once each, sorted
    std::vector<std::uint8_t> stored;    // per follower: whether it is an op row

    bool empty() const { return pairs.empty(); }
    // Where `key` is among the followers. The search starts from `near`, the
    // place last found, and doubles its steps outward: ops read in document
    // order mostly follow one another, so the next place is close.
    std::optional<std::size_t> follower(std::uint64_t key, std::size_t& near) const
    {
        const std::size_t n = followers.size();
        std::size_t lo = 0;
        std::size_t hi = n;
        const std::size_t from = std::min(near, n);
        if (from < n && followers[from] < key) {
            lo = from + 1;
            for (std::size_t step = 1;; step *= 2) {
                const std::size_t probe = from + step;
                if (probe >= n) {
                    break;
                }
                if (followers[probe] >= key) {
                    hi = probe;
                    break;
                }
                lo = probe + 1;
            }
        } else {
            hi = from;
            for (std::size_t step = 1; step <= from; step *= 2) {
                const std::size_t probe = from - step;
                if (followers[probe] < key) {
                    lo = probe + 1;
                    break;
                }
                hi = probe;
            }
        }
        const auto it = std::lower_bound(followers.begin() + static_cast<std::ptrdiff_t>(lo),
                                         followers.begin() + static_cast<std::ptrdiff_t>(hi), key);
        near = static_cast<std::size_t>(it - followers.begin());
        if (it == followers.end() || *it != key) {
            return std::nullopt;
        }
        return near;
    }
    bool is_delete(Id id, std::size_t& near) const
    {
        const auto i = follower(actor_counter_key(id), near);
        return i && stored[*i] == 0;
    }
    // The pairs of the ops with this actor and counters first .. first +
    // count - 1: one change's ops, which sort together.
    std::span<const PredPair> preds_of_run(std::uint32_t actor, std::uint64_t first, std::uint64_t count) const
    {
        const std::uint64_t lo_key = (std::uint64_t{actor} << 32) + first;
        const std::uint64_t hi_key = lo_key + count;
        const auto by_key = [](const PredPair& p, std::uint64_t k) { return p.succ_key < k; };
        const auto lo = std::lower_bound(pairs.begin(), pairs.end(), lo_key, by_key);
        const auto hi = std::lower_bound(lo, pairs.end(), hi_key, by_key);
        return {lo, hi};
    }
};

// Walks the pairs of one change's ops in counter order: the predecessors of
// each op in turn.
class PredWalk {
public:
    explicit PredWalk(std::span<const PredPair> run) : at_(run.data()), end_(run.data() + run.size()) {}

    std::span<const PredPair> of(Id id)
    {
        const std::uint64_t key = actor_counter_key(id);
        while (at_ != end_ && at_->succ_key < key) {
            ++at_;
        }
        const PredPair* first = at_;
        while (at_ != end_ && at_->succ_key == key) {
            ++at_;
        }
        return {first, static_cast<std::size_t>(at_ - first)};
    }

private:
    const PredPair* at_;
    const PredPair* end_;
};

// Counts the ops of each change (stored ops and deletes) and gathers the
// successors.
Status count_ops(const OpSet& ops, const std::vector<RawColumn>& columns, std::span<const std::uint32_t> actors,
                 std::uint64_t rows, std::uint64_t max_ops, ChangeLayout& layout, Successions& successions)
{
    const auto outside = invalid("ops that belong to no change");
    {
        OpColumnReader reader(columns, actors, op_field_id | op_field_successors, rows, max_ops);
        OpRow row;
        while (reader.next(row)) {
            const std::uint32_t k = layout.change_of(row.id);
            if (k == ChangeLayout::no_change) {
                return outside;
            }
            ++layout.count[k];
            for (const Id& s : reader.successors()) {
                successions.pairs.push_back({actor_counter_key(s), row.id});
            }
        }
        if (reader.error()) {
            return *reader.error();
        }
    }
    if (successions.pairs.empty()) {
        return {};
    }
    auto& pairs = successions.pairs;
    std::sort(pairs.begin(), pairs.end(), [&](const PredPair& a, const PredPair& b) {
        if (a.succ_key != b.succ_key) {
            return a.succ_key < b.succ_key;
        }
        return ops.less(a.pred, b.pred);
    });
    for (const auto& p : pairs) {
        if (successions.followers.empty() || successions.followers.back() != p.succ_key) {
            successions.followers.push_back(p.succ_key);
        }
    }
    successions.stored.assign(successions.followers.size(), 0);
    {
        OpColumnReader reader(columns, actors, op_field_id, rows, max_ops);
        OpRow row;
        std::size_t near = 0;
        while (reader.next(row)) {
            if (const auto i = successions.follower(actor_counter_key(row.id), near)) {
                successions.stored[*i] = 1;
            }
        }
        if (reader.error()) {
            return *reader.error();
        }
    }
    for (std::size_t i = 0; i < successions.followers.size(); ++i) {
        if (successions.stored[i] == 0) {
            const std::uint32_t k = layout.change_of(id_of_key(successions.followers[i]));
            if (k == ChangeLayout::no_change) {
                return outside;
            }
            ++layout.count[k];
        }
    }
    return {};
}

// Every op of every change by position: what encoding a change reads of an
// op besides its id and predecessors. The ops arrive in document order, far
// from change order, so the fields of one op sit together (one cache miss
// per op); they are left unset until filled, which the bits record.
struct OpTable {
    static constexpr std::uint8_t action_mask = 0x07;
    static constexpr std::uint8_t insert_bit = 0x08;
    static constexpr std::uint8_t expand_bit = 0x10;
    static constexpr int key_kind_shift = 5; // two bits
    static constexpr std::uint8_t filled_bit = 0x80;

    struct Fields {
        std::uint64_t obj;   // id_key of the object
        std::uint64_t key;   // an element id (id_key), or offset << 32 | length in the key column
        std::uint64_t value; // offset in the raw value column << 32 | value metadata
    };
    // Mapped apart when large (see LargeBuffer): one fault per huge page
    // as the places are first written.
    large_memory::LargeBuffer fields_room;
    std::vector<std::uint8_t> bits;
    std::vector<std::pair<std::uint64_t, std::string_view>> marks; // by position
    // About the bytes each column of the changes takes with every op's
    // value written on its own, summed over all ops (counters and actors at
    // their largest): a change interleaves what a
    // document keeps in runs, so the document's own column sizes can fall
    // well short of the change's.
    ChangeColumnSizes value_bytes{};

    explicit OpTable(std::size_t n) : fields_room(n * sizeof(Fields)), bits(n, 0) {}

    Fields* fields() const { return reinterpret_cast<Fields*>(fields_room.data()); }

    static std::uint64_t elem_key(Id id) { return id_key(id); }
    static Id elem_of(std::uint64_t key) { return Id{static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)}; }
    Id obj(std::size_t p) const { return elem_of(fields()[p].obj); }
    Key::Kind kind(std::size_t p) const { return static_cast<Key::Kind>((bits[p] >> key_kind_shift) & 3); }
    Action action(std::size_t p) const { return static_cast<Action>(bits[p] & action_mask); }
};

// Writes the table's places in an order the caches follow: rows come in
// document order and places go in change order, so a place written at once
// would wait on memory for nearly every row of a large document.
// A table that the caches hold takes each place a few rows after its row is
// read, the place fetched meanwhile. A larger one spans more pages than the
// processor keeps translations for, and a scattered write there costs a walk
// of the page tables besides the miss; it is filled in two passes: each op
// first goes to the next free place in the stretch of the table it is bound
// for (a few hundred stretches, each written in sequence), then each stretch,
// small enough for the cache, is put in order. Either way the first op at a
// place wins, as in row order.
class TableFiller {
public:
    explicit TableFiller(OpTable& table) : table_(table), size_(table.bits.size())
    {
        if (size_ >= by_stretches_from) {
            const std::size_t stretches = (size_ + stretch - 1) / stretch;
            next_.resize(stretches);
            for (std::size_t s = 0; s < stretches; ++s) {
                next_[s] = s * stretch;
            }
            staged_ = std::make_unique_for_overwrite<std::uint32_t[]>(size_);
        }
    }

    // False when an op's place was filled already; with a large table, the
    // answer may wait until `finish`.
    bool op(std::size_t p, const OpTable::Fields& fields, std::uint8_t bits)
    {
        return push({p, fields, bits, false});
    }
    // The delete at `p`, unless an earlier op named it: a delete of several
    // ops is filled by the first.
    bool del(std::size_t p, const OpTable::Fields& fields, std::uint8_t bits)
    {
        return push({p, fields, bits, true});
    }
    bool finish()
    {
        if (staged_) {
            return finish_stretches();
        }
        for (std::size_t i = queued_ > lag ? queued_ - lag : 0; i < queued_; ++i) {
            if (!write(ring_[i % lag])) {
                return false;
            }
        }
        queued_ = 0;
        return true;
    }
    std::uint64_t filled() const { return filled_; }

private:
    // Rows between fetching a place and writing it: with 32 rather than 16,
    // scattering a million ops across a table far larger than the cache
    // takes about a tenth less time.
    static constexpr std::size_t lag = 32;
    // Places per stretch: a stretch's fields (about 400 KB) stay in the
    // second-level cache while it is put in order.
    static constexpr unsigned stretch_bits = 14;
    static constexpr std::size_t stretch = std::size_t{1} << stretch_bits;
    // Tables of this many places (about 13 MB) and more go by stretches.
    static constexpr std::size_t by_stretches_from = std::size_t{1} << 19;
    // A staged op's place within its stretch, its bits and whether it is a
    // delete, in one word.
    static constexpr int staged_bits_shift = 16;
    static constexpr std::uint32_t staged_delete = std::uint32_t{1} << 24;
    static_assert(stretch_bits <= staged_bits_shift);

    struct Pending {
        std::size_t p;
        OpTable::Fields fields;
        std::uint8_t bits;
        bool is_delete;
    };

    // Inlined, as a call per op costs a tenth of a small table's fill.
    [[gnu::always_inline]] bool push(const Pending& pending)
    {
        if (staged_) {
            stage(pending);
            return true;
        }
        __builtin_prefetch(&table_.fields()[pending.p], 1);
        __builtin_prefetch(&table_.bits[pending.p], 1);
        if (queued_ >= lag && !write(ring_[queued_ % lag])) {
            return false;
        }
        ring_[queued_ % lag] = pending;
        ++queued_;
        return true;
    }
    bool write(const Pending& w)
    {
        if ((table_.bits[w.p] & OpTable::filled_bit) != 0) {
            return w.is_delete;
        }
        table_.fields()[w.p] = w.fields;
        table_.bits[w.p] = w.bits;
        ++filled_;
        return true;
    }

    // A stretch holds as many ops as it has places; ops past that (a place
    // named twice) wait apart, to be written after every stretch.
    [[gnu::always_inline]] void stage(const Pending& w)
    {
        const std::size_t s = w.p >> stretch_bits;
        std::size_t& at = next_[s];
        if (at == std::min(size_, (s + 1) * stretch)) {
            overflow_.push_back(w);
            return;
        }
        table_.fields()[at] = w.fields;
        staged_[at] = static_cast<std::uint32_t>(w.p & (stretch - 1)) |
                      (static_cast<std::uint32_t>(w.bits) << staged_bits_shift) | (w.is_delete ? staged_delete : 0);
        ++at;
    }
    bool finish_stretches()
    {
        std::vector<OpTable::Fields> fields(stretch);
        for (std::size_t s = 0; s < next_.size(); ++s) {
            const std::size_t first = s * stretch;
            const std::size_t count = next_[s] - first;
            std::copy(&table_.fields()[first], &table_.fields()[first] + count, fields.begin());
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t word = staged_[first + i];
                const Pending w{first + (word & (stretch - 1)), fields[i],
                                static_cast<std::uint8_t>(word >> staged_bits_shift), (word & staged_delete) != 0};
                if (!write(w)) {
                    return false;
                }
            }
        }
        for (const Pending& w : overflow_) {
            if (!write(w)) {
                return false;
            }
        }
        staged_.reset();
        return true;
    }

    OpTable& table_;
    std::size_t size_;
    std::array<Pending, lag> ring_{};
    std::size_t queued_ = 0;
    std::uint64_t filled_ = 0;
    // Filling by stretches: each stretch's next free place, what each staged
    // place holds, and the ops that found their stretch full.
    std::vector<std::size_t> next_;
    std::unique_ptr<std::uint32_t[]> staged_;
    std::vector<Pending> overflow_;
};

Status fill_table(const std::vector<RawColumn>& columns, std::span<const std::uint32_t> actors, std::uint64_t rows, std::uint64_t max_ops,
                  const ChangeLayout& layout, const Successions& successions, OpTable& table)
{
    const ByteSpan key_column = find_column(columns, op_column::key_str);
    const ByteSpan value_column = find_column(columns, op_column::value_raw);
    if (key_column.size() > UINT32_MAX || value_column.size() > UINT32_MAX) {
        return Error{ErrorCode::limit, "an op column exceeds 4 GiB"};
    }
    const std::uint32_t fields = successions.empty() ? (op_fields_all & ~op_field_successors & ~op_field_value_check)
                                                     : (op_fields_all & ~op_field_value_check);
    OpColumnReader reader(columns, actors, fields, rows, max_ops);
    OpRow row;
    TableFiller filler(table);
    std::size_t near_delete = 0; // among the followers
    const auto shared_id = invalid("two ops share one op id");
    auto key_of = [&](const OpRow& r, Key::Kind kind) -> std::uint64_t {
        if (kind == Key::Kind::map) {
            const auto offset = static_cast<std::uint64_t>(
                reinterpret_cast<const std::uint8_t*>(r.map_key.data()) - key_column.data());
            return (offset << 32) | r.map_key.size();
        }
        return OpTable::elem_key(r.elem);
    };
    auto& bytes = table.value_bytes;
    // What an op on the row's object and key adds to the columns that vary
    // by op; a delete adds the same. Counters and actors are bounded once,
    // below, by the largest there is.
    std::uint64_t on_objects = 0;
    std::uint64_t on_elements = 0;
    auto count_object_and_key = [&](const OpRow& r, Key::Kind kind) {
        on_objects += r.obj.counter != 0 ? 1 : 0;
        if (kind == Key::Kind::map) {
            const std::size_t n = r.map_key.size();
            bytes[4] += n < 0x80 ? n + 1 : n + uleb_size(n);
        } else {
            ++on_elements;
        }
    };
    while (reader.next(row)) {
        const std::uint64_t pos = layout.position_of(row.id);
        if (pos == ChangeLayout::no_position) {
            return invalid("a change's ops are not contiguous");
        }
        count_object_and_key(row, row.key_kind);
        bytes[7] += row.value_meta < 0x80 ? 1 : uleb_size(row.value_meta);
        const auto offset = static_cast<std::uint64_t>(row.value_raw.data() - value_column.data());
        const bool placed = filler.op(
            static_cast<std::size_t>(pos),
            {id_key(row.obj), row.key_kind == Key::Kind::head ? 0 : key_of(row, row.key_kind),
             row.value_raw.empty() ? row.value_meta : (offset << 32) | row.value_meta},
            static_cast<std::uint8_t>(static_cast<std::uint8_t>(row.action) | (row.insert ? OpTable::insert_bit : 0) |
                                      (row.expand ? OpTable::expand_bit : 0) |
                                      (static_cast<std::uint8_t>(row.key_kind) << OpTable::key_kind_shift) |
                                      OpTable::filled_bit));
        if (!placed) {
            return shared_id;
        }
        if (row.mark_name) {
            table.marks.emplace_back(pos, *row.mark_name);
        }
        if (row.succ_count == 0 || successions.empty()) {
            continue;
        }
        for (const Id& s : reader.successors()) {
            if (!successions.is_delete(s, near_delete)) {
                continue;
            }
            const std::uint64_t del = layout.position_of(s);
            if (del == ChangeLayout::no_position) {
                return invalid("a change's ops are not contiguous");
            }
            // A delete: the object and key of the op it removes.
            const Key::Kind kind = row.key_kind == Key::Kind::map ? Key::Kind::map : Key::Kind::elem;
            count_object_and_key(row, kind);
            bytes[7] += 1;
            if (!filler.del(static_cast<std::size_t>(del),
                            {id_key(row.obj),
                             kind == Key::Kind::map ? key_of(row, kind)
                                                    : OpTable::elem_key(row.insert ? row.id : row.elem),
                             0},
                            static_cast<std::uint8_t>(static_cast<std::uint8_t>(Action::del) |
                                                      (static_cast<std::uint8_t>(kind) << OpTable::key_kind_shift) |
                                                      OpTable::filled_bit))) {
                return shared_id;
            }
        }
    }
    if (reader.error()) {
        return *reader.error();
    }
    if (!filler.finish()) {
        return shared_id;
    }
    const std::uint64_t counter_bytes = uleb_size(layout.max_counter());
    const std::uint64_t actor_bytes = uleb_size(actors.size());
    bytes[0] = on_objects * actor_bytes;
    bytes[1] = on_objects * counter_bytes;
    bytes[2] = on_elements * actor_bytes;
    bytes[3] = on_elements * (counter_bytes + 1);
    bytes[6] = layout.total; // an action takes one byte
    if (filler.filled() != layout.total) {
        return invalid("a change's ops are not contiguous");
    }
    std::sort(table.marks.begin(), table.marks.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return {};
}

// Encodes every change from the table and hashes it.
std::vector<RebuiltChange> encode_changes(const OpSet& ops, const std::vector<RawColumn>& columns,
                                          const ChangeTable& changes, const ChangeLayout& layout,
                                          const Successions& successions, const OpTable& table, RebuildMode mode)
{
    const ByteSpan key_column = find_column(columns, op_column::key_str);
    const ByteSpan value_column = find_column(columns, op_column::value_raw);
    std::vector<RebuiltChange> out;
    out.reserve(changes.rows.size());
    std::vector<std::uint32_t> to_change(ops.actor_count(), UINT32_MAX);
    std::vector<std::uint32_t> other_index;
    std::vector<ActorId> others;
    std::vector<ChangeHash> dep_hashes;
    std::vector<Id> remapped; // the current op's preds, in the change's actors
    std::size_t next_mark = 0;
    // The document's columns in the order of a change's, for the sizes to
    // expect (successors stand for predecessors).
    ChangeColumnSizes doc_sizes{};
    for (std::size_t c = 0; c < change_op_column_count; ++c) {
        ColumnSpec spec = change_op_columns[c];
        if (spec.id == op_column::pred_group.id) {
            spec.id = op_column::succ_group.id;
        }
        doc_sizes[c] = find_column(columns, spec).size();
    }
    const std::uint64_t total_ops = std::max<std::uint64_t>(layout.total, 1);
    for (std::size_t k = 0; k < changes.rows.size(); ++k) {
        const ChangeRow& c = changes.rows[k];
        const std::uint32_t a = c.actor;
        const std::size_t begin = static_cast<std::size_t>(layout.base[k]);
        const std::size_t count = static_cast<std::size_t>(layout.count[k]);
        const std::uint64_t start_op = layout.start[k];
        auto id_at = [&](std::size_t p) { return Id{static_cast<std::uint32_t>(start_op + (p - begin)), a}; };

        // The change's actor table: author, then other referenced actors by bytes.
        other_index.clear();
        to_change[a] = 0;
        auto note = [&](Id id) {
            if (id.counter != 0 && to_change[id.actor] == UINT32_MAX) {
                to_change[id.actor] = 0;
                other_index.push_back(id.actor);
            }
        };
        const auto preds = successions.preds_of_run(a, start_op, count);
        PredWalk noted(preds);
        for (std::size_t p = begin; p < begin + count; ++p) {
            note(table.obj(p));
            if (table.kind(p) == Key::Kind::elem) {
                note(OpTable::elem_of(table.fields()[p].key));
            }
            if (!preds.empty()) {
                for (const PredPair& pp : noted.of(id_at(p))) {
                    note(pp.pred);
                }
            }
        }
        std::sort(other_index.begin(), other_index.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return ops.rank(x) < ops.rank(y); });
        others.clear();
        for (std::uint32_t i = 0; i < other_index.size(); ++i) {
            to_change[other_index[i]] = i + 1;
            others.push_back(ops.actor(other_index[i]));
        }
        auto local = [&](Id id) { return Id{id.counter, to_change[id.actor]}; };

        dep_hashes.clear();
        for (std::uint32_t i = 0; i < c.deps_count; ++i) {
            dep_hashes.push_back(out[changes.deps[c.deps_begin + i]].hash);
        }
        ChangeHeader header;
        header.actor = &ops.actor(a);
        header.other_actors = others;
        header.seq = c.seq;
        header.start_op = start_op;
        header.time = c.time;
        header.message = c.message.value_or(std::string_view());
        header.deps = dep_hashes;
        header.extra = c.extra;
        // One view, every field set for each op: building a fresh one per op
        // costs more than the encoding.
        OpView v;
        ChangeColumnSizes sizes{};
        for (std::size_t c = 0; c < change_op_column_count; ++c) {
            // The change's share of the document's column or of its ops'
            // values, whichever is more, and room for the runs' counts:
            // reserved room that is never written costs no memory, while
            // a column that outgrows it is copied whole.
            const double share = static_cast<double>(count) / static_cast<double>(total_ops);
            const auto of_doc = static_cast<std::size_t>(static_cast<double>(doc_sizes[c]) * share);
            const auto of_values = static_cast<std::size_t>(static_cast<double>(table.value_bytes[c]) * share);
            sizes[c] = std::max(of_doc, of_values) + (of_values > 0 ? count / 8 : 0) + 16;
        }
        PredWalk encoded_preds(preds);
        const auto columns = encode_change_columns(count, [&](std::size_t i) -> const OpView& {
            const std::size_t p = begin + i;
            remapped.clear();
            if (!preds.empty()) {
                for (const PredPair& pp : encoded_preds.of(id_at(p))) {
                    remapped.push_back(local(pp.pred));
                }
            }
            v.pred = remapped;
            v.value = nullptr;
            const Id obj = table.obj(p);
            v.obj = obj.counter == 0 ? obj : local(obj);
            v.key_kind = table.kind(p);
            v.map_key = {};
            v.elem = Id{};
            if (v.key_kind == Key::Kind::map) {
                const std::uint64_t kv = table.fields()[p].key;
                v.map_key = as_chars(key_column.subspan(static_cast<std::size_t>(kv >> 32), kv & 0xffffffffu));
            } else if (v.key_kind == Key::Kind::elem) {
                v.elem = local(OpTable::elem_of(table.fields()[p].key));
            }
            const std::uint8_t bits = table.bits[p];
            v.insert = (bits & OpTable::insert_bit) != 0;
            v.action = table.action(p);
            v.expand = (bits & OpTable::expand_bit) != 0;
            const std::uint64_t value = table.fields()[p].value;
            v.value_meta = value & 0xffffffffu;
            const std::size_t length = static_cast<std::size_t>(v.value_meta >> 4);
            v.value_raw = length == 0 ? ByteSpan() : value_column.subspan(static_cast<std::size_t>(value >> 32), length);
            v.mark_name.reset();
            if (next_mark < table.marks.size() && table.marks[next_mark].first == p) {
                v.mark_name = table.marks[next_mark].second;
                ++next_mark;
            }
            return v;
        }, &sizes);
        const bool keep = mode == RebuildMode::keep_chunks;
        EncodedChange encoded = assemble_change(header, columns, keep);
        RebuiltChange rebuilt;
        rebuilt.hash = encoded.hash;
        if (keep) {
            rebuilt.chunk = std::make_shared<const ByteBuf>(std::move(encoded.chunk));
        }
        rebuilt.start_op = start_op;
        rebuilt.op_count = count;
        out.push_back(std::move(rebuilt));

        to_change[a] = UINT32_MAX;
        for (auto i : other_index) {
            to_change[i] = UINT32_MAX;
        }
    }
    return out;
}

} // namespace

Result<std::vector<RebuiltChange>> rebuild_changes(const OpSet& ops, const std::vector<RawColumn>& op_columns,
                                                   std::span<const std::uint32_t> actors, const ChangeTable& changes,
                                                   std::uint64_t rows, std::uint64_t max_ops, RebuildMode mode)
{
    ChangeLayout layout(changes, ops.actor_count());
    if (auto st = layout.arrange(); !st) {
        return st.error();
    }
    Successions successions;
    if (auto st = count_ops(ops, op_columns, actors, rows, max_ops, layout, successions); !st) {
        return st.error();
    }
    if (auto st = layout.place(); !st) {
        return st.error();
    }
    OpTable table(static_cast<std::size_t>(layout.total));
    if (auto st = fill_table(op_columns, actors, rows, max_ops, layout, successions, table); !st) {
        return st.error();
    }
    return encode_changes(ops, op_columns, changes, layout, successions, table, mode);
}

} // namespace automerge::detail
