#pragma once
// An Automerge-compatible CRDT document: the root map with nested maps and
// lists, local edits in transactions, change history, fork, merge, save and
// load in the Automerge binary format.

#include "automerge/types.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace automerge {

namespace detail {
struct DocState;
struct ChangeOp;
struct Id;
struct Op;
struct Object;
class OpList;
class OpSet;
} // namespace detail

class Transaction;
class Document;
struct ChangesSince;

// A callable borrowed for the length of one call: no allocation, no copy.
template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
public:
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
    FunctionRef(F&& f) noexcept // NOLINT: implicit, like a function pointer
        : target_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* target, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(target))(std::forward<Args>(args)...);
          })
    {
    }
    R operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

private:
    void* target_;
    R (*call_)(void*, Args...);
};

// An object as a read found it: its id and where the document keeps it, so
// that an edit through it skips looking the object up by id. A handle whose
// place no longer holds that object still edits it, through the lookup.
struct ObjHandle {
    static constexpr std::uint32_t no_index = UINT32_MAX;

    ObjId id;
    std::uint32_t index = no_index;
};

// A value read in place, without copies: text is a view into the document.
// Valid until the document next changes.
class ValueView {
public:
    bool is_object() const;
    std::optional<ObjType> object_type() const;
    // The text of a str scalar.
    std::optional<std::string_view> str() const;
    // The id of the op that wrote the value (for an object, its object id).
    OpId id() const;
    // The object the value holds (id() and where it is kept).
    ObjHandle handle() const;
    // The value as `get` returns it.
    Value value() const;
    // Whether the key holds no other current value (no conflict), as
    // `get_all` giving one value tells.
    bool only_value() const;

private:
    friend class Document;
    ValueView(const detail::OpSet& ops, const detail::OpList& slot, const detail::Op& op,
              const detail::Object* object, std::uint32_t object_index)
        : ops_(&ops), slot_(&slot), op_(&op), object_(object), object_index_(object_index)
    {
    }

    const detail::OpSet* ops_;
    const detail::OpList* slot_; // the ops of the key, the op among them
    const detail::Op* op_;
    const detail::Object* object_; // the object the value holds, when already looked up
    std::uint32_t object_index_;   // and its index among the objects
};

struct CommitOptions {
    std::optional<std::string> message = std::nullopt; // none, or a text (which may be empty)
    std::int64_t time = 0;              // seconds since the Unix epoch, as callers choose
};

struct LoadOptions {
    // Bounds for untrusted input: op rows (about 4 million, some 2 million
    // cells with their history) and inflated bytes in one load.
    std::uint64_t max_ops = std::uint64_t{1} << 22;
    std::uint64_t max_inflated_bytes = std::uint64_t{1} << 28;
};

// One change as recorded in the document.
struct ChangeInfo {
    ChangeHash hash;
    ActorId actor;
    std::uint64_t seq = 0;
    std::uint64_t start_op = 0;
    std::uint64_t op_count = 0;
    std::int64_t time = 0;
    // None, or a text. An empty text stays distinct from none in a saved
    // document; a change chunk holds no difference, so a change that came as
    // a chunk with an empty message has none.
    std::optional<std::string> message;
    std::vector<ChangeHash> deps;
};

class Document {
public:
    // An empty document with a random 16-byte actor.
    Document();
    explicit Document(ActorId actor);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    // ------------------------------------------------------------ reads
    // Reads of an object that does not exist, or with a key of the wrong
    // kind, find nothing.
    std::optional<ObjType> object_type(const ObjId& obj) const;
    // The winning value (greatest op id) and the id of the op that wrote it.
    std::optional<ValueEntry> get(const ObjId& obj, Prop prop) const;
    // Every current value, in ascending op-id order.
    std::vector<ValueEntry> get_all(const ObjId& obj, Prop prop) const;
    // Keys with a value, sorted by their UTF-8 bytes.
    std::vector<std::string> keys(const ObjId& obj) const;
    // Number of keys of a map or elements of a list.
    std::size_t length(const ObjId& obj) const;
    // Calls `visit` with each key of a map and its winning value, in key
    // order; the key view is valid during the call only.
    void for_each_entry(const ObjId& obj,
                        const std::function<void(std::string_view key, const ValueEntry& value)>& visit) const;
    // The same without copies: each key with a view of its winning value.
    // The views are valid during the call only.
    void visit_entries(const ObjId& map, FunctionRef<void(std::string_view key, const ValueView& value)> visit) const;
    // Visits the map a value holds (nothing when it holds none), without
    // looking the map up again: a sheet's cells visit each cell this way.
    void visit_entries(const ValueView& map,
                       FunctionRef<void(std::string_view key, const ValueView& value)> visit) const;
    // The text of a text object (its elements' strings joined).
    std::optional<std::string> text(const ObjId& obj) const;
    // Starts fetching the object a handle names into the cache, so that a
    // walk that edits objects one after another finds the next ones there.
    void prefetch(const ObjHandle& obj) const;

    // ------------------------------------------------------------ edits
    // Starts a transaction; at most one is open at a time.
    Result<Transaction> transaction();

    // Records a change of no ops (with the message and time given) on the
    // current heads, as the package's empty change does; returns its hash.
    Result<ChangeHash> empty_change(const CommitOptions& options = {});

    // ------------------------------------------------------------ history
    const ActorId& actor() const { return actor_; }
    void set_actor(ActorId actor);
    // Hashes of the changes no other change depends on, sorted.
    std::vector<ChangeHash> heads() const;
    std::size_t change_count() const;
    std::vector<ChangeInfo> changes() const;
    // The change chunks of every change, in application order.
    std::vector<std::vector<std::uint8_t>> change_chunks() const;
    bool is_empty() const;
    // What the changes since `heads` wrote (changes_since.hpp); none when a
    // head is unknown here or those changes hold more than `max_ops` ops.
    std::optional<ChangesSince> changes_since(std::span<const ChangeHash> heads, std::uint64_t max_ops) const;

    // An independent copy with the same history and a new random actor (or
    // the given one). Cheap: the copies share their state until one changes.
    Document fork() const;
    Document fork(ActorId actor) const;
    // Applies every change of `other` this document lacks; returns the new heads.
    Result<std::vector<ChangeHash>> merge(const Document& other);
    // Applies change chunks (types 1 and 2) and document chunks; unknown
    // changes are applied, changes with missing deps wait for them.
    Status apply_chunks(std::span<const std::uint8_t> bytes, const LoadOptions& options = {});

    // ------------------------------------------------------------ files
    // One document chunk of the whole history, columns of 256 bytes or more
    // deflated; followed by the chunks of changes still waiting for deps.
    std::vector<std::uint8_t> save() const;
    std::vector<std::uint8_t> save_nocompress() const;
    // Loads document chunks and change chunks; 0 bytes give an empty
    // document. The loaded document gets a new random actor.
    static Result<Document> load(std::span<const std::uint8_t> bytes, const LoadOptions& options = {});

private:
    friend class Transaction;
    friend struct detail::DocState;
    detail::DocState& mutable_state();
    Result<std::vector<ChangeHash>> merge_changes(const Document& other);
    // The state without the ops of an open transaction.
    std::shared_ptr<const detail::DocState> committed_state() const;
    Document(std::shared_ptr<detail::DocState> state, ActorId actor);

    std::shared_ptr<detail::DocState> state_;
    ActorId actor_;
    Transaction* tx_ = nullptr;
};

// Local edits, applied to the document at once and visible to its reads;
// commit turns them into one change, rollback (or destruction without a
// commit) takes them back. Only valid while its document lives.
class Transaction {
public:
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;

    // Puts a scalar at a map key or over a list element. Putting the current
    // sole value writes nothing.
    Status put(const ObjId& obj, Prop prop, ScalarValue value);
    Status put(const ObjHandle& obj, Prop prop, ScalarValue value);
    // Puts a new empty map, list or text object; returns its id.
    Result<ObjId> put_object(const ObjId& obj, Prop prop, ObjType type);
    // Puts a new empty object of `type` at each of `keys` of a map that
    // holds none of them, in the order given (the same ops as put_object
    // key by key), and calls `fill(i, object)` on the object made for
    // keys[i] before the next is made; `fill` writes only into that object.
    // The keys enter the map in one sorted pass, not each in its place.
    // Refuses repeated keys and keys the map holds already.
    Status put_new_objects(const ObjId& map, std::span<const std::string> keys, ObjType type,
                           FunctionRef<Status(std::size_t, const ObjHandle&)> fill);
    // Inserts before list element `index` (index = length appends).
    Status insert(const ObjId& list, std::uint64_t index, ScalarValue value);
    Result<ObjId> insert_object(const ObjId& list, std::uint64_t index, ObjType type);
    // Deletes a map key (nothing when it holds no value) or a list element.
    Status remove(const ObjId& obj, Prop prop);
    Status remove(const ObjHandle& obj, Prop prop);
    // Adds to the counter at a key or element.
    Status increment(const ObjId& obj, Prop prop, std::int64_t by);

    std::size_t pending_ops() const;
    // Makes one change of the pending ops and returns its hash; nothing (and
    // no change) when there are none. Should memory run out, the ops are
    // rolled back and nothing is returned either.
    std::optional<ChangeHash> commit(const CommitOptions& options = {});
    void rollback();

    // Reads through the document.
    const Document& document() const { return *doc_; }

private:
    friend class Document;
    struct Pending;
    explicit Transaction(Document& doc);
    // Applies an op; `obj` and `slot`, when given, are where its object and
    // key already are, writable.
    Status apply_local(detail::ChangeOp&& op, detail::Id* made, detail::Object* obj = nullptr,
                       detail::OpList* slot = nullptr);
    Status put_at(const ObjId& obj, std::uint32_t index_hint, Prop prop, ScalarValue value);
    Status remove_at(const ObjId& obj, std::uint32_t index_hint, Prop prop);
    // Ends the transaction with its change (also one of no ops, when
    // `keep_empty`), or rolls it back when none can be made.
    Result<ChangeHash> finish(const CommitOptions& options, bool keep_empty);
    ChangeHash record_change(const CommitOptions& options);
    void unapply_all(detail::DocState& state) const;

    Document* doc_;
    std::unique_ptr<Pending> pending_;
};

} // namespace automerge
