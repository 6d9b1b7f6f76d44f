/*
 * Tests Document and Transaction. The cases are loading sample change files, concurrent edits that
 * converge to a reference sample in either merge order, and the rules under which a put or remove
 * writes no op. They also cover counters, messages and empty changes, rollback, error codes,
 * making many objects at once with put_new_objects, reading lists and counters, changes that
 * arrive before their dependencies, and an actor's sequence numbers after merges. Fixed actors and
 * commit times keep change hashes and op ids reproducible.
 */
#include "automerge/document.hpp"
#include "test_support.hpp"
#include "tests/interop/typed_dump.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace automerge {
namespace {

// Dereferences without checking, so the hex passed in must parse as an actor id.
ActorId actor(const std::string& hex)
{
    return *ActorId::from_hex(hex);
}

const std::string aa(32, 'a');
const std::string bb(32, 'b');

// On a mismatch of the typed tree the dump is printed with indentation, to help locate the
// difference.
void expect_matches_sample(const Document& doc, const std::string& name)
{
    const auto want = test::sample_json(name);
    const auto got = test::typed_dump(doc);
    EXPECT_EQ(got["heads"], want["heads"]) << name;
    EXPECT_EQ(got["actors"], want["actors"]) << name;
    EXPECT_EQ(got["typed"], want["typed"]) << name << "\n" << got["typed"].dump(1);
}

TEST(Document, LoadsSampleChangeFilesLikeThePackage)
{
    for (const char* name : {"tiny.change", "history.changes", "large.changes"}) {
        auto doc = Document::load(test::read_file(test::samples_dir() / name));
        ASSERT_TRUE(doc) << name << ": " << doc.error().message;
        expect_matches_sample(*doc, name);
    }
}

// The oracle's "conflict" sample, edit for edit: our changes must hash the
// same as the package's, and both merge orders must read the same.
TEST(Document, ConcurrentEditsConvergeLikeThePackage)
{
    // The base change makes six ops, 1 to 6, so the first op of each branch below is op 7. Time
    // 100 and the later fixed times keep the changes identical to the sample's.
    Document base(actor(aa));
    ObjId list;
    {
        auto tx = *base.transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "k", std::int64_t{0}));
        list = *tx.put_object(ObjId::root(), "list", ObjType::list);
        ASSERT_TRUE(tx.insert(list, 0, std::int64_t{1}));
        ASSERT_TRUE(tx.insert(list, 1, std::int64_t{2}));
        ASSERT_TRUE(tx.put_object(ObjId::root(), "obj", ObjType::map));
        ASSERT_TRUE(tx.put(ObjId::root(), "gone", std::int64_t{1}));
        ASSERT_TRUE(tx.commit({.time = 100}));
    }
    // The object's id is read back from the committed document so that both forks can address it.
    const ObjId obj = base.get(ObjId::root(), "obj")->value.object()->id;
    Document a = base.fork(actor(aa));
    Document b = base.fork(actor(bb));
    {
        auto tx = *a.transaction();
        // Branch a conflicts with b on every edit: k, the same list index, obj.x and a new "child"
        // map. It also overwrites list[0], which b deletes, and deletes "gone", which b
        // overwrites.
        ASSERT_TRUE(tx.put(ObjId::root(), "k", std::int64_t{1}));
        ASSERT_TRUE(tx.insert(list, 1, std::string("a")));
        ASSERT_TRUE(tx.put(obj, "x", std::int64_t{1}));
        auto child = tx.put_object(ObjId::root(), "child", ObjType::map);
        ASSERT_TRUE(tx.put(*child, "from", std::string("A")));
        ASSERT_TRUE(tx.put(list, 0, std::int64_t{100}));
        ASSERT_TRUE(tx.remove(ObjId::root(), "gone"));
        ASSERT_TRUE(tx.commit({.time = 101}));
    }
    {
        auto tx = *b.transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "k", std::string("b")));
        ASSERT_TRUE(tx.insert(list, 1, std::string("b")));
        ASSERT_TRUE(tx.put(obj, "x", std::int64_t{2}));
        auto child = tx.put_object(ObjId::root(), "child", ObjType::map);
        ASSERT_TRUE(tx.put(*child, "from", std::string("B")));
        ASSERT_TRUE(tx.remove(list, 0));
        ASSERT_TRUE(tx.put(ObjId::root(), "gone", std::int64_t{2}));
        ASSERT_TRUE(tx.commit({.time = 102}));
    }
    // The merges are done on forks so that a and b stay unmerged for the opposite merge order.
    Document ab = a.fork();
    ASSERT_TRUE(ab.merge(b));
    Document ba = b.fork();
    ASSERT_TRUE(ba.merge(a));
    expect_matches_sample(ab, "conflict.automerge");
    expect_matches_sample(ba, "conflict.automerge");
    // Merging again changes nothing.
    ASSERT_TRUE(ab.merge(ba));
    // Merging the two merged results adds nothing, so the count stays at three changes: base, a
    // and b.
    EXPECT_EQ(ab.change_count(), 3u);
    // Both puts to k are op 7. With equal counters the greater actor, bb, wins, while get_all
    // lists aa's op first.
    EXPECT_EQ(ab.get(ObjId::root(), "k")->value, Value(ScalarValue(std::string("b"))));
    const auto all = ab.get_all(ObjId::root(), "k");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].op.to_string(), "7@" + aa);
}

TEST(Transaction, NoOpRulesWriteNothing)
{
    Document doc(actor(aa));
    {
        auto tx = *doc.transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "a", std::int64_t{1}));
        ASSERT_TRUE(tx.commit());
    }
    const auto heads = doc.heads();
    auto tx = *doc.transaction();
    // Putting the key's sole current value and removing a missing key write no op. The commit then
    // returns false, and heads and change count are unchanged.
    ASSERT_TRUE(tx.put(ObjId::root(), "a", std::int64_t{1}));  // the current sole value
    ASSERT_TRUE(tx.remove(ObjId::root(), "missing"));          // nothing to delete
    EXPECT_EQ(tx.pending_ops(), 0u);
    EXPECT_FALSE(tx.commit());
    EXPECT_EQ(doc.heads(), heads);
    EXPECT_EQ(doc.change_count(), 1u);
    // An int and a uint of the same number are different values.
    auto tx2 = *doc.transaction();
    // Uint{1} differs from the stored int 1, so this put writes an op.
    ASSERT_TRUE(tx2.put(ObjId::root(), "a", Uint{1}));
    EXPECT_EQ(tx2.pending_ops(), 1u);
}

// The package's rules for counters: a counter compares by its current value,
// and an increment hides every other value it names.
TEST(Transaction, CountersFollowThePackage)
{
    Document doc(actor(aa));
    // The lambda returns commit's result, so each case can check whether a change was written.
    auto commit = [&](const auto& edit) {
        auto tx = *doc.transaction();
        edit(tx);
        return tx.commit();
    };
    ASSERT_TRUE(commit([](Transaction& tx) { ASSERT_TRUE(tx.put(ObjId::root(), "c", Counter{5})); }));
    ASSERT_TRUE(commit([](Transaction& tx) { ASSERT_TRUE(tx.increment(ObjId::root(), "c", 3)); }));
    // 5 + 3: putting 8 writes nothing, putting 5 (its start) writes an op.
    EXPECT_FALSE(commit([](Transaction& tx) { ASSERT_TRUE(tx.put(ObjId::root(), "c", Counter{8})); }));
    EXPECT_TRUE(commit([](Transaction& tx) { ASSERT_TRUE(tx.put(ObjId::root(), "c", Counter{5})); }));

    // A number and a counter at one key, merged either way, then incremented.
    for (const bool into_a : {true, false}) {
        Document a(actor(aa));
        {
            auto tx = *a.transaction();
            ASSERT_TRUE(tx.put(ObjId::root(), "k", std::int64_t{0}));
            tx.commit();
        }
        Document b = a.fork(actor(bb));
        // Starting from k = 0, a puts the int 7 and b concurrently puts Counter{1}, giving two
        // values after the merge.
        for (auto [d, v] : {std::pair<Document*, ScalarValue>{&a, std::int64_t{7}}, {&b, Counter{1}}}) {
            auto tx = *d->transaction();
            ASSERT_TRUE(tx.put(ObjId::root(), "k", v));
            tx.commit();
        }
        Document& target = into_a ? a : b;
        ASSERT_TRUE(target.merge(into_a ? b : a));
        ASSERT_EQ(target.get_all(ObjId::root(), "k").size(), 2u);
        {
            auto tx = *target.transaction();
            // Incrementing by 2 makes the counter 1 + 2 = 3 and hides the int 7, so one value is
            // left.
            ASSERT_TRUE(tx.increment(ObjId::root(), "k", 2));
            tx.commit();
        }
        // The same single Counter{3} must also come back after a save and reload.
        auto loaded = Document::load(target.save());
        ASSERT_TRUE(loaded);
        for (const Document* d : {&target, &*loaded}) {
            const auto all = d->get_all(ObjId::root(), "k");
            ASSERT_EQ(all.size(), 1u);
            EXPECT_EQ(all[0].value, Value(ScalarValue(Counter{3})));
        }
    }
}

// An empty message stays apart from none; an empty change can be made.
TEST(Transaction, MessagesAndEmptyChanges)
{
    Document doc(actor(aa));
    {
        auto tx = *doc.transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "x", std::int64_t{1}));
        // An empty message is stored as the empty string and kept distinct from having no message.
        tx.commit({.message = "", .time = 1});
    }
    ASSERT_TRUE(doc.empty_change({.time = 2}));
    ASSERT_TRUE(doc.empty_change({.message = "empty", .time = 3}));
    auto loaded = Document::load(doc.save());
    ASSERT_TRUE(loaded);
    for (const Document* d : {&doc, &*loaded}) {
        const auto changes = d->changes();
        ASSERT_EQ(changes.size(), 3u);
        EXPECT_EQ(changes[0].message, std::optional<std::string>(""));
        EXPECT_EQ(changes[1].message, std::nullopt);
        EXPECT_EQ(changes[2].message, std::optional<std::string>("empty"));
        // The third change has seq 3. Its start_op is 2 because the first change used op 1 and
        // empty changes use none.
        EXPECT_EQ(changes[2].seq, 3u);
        EXPECT_EQ(changes[2].start_op, 2u);
        EXPECT_EQ(changes[2].op_count, 0u);
        // An empty change still becomes the head.
        EXPECT_EQ(d->heads(), std::vector<ChangeHash>{changes[2].hash});
    }
    EXPECT_EQ(loaded->save(), doc.save());
}

TEST(Transaction, RollbackLeavesDocumentAndHeadsUntouched)
{
    Document doc(actor(aa));
    ObjId list;
    {
        auto tx = *doc.transaction();
        list = *tx.put_object(ObjId::root(), "list", ObjType::list);
        ASSERT_TRUE(tx.insert(list, 0, std::string("x")));
        ASSERT_TRUE(tx.put(ObjId::root(), "n", Counter{5}));
        ASSERT_TRUE(tx.commit());
    }
    const auto before = test::typed_dump(doc);
    const auto saved = doc.save();
    {
        auto tx = *doc.transaction();
        ASSERT_TRUE(tx.insert(list, 1, std::string("y")));
        ASSERT_TRUE(tx.put(list, 0, std::string("z")));
        ASSERT_TRUE(tx.increment(ObjId::root(), "n", 3));
        auto m = tx.put_object(ObjId::root(), "m", ObjType::map);
        ASSERT_TRUE(tx.put(*m, "k", true));
        ASSERT_TRUE(tx.remove(ObjId::root(), "list"));
        // While the transaction is open, reads see its edits (5 + 3 = 8), but save() still
        // reflects only committed changes.
        EXPECT_EQ(doc.get(ObjId::root(), "n")->value, Value(ScalarValue(Counter{8})));
        // A fork or save taken now leaves the open edits out.
        EXPECT_EQ(doc.save(), saved);
        // Rollback returns the document to the snapshot, and so does destroying an uncommitted
        // transaction, below.
        tx.rollback();
    }
    EXPECT_EQ(test::typed_dump(doc), before);
    {
        auto tx = *doc.transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "q", std::int64_t{1}));
    } // destroyed without commit
    EXPECT_EQ(test::typed_dump(doc), before);
}

TEST(Transaction, ErrorsAreValuesWithTexts)
{
    Document doc(actor(aa));
    auto tx = *doc.transaction();
    auto list = *tx.put_object(ObjId::root(), "list", ObjType::list);
    ASSERT_TRUE(tx.put(ObjId::root(), "s", std::string("x")));
    struct Case {
        Status status;
        ErrorCode code;
    };
    // This id was never created in this document.
    const ObjId missing{99, actor(bb)};
    // Each Status is captured within the one open transaction. The list is still empty, so index 1
    // for insert and index 0 for remove are both out of range.
    Case cases[] = {
        {tx.put(missing, "k", std::int64_t{1}), ErrorCode::invalid_obj_id},
        {tx.put(list, "k", std::int64_t{1}), ErrorCode::invalid_op},
        {tx.put(ObjId::root(), 0, std::int64_t{1}), ErrorCode::invalid_op},
        {tx.insert(list, 1, std::int64_t{1}), ErrorCode::invalid_index},
        {tx.remove(list, 0), ErrorCode::invalid_index},
        {tx.increment(ObjId::root(), "s", 1), ErrorCode::missing_counter},
        {tx.insert(ObjId::root(), 0, std::int64_t{1}), ErrorCode::invalid_op},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.status);
        EXPECT_EQ(c.status.error().code, c.code) << c.status.error().message;
        EXPECT_FALSE(c.status.error().message.empty());
    }
    // While tx is still open, a second transaction is refused.
    EXPECT_FALSE(doc.transaction()); // one at a time
}

// Objects put together at many keys are the ops of putting them one by one,
// into an empty map and into one whose keys they fall between.
TEST(Transaction, NewObjectsPutTogetherAreThoseOfPuttingThemOneByOne)
{
    // The keys are unsorted and include an empty key, "\xff" and keys longer than fifteen bytes.
    std::vector<std::vector<std::string>> batches{
        {"1,0", "0,0", "10,0", "2,0", "a key longer than fifteen bytes", "9,1", "", "\xff", "1,10", "1,1"},
        {"0", "1,05", "zz", "10,00", "a key longer than fifteen bytes, too"},
    };
    // Then 200 short keys, shuffled, that all follow the map's keys (some
    // with zero bytes, which sort before any digit), and a few short keys
    // that fall between them.
    std::vector<std::string> after;
    for (int i = 199; i >= 0; --i) {
        // For example, i = 199 gives "\xff", then 199 % 3 = 1 zero byte, then 199 * 7 % 200 = 193.
        after.push_back("\xff" + std::string(static_cast<std::size_t>(i % 3), '\0') + std::to_string(i * 7 % 200));
    }
    batches.push_back(after);
    // These short keys sort between keys already in the map.
    batches.push_back({"1,2", std::string("\xff\0", 2), "0,", "\xff" + std::string(3, '\0')});
    Document one_by_one(actor(aa));
    Document together(actor(aa));
    std::optional<ObjId> map_one;
    std::optional<ObjId> map_together;
    for (const auto& keys : batches) {
        {
            auto tx = *one_by_one.transaction();
            if (!map_one) {
                map_one = *tx.put_object(ObjId::root(), "cells", ObjType::map);
            }
            for (const std::string& key : keys) {
                const ObjId cell = *tx.put_object(*map_one, key, ObjType::map);
                ASSERT_TRUE(tx.put(cell, "raw", "=" + key));
            }
            ASSERT_TRUE(tx.commit());
        }
        auto tx = *together.transaction();
        if (!map_together) {
            map_together = *tx.put_object(ObjId::root(), "cells", ObjType::map);
        }
        // The callback gets the key's index into keys and the new object's handle, and fills the
        // object as the one-by-one path does.
        const Status put = tx.put_new_objects(*map_together, keys, ObjType::map,
                                              [&](std::size_t i, const ObjHandle& cell) {
                                                  return tx.put(cell, "raw", "=" + keys[i]);
                                              });
        ASSERT_TRUE(put) << put.error().message;
        ASSERT_TRUE(tx.commit());
        // Equal save bytes after each batch mean both paths wrote the same ops in the same order.
        EXPECT_EQ(together.save(), one_by_one.save());
    }
    EXPECT_EQ(together.keys(*map_together), one_by_one.keys(*map_one));
}

TEST(Transaction, NewObjectsPutTogetherRefuseOrTakeBackWhole)
{
    Document doc(actor(aa));
    ObjId map;
    {
        auto tx = *doc.transaction();
        map = *tx.put_object(ObjId::root(), "cells", ObjType::map);
        ASSERT_TRUE(tx.put(map, "held", true));
        ASSERT_TRUE(tx.commit());
    }
    const auto saved = doc.save();
    // A fill that does nothing and succeeds, so only the key checks can fail.
    const auto none = [](std::size_t, const ObjHandle&) { return Status{}; };
    const std::vector<std::string> repeated{"a", "b", "a"};
    const std::vector<std::string> held{"c", "held"};
    for (const auto* keys : {&repeated, &held}) {
        auto tx = *doc.transaction();
        const Status refused = tx.put_new_objects(map, *keys, ObjType::map, none);
        // A key repeated within the batch and a key already in the map are both refused with
        // invalid_op before any op is written.
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, ErrorCode::invalid_op) << refused.error().message;
        EXPECT_EQ(tx.pending_ops(), 0u);
    }
    // A fill that fails stops the batch; once rolled back, no key it had
    // entered is left behind to refuse the same keys again.
    const std::vector<std::string> keys{"k3", "k1", "k2", "k0"};
    {
        auto tx = *doc.transaction();
        const Status failed = tx.put_new_objects(map, keys, ObjType::map, [&](std::size_t i, const ObjHandle& cell) {
            // The keys are filled in the order given: k3, k1, then k2, whose fill targets a
            // missing object. k0 is never entered.
            return i == 2 ? tx.put(ObjId{99, actor(bb)}, "raw", true) : tx.put(cell, "raw", true);
        });
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, ErrorCode::invalid_obj_id);
        // Before the rollback, the entered keys k1, k2 and k3 are visible, listed in sorted order.
        EXPECT_EQ(doc.keys(map), (std::vector<std::string>{"held", "k1", "k2", "k3"}));
        tx.rollback();
    }
    EXPECT_EQ(doc.save(), saved);
    auto tx = *doc.transaction();
    // After the rollback the same four keys go in, and "held" plus 4 makes length 5.
    ASSERT_TRUE(tx.put_new_objects(map, keys, ObjType::map, none));
    EXPECT_EQ(doc.length(map), 5u);
}

TEST(Document, ListsAndCountersReadBack)
{
    Document doc(actor(aa));
    auto tx = *doc.transaction();
    auto list = *tx.put_object(ObjId::root(), "l", ObjType::list);
    // The list goes [0..4], then [first,0,1,2,3,4], then [first,0,1,3,4] after the remove, then
    // [first,0,map,1,3,4]: length 6 with 3 at index 4.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(tx.insert(list, static_cast<std::uint64_t>(i), std::int64_t{i}));
    }
    ASSERT_TRUE(tx.insert(list, 0, std::string("first")));
    ASSERT_TRUE(tx.remove(list, 3));
    auto inner = *tx.insert_object(list, 2, ObjType::map);
    ASSERT_TRUE(tx.put(inner, "c", Counter{1}));
    // The counter reads 1 + 41 = 42.
    ASSERT_TRUE(tx.increment(inner, "c", 41));
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(doc.length(list), 6u);
    EXPECT_EQ(doc.object_type(list), ObjType::list);
    EXPECT_EQ(*doc.get(list, 0)->value.str(), "first");
    EXPECT_EQ(doc.get(list, 2)->value.object_of(ObjType::map), inner);
    EXPECT_EQ(doc.get(inner, "c")->value, Value(ScalarValue(Counter{42})));
    EXPECT_EQ(doc.get(list, 4)->value, Value(ScalarValue(std::int64_t{3})));
    EXPECT_FALSE(doc.get(list, 6));
    EXPECT_EQ(doc.keys(ObjId::root()), std::vector<std::string>{"l"});
    // Ids print as counter@actor and parse back; the root prints as "_root".
    EXPECT_EQ(inner.to_string(), std::to_string(inner.counter) + "@" + aa);
    EXPECT_EQ(*ObjId::parse(inner.to_string()), inner);
    EXPECT_EQ(ObjId::root().to_string(), "_root");
}

TEST(Document, ChangesWaitForMissingDependencies)
{
    Document doc(actor(aa));
    for (int i = 0; i < 3; ++i) {
        auto tx = *doc.transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "v", std::int64_t{i}));
        ASSERT_TRUE(tx.commit());
    }
    const auto chunks = doc.change_chunks();
    Document other(actor(bb));
    // Changes 2 and 1 are held until change 0 arrives, so heads stay empty until then.
    ASSERT_TRUE(other.apply_chunks(chunks[2]));
    ASSERT_TRUE(other.apply_chunks(chunks[1]));
    EXPECT_TRUE(other.heads().empty());
    ASSERT_TRUE(other.apply_chunks(chunks[0]));
    EXPECT_EQ(other.heads(), doc.heads());
    // Re-applying a known change leaves the count at three.
    ASSERT_TRUE(other.apply_chunks(chunks[1])); // a duplicate is ignored
    EXPECT_EQ(other.change_count(), 3u);
    EXPECT_EQ(other.get(ObjId::root(), "v")->value, Value(ScalarValue(std::int64_t{2})));

    std::vector<std::uint8_t> tail(chunks[1]);
    tail.insert(tail.end(), chunks[2].begin(), chunks[2].end());
    // Unlike apply_chunks, load fails with missing_deps when change 0 is absent, instead of
    // holding the changes.
    auto loaded = Document::load(tail);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().code, ErrorCode::missing_deps);
}

TEST(Document, OwnActorContinuesAfterMergedChanges)
{
    Document a(actor(aa));
    {
        auto tx = *a.transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "x", std::int64_t{1}));
        ASSERT_TRUE(tx.commit());
    }
    Document b = a.fork(actor(bb));
    {
        auto tx = *b.transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "y", std::int64_t{1}));
        ASSERT_TRUE(tx.commit());
    }
    // A replica of aa that only learns its own history through a merge.
    Document again(actor(aa));
    ASSERT_TRUE(again.merge(b));
    {
        auto tx = *again.transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "z", std::int64_t{1}));
        ASSERT_TRUE(tx.commit());
    }
    const auto changes = again.changes();
    ASSERT_EQ(changes.size(), 3u);
    // The new change follows aa's merged seq 1. Its start_op is 3 because the highest op seen is
    // 2.
    EXPECT_EQ(changes[2].seq, 2u);
    EXPECT_EQ(changes[2].start_op, 3u);
    // The heads, plus the actor's own previous change though a head depends on it.
    auto deps = b.heads();
    deps.push_back(a.heads()[0]);
    std::sort(deps.begin(), deps.end());
    EXPECT_EQ(changes[2].deps, deps);
    // A different change with a used (actor, seq) is refused.
    Document clash(actor(aa));
    {
        auto tx = *clash.transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "other", std::int64_t{1}));
        ASSERT_TRUE(tx.commit());
    }
    auto merged = clash.merge(a);
    ASSERT_FALSE(merged);
    EXPECT_EQ(merged.error().code, ErrorCode::duplicate_seq);
}

} // namespace
} // namespace automerge
