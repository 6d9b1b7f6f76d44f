#include "automerge/changes_since.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace automerge {
namespace {

// Makes one change with `edit` and returns nothing; the edit gets the open
// transaction.
template <typename Edit>
void change(Document& doc, Edit edit)
{
    auto tx = *doc.transaction();
    edit(tx);
    tx.commit();
}

bool has_key(const ChangesSince& changes, const ObjId& obj, const std::string& key)
{
    return std::find(changes.keys.begin(), changes.keys.end(), ChangedKey{obj, key}) != changes.keys.end();
}

TEST(ChangesSince, NamesTheKeysAndObjectsOfTheNewChangesOnly)
{
    Document doc;
    ObjId cells;
    ObjId a1;
    change(doc, [&](Transaction& tx) {
        cells = *tx.put_object(ObjId::root(), "cells", ObjType::map);
        a1 = *tx.put_object(cells, "0,0", ObjType::map);
        (void)tx.put(a1, "raw", std::string("1"));
    });
    const std::vector<ChangeHash> before = doc.heads();

    ObjId b1;
    change(doc, [&](Transaction& tx) {
        (void)tx.put(a1, "raw", std::string("2"));
        b1 = *tx.put_object(cells, "1,0", ObjType::map);
        (void)tx.put(b1, "raw", std::string("x"));
    });
    change(doc, [&](Transaction& tx) { (void)tx.remove(cells, "0,0"); });

    const auto changes = doc.changes_since(before, 1000);
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->change_count, 2u);
    EXPECT_EQ(changes->op_count, 4u);
    EXPECT_EQ(changes->keys.size(), 3u);
    EXPECT_TRUE(has_key(*changes, a1, "raw"));
    EXPECT_TRUE(has_key(*changes, cells, "1,0"));
    // B1 was made by the change that wrote into it: named as made only.
    EXPECT_FALSE(has_key(*changes, b1, "raw"));
    EXPECT_TRUE(has_key(*changes, cells, "0,0")); // the delete
    ASSERT_EQ(changes->created.size(), 1u);
    EXPECT_EQ(changes->created[0], (CreatedObject{b1, cells, "1,0", ObjType::map}));
    EXPECT_TRUE(changes->sequences.empty());

    // Nothing since the current heads; everything since no heads.
    EXPECT_EQ(doc.changes_since(doc.heads(), 1000)->change_count, 0u);
    EXPECT_EQ(doc.changes_since({}, 1000)->change_count, 3u);
}

TEST(ChangesSince, RefusesUnknownHeadsAndTooManyOps)
{
    Document doc;
    change(doc, [](Transaction& tx) { (void)tx.put(ObjId::root(), "a", std::int64_t{1}); });
    const std::vector<ChangeHash> before = doc.heads();
    change(doc, [](Transaction& tx) {
        for (int i = 0; i < 10; ++i) {
            (void)tx.put(ObjId::root(), "k" + std::to_string(i), std::int64_t{i});
        }
    });
    EXPECT_FALSE(doc.changes_since(before, 9));
    EXPECT_TRUE(doc.changes_since(before, 10));

    Document other;
    change(other, [](Transaction& tx) { (void)tx.put(ObjId::root(), "b", std::int64_t{2}); });
    EXPECT_FALSE(doc.changes_since(other.heads(), 1000));
}

// After a merge the changes of either side come in any order of
// application; each side's heads leave exactly the other side's changes.
TEST(ChangesSince, SeparatesConcurrentBranches)
{
    Document base;
    change(base, [](Transaction& tx) { (void)tx.put_object(ObjId::root(), "list", ObjType::list); });
    const ObjId list = base.get(ObjId::root(), "list")->op;
    Document left = base.fork();
    Document right = base.fork();
    for (int i = 0; i < 3; ++i) {
        change(left, [&](Transaction& tx) { (void)tx.put(ObjId::root(), "left" + std::to_string(i), true); });
    }
    change(right, [&](Transaction& tx) { (void)tx.insert(list, 0, std::string("r")); });
    const std::vector<ChangeHash> left_heads = left.heads();
    const std::vector<ChangeHash> right_heads = right.heads();
    ASSERT_TRUE(left.merge(right));

    const auto from_left = left.changes_since(left_heads, 1000);
    ASSERT_TRUE(from_left);
    EXPECT_EQ(from_left->change_count, 1u);
    EXPECT_TRUE(from_left->keys.empty());
    EXPECT_EQ(from_left->sequences, std::vector<ObjId>{list});

    // The left changes were applied before the right one here.
    const auto from_right = left.changes_since(right_heads, 1000);
    ASSERT_TRUE(from_right);
    EXPECT_EQ(from_right->change_count, 3u);
    EXPECT_EQ(from_right->keys.size(), 3u);
    EXPECT_TRUE(from_right->sequences.empty());

    // Both branches' heads together: nothing is new.
    std::vector<ChangeHash> both = left_heads;
    both.insert(both.end(), right_heads.begin(), right_heads.end());
    EXPECT_EQ(left.changes_since(both, 1000)->change_count, 0u);
}

} // namespace
} // namespace automerge
