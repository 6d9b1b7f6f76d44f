// Changes from a peer in bytes a document chunk cannot rebuild (other actors
// that no op refers to) keep their hash through a save and a load.
#include "automerge/change.hpp"
#include "automerge/document.hpp"

#include <gtest/gtest.h>

namespace automerge::detail {
namespace {

ActorId actor_of(std::uint8_t b)
{
    const std::vector<std::uint8_t> bytes(16, b);
    return ActorId(bytes);
}

// One change by actor aa…aa setting root "k" to 1.
ByteBuf change_chunk(std::vector<ActorId> others, ByteBuf extra)
{
    Change c;
    c.actor = actor_of(0xaa);
    c.other_actors = std::move(others);
    c.seq = 1;
    c.start_op = 1;
    c.time = 7;
    c.extra = std::move(extra);
    ChangeOp op;
    op.key.map_key = "k";
    op.value = std::int64_t{1};
    c.ops.push_back(op);
    return encode_change(c).chunk;
}

constexpr std::size_t chunk_type_offset = 8; // after the magic and the checksum

TEST(ForeignChange, SaveKeepsHashes)
{
    struct Case {
        const char* name;
        std::vector<ActorId> others;
        ByteBuf extra;
        bool document_chunk; // whether the save can still be one document chunk
    };
    const Case cases[] = {
        {"unused actor", {actor_of(0xbb)}, {}, false},
        {"unused actors and extra bytes", {actor_of(0xbb), actor_of(0x11), actor_of(0xcc)}, {1, 2, 3}, false},
        {"the author again", {actor_of(0xaa)}, {}, false},
        {"extra bytes only", {}, {9, 8, 7}, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const auto bytes = change_chunk(tc.others, tc.extra);
        auto doc = Document::load(bytes);
        ASSERT_TRUE(doc) << doc.error().message;
        const auto saved = doc->save();
        ASSERT_GT(saved.size(), chunk_type_offset);
        EXPECT_EQ(saved[chunk_type_offset] == 0, tc.document_chunk);
        auto again = Document::load(saved);
        ASSERT_TRUE(again) << again.error().message;
        EXPECT_EQ(again->heads(), doc->heads());

        // Our own edits on top save and load back as well.
        auto tx = *again->transaction();
        ASSERT_TRUE(tx.put(ObjId::root(), "mine", std::int64_t{2}));
        ASSERT_TRUE(tx.commit({.time = 8}));
        auto third = Document::load(again->save_nocompress());
        ASSERT_TRUE(third) << third.error().message;
        EXPECT_EQ(third->heads(), again->heads());
        EXPECT_EQ(third->change_count(), 2u);
    }
}

TEST(ForeignChange, MergedChangesOfOtherActorsStayInTheDocumentChunk)
{
    // b's change names a's op as its predecessor: an other actor in use.
    Document a(actor_of(0xaa));
    auto tx = *a.transaction();
    ASSERT_TRUE(tx.put(ObjId::root(), "k", std::int64_t{1}));
    ASSERT_TRUE(tx.commit({.time = 1}));
    Document b = a.fork(actor_of(0xbb));
    auto tb = *b.transaction();
    ASSERT_TRUE(tb.put(ObjId::root(), "k", std::int64_t{2}));
    ASSERT_TRUE(tb.commit({.time = 2}));
    ASSERT_TRUE(a.merge(b));
    const auto saved = a.save();
    ASSERT_GT(saved.size(), chunk_type_offset);
    EXPECT_EQ(saved[chunk_type_offset], 0); // a document chunk
    auto again = Document::load(saved);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(again->heads(), a.heads());
}

} // namespace
} // namespace automerge::detail
