/*
 * Checks document chunks against samples and against documents built in the test. Loading a sample
 * must give the heads, actors and typed tree of its JSON, and saving must give back the sample's
 * bytes. Change chunks and a document chunk of the same history must load to the same document,
 * and large two-actor histories must survive a save and reload byte for byte. Comparisons go
 * through test::typed_dump and test::sample_json.
 */
#include "automerge/document.hpp"
#include "test_support.hpp"
#include "tests/interop/typed_dump.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace automerge {
namespace {

// Base names only; the first test appends ".automerge" to each one.
const char* const documents[] = {"empty", "tiny", "scalars", "nested", "deletes", "conflict", "conflict-b",
                                 "history", "large", "large-nocompress", "incremental"};

TEST(DocumentChunk, SamplesLoadWithThePackagesHeadsAndTree)
{
    for (std::string name : documents) {
        name += ".automerge";
        auto doc = Document::load(test::read_file(test::samples_dir() / name));
        ASSERT_TRUE(doc) << name << ": " << doc.error().message;
        const auto want = test::sample_json(name);
        const auto got = test::typed_dump(*doc);
        EXPECT_EQ(got["heads"], want["heads"]) << name;
        EXPECT_EQ(got["actors"], want["actors"]) << name;
        EXPECT_EQ(got["typed"], want["typed"]) << name;
    }
}

TEST(DocumentChunk, SaveReproducesThePackagesBytes)
{
    // "large" and its uncompressed twin are left out here and checked separately below, since
    // their deflated bytes need not match.
    for (std::string name : {"empty", "tiny", "scalars", "nested", "deletes", "conflict", "conflict-b", "history"}) {
        const auto bytes = test::read_file(test::samples_dir() / (name + ".automerge"));
        auto doc = Document::load(bytes);
        ASSERT_TRUE(doc) << name;
        EXPECT_EQ(doc->save(), bytes) << name;
    }
    // Deflated bytes may differ between DEFLATE implementations; the
    // uncompressed form may not.
    auto large = Document::load(test::read_file(test::samples_dir() / "large.automerge"));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->save_nocompress(), test::read_file(test::samples_dir() / "large-nocompress.automerge"));
    const auto saved = large->save();
    // The large document must save to under 2000 bytes and then load back with the same heads.
    EXPECT_LT(saved.size(), 2000u);
    auto again = Document::load(saved);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(again->heads(), large->heads());
}

TEST(DocumentChunk, ChangeChunksAndDocumentChunkGiveTheSameDocument)
{
    const auto from_changes = Document::load(test::read_file(test::samples_dir() / "history.changes"));
    const auto from_doc = Document::load(test::read_file(test::samples_dir() / "history.automerge"));
    ASSERT_TRUE(from_changes && from_doc);
    // Both the change chunks and the saved bytes must agree, so the form of the input leaves no
    // trace in the loaded document.
    EXPECT_EQ(from_changes->change_chunks(), from_doc->change_chunks());
    EXPECT_EQ(from_changes->save(), from_doc->save());
    // Zero bytes load as an empty document with no heads, not as an error.
    auto empty = Document::load({});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->is_empty());
    EXPECT_TRUE(empty->heads().empty());
}

// Large documents load as they were saved; two actors' changes with
// overwrites, deletes (one of them of two concurrent values), counters and
// list edits must come back byte for byte, changes included. The larger
// size loads on more than one thread, and puts its changes back in order by
// stretches of ops rather than op by op.
TEST(DocumentChunk, LargeDocumentsLoadAsTheyWereSaved)
{
    for (const int size : {12000, 270000}) {
        // Both sizes run the same script; SCOPED_TRACE tags every failure with the size that
        // caused it.
        SCOPED_TRACE(size);
        // Actors of 32 identical hex digits give a fixed actor order, with 'a' before 'b'.
        auto actor = [](char c) { return *ActorId::from_hex(std::string(32, c)); };
        Document a(actor('a'));
        ObjId cells;
        ObjId list;
        {
            auto tx = *a.transaction();
            cells = *tx.put_object(ObjId::root(), "cells", ObjType::map);
            list = *tx.put_object(ObjId::root(), "list", ObjType::list);
            for (int i = 0; i < size; ++i) {
                const ObjId cell = *tx.put_object(cells, std::to_string(i), ObjType::map);
                ASSERT_TRUE(tx.put(cell, "raw", "v" + std::to_string(i)));
            }
            ASSERT_TRUE(tx.put(ObjId::root(), "count", Counter{1}));
            tx.commit();
        }
        Document b = a.fork(actor('b'));
        // Cell "3" is written by both actors in round 39, which leaves two concurrent values after
        // the merge.
        const ObjId both = *a.get(cells, "3")->value.object_of(ObjType::map);
        for (int round = 0; round < 40; ++round) {
            for (Document* d : {&a, &b}) {
                auto tx = *d->transaction();
                // Actor a edits key (round * 37) % size and b edits that plus 5: round 1 gives
                // "37" and "42". Each cell is looked up in the document making the change.
                const std::string key = std::to_string((round * 37 + (d == &b ? 5 : 0)) % size);
                const ObjId cell = *d->get(cells, key)->value.object_of(ObjType::map);
                ASSERT_TRUE(tx.put(cell, "raw", std::to_string(round)));
                // Both actors remove the same key in a round, for example "11" in round 0, so the
                // merge meets concurrent deletes.
                ASSERT_TRUE(tx.remove(cells, std::to_string((round * 53 + 11) % size)));
                // Inserting at the current length appends to this document's own view of the list.
                ASSERT_TRUE(tx.insert(list, d->length(list), std::int64_t{round}));
                // In rounds 3, 7, 11 and so on, index 1 is also removed.
                if (round % 4 == 3) {
                    ASSERT_TRUE(tx.remove(list, 1));
                }
                ASSERT_TRUE(tx.increment(ObjId::root(), "count", 2));
                if (round == 39) {
                    ASSERT_TRUE(tx.put(both, "raw", d == &a ? "from a" : "from b"));
                }
                tx.commit();
            }
        }
        ASSERT_TRUE(a.merge(b));
        // Before the conflict is resolved, both concurrent writes to cell "3" are visible.
        ASSERT_EQ(a.get_all(both, "raw").size(), 2u);
        {
            auto tx = *a.transaction();
            // One remove overwrites both concurrent values at once; the reloaded document must
            // show none.
            ASSERT_TRUE(tx.remove(both, "raw"));
            tx.commit();
        }
        const auto saved = a.save();
        auto loaded = Document::load(saved);
        ASSERT_TRUE(loaded) << loaded.error().message;
        // The reload must save to the same bytes and give the same change chunks and typed tree as
        // the document it came from.
        EXPECT_EQ(loaded->save(), saved);
        EXPECT_EQ(loaded->change_chunks(), a.change_chunks());
        EXPECT_EQ(test::typed_dump(*loaded), test::typed_dump(a));
        // Actor a writes "0" in round 0 and "37" in round 1, and b writes "5" in round 0; no later
        // round or delete touches them. Each is overwritten once, so one value remains.
        for (const char* key : {"0", "5", "37"}) { // overwritten once: one value left
            const ObjId cell = *loaded->get(cells, key)->value.object_of(ObjType::map);
            EXPECT_EQ(loaded->get_all(cell, "raw").size(), 1u) << key;
        }
        EXPECT_TRUE(loaded->get_all(both, "raw").empty());
    }
}

} // namespace
} // namespace automerge
