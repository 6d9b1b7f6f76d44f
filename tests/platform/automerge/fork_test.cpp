// Forks share their state in pieces until one side writes: every kind of
// write on either side must leave the other exactly as it was.
#include "automerge/document.hpp"
#include "tests/interop/typed_dump.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace automerge {
namespace {

ActorId actor(char c)
{
    return *ActorId::from_hex(std::string(32, c));
}

struct Workbook {
    Document doc{actor('a')};
    ObjId cells;
    ObjId list;
};

// Large enough for several key chunks, object chunks and change chunks.
Workbook large_workbook()
{
    Workbook w;
    {
        auto tx = *w.doc.transaction();
        w.cells = *tx.put_object(ObjId::root(), "cells", ObjType::map);
        w.list = *tx.put_object(ObjId::root(), "list", ObjType::list);
        for (int i = 0; i < 1500; ++i) {
            const ObjId cell = *tx.put_object(w.cells, std::to_string(i), ObjType::map);
            EXPECT_TRUE(tx.put(cell, "raw", "v" + std::to_string(i)));
        }
        tx.commit();
    }
    for (int i = 0; i < 300; ++i) {
        auto tx = *w.doc.transaction();
        EXPECT_TRUE(tx.insert(w.list, static_cast<std::uint64_t>(i), std::int64_t{i}));
        EXPECT_TRUE(tx.put(ObjId::root(), "counter" + std::to_string(i % 7), Counter{i}));
        tx.commit();
    }
    return w;
}

// Writes in every part of the state: existing keys across the map, new keys
// (splitting chunks), removals, new objects, nested maps, lists, counters,
// and enough changes to start new change chunks.
void edit_everywhere(Workbook& w, const std::string& tag)
{
    for (int round = 0; round < 150; ++round) {
        auto tx = *w.doc.transaction();
        const std::string key = std::to_string((round * 37) % 1500);
        const ObjId cell = *w.doc.get(w.cells, key)->value.object_of(ObjType::map);
        EXPECT_TRUE(tx.put(cell, "raw", tag + std::to_string(round)));
        EXPECT_TRUE(tx.put(w.cells, tag + "new" + std::to_string(round), std::int64_t{round}));
        EXPECT_TRUE(tx.remove(w.cells, std::to_string((round * 53 + 11) % 1500)));
        const ObjId made = *tx.put_object(ObjId::root(), tag + "obj" + std::to_string(round), ObjType::map);
        EXPECT_TRUE(tx.put(made, "x", 1.5));
        EXPECT_TRUE(tx.insert(w.list, 0, tag));
        EXPECT_TRUE(tx.remove(w.list, 5));
        EXPECT_TRUE(tx.increment(ObjId::root(), "counter" + std::to_string(round % 7), 3));
        tx.commit();
    }
}

TEST(Fork, EitherSideWritesWithoutTouchingTheOther)
{
    Workbook original = large_workbook();
    const auto base_bytes = original.doc.save();
    const auto base_dump = test::typed_dump(original.doc);

    Workbook fork{original.doc.fork(actor('b')), original.cells, original.list};
    edit_everywhere(original, "a");
    EXPECT_EQ(fork.doc.save(), base_bytes);
    EXPECT_EQ(test::typed_dump(fork.doc)["typed"], base_dump["typed"]);

    const auto edited_bytes = original.doc.save();
    edit_everywhere(fork, "b");
    EXPECT_EQ(original.doc.save(), edited_bytes);

    // Both sides' edits meet in a merge, in either order.
    Document ab = original.doc.fork(actor('c'));
    ASSERT_TRUE(ab.merge(fork.doc));
    ASSERT_TRUE(fork.doc.merge(original.doc));
    EXPECT_EQ(ab.heads(), fork.doc.heads());
    EXPECT_EQ(test::typed_dump(ab)["typed"], test::typed_dump(fork.doc)["typed"]);
}

TEST(Fork, RollbackAndForkDuringATransactionKeepTheCommittedState)
{
    Workbook w = large_workbook();
    const auto base_bytes = w.doc.save();
    {
        auto tx = *w.doc.transaction();
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(tx.put(w.cells, "pending" + std::to_string(i), std::int64_t{i}));
            ASSERT_TRUE(tx.remove(w.cells, std::to_string(i * 31)));
            ASSERT_TRUE(tx.put_object(ObjId::root(), "made" + std::to_string(i), ObjType::list));
        }
        const Document during = w.doc.fork(actor('d'));
        EXPECT_EQ(during.save(), base_bytes);
        tx.rollback();
        EXPECT_EQ(during.save(), base_bytes);
    }
    EXPECT_EQ(w.doc.save(), base_bytes);
}

// The program's pattern: a fork saved on a worker thread while the user
// keeps editing the original.
TEST(Fork, SavesOnAnotherThreadWhileTheOriginalIsEdited)
{
    Workbook w = large_workbook();
    const auto base_bytes = w.doc.save();
    const Document fork = w.doc.fork(actor('e'));
    std::vector<std::uint8_t> saved;
    std::thread saver([&] {
        for (int i = 0; i < 3; ++i) {
            saved = fork.save();
        }
    });
    edit_everywhere(w, "t");
    saver.join();
    EXPECT_EQ(saved, base_bytes);
}

} // namespace
} // namespace automerge
