// Malformed and hostile files: every one is refused with an error value.
#include "automerge/change.hpp"
#include "automerge/chunk.hpp"
#include "automerge/document.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

namespace automerge {
namespace {

using detail::ByteBuf;
using detail::ChunkType;

// Rewrites a chunk's body and fixes its checksum.
ByteBuf rechunk(ChunkType type, const ByteBuf& body)
{
    // The checksum is recomputed over the new type and body, so the loader gets past its checksum
    // check and each refusal comes from the altered body itself.
    return detail::write_chunk(type, body, detail::sha256_chunk(type, body));
}

// The read result is dereferenced without a check, so the input must be a well-formed chunk; the
// body is copied out of the chunk header's span.
ByteBuf body_of(const ByteBuf& chunk)
{
    detail::Reader in(chunk);
    auto raw = detail::read_chunk(in);
    return ByteBuf(raw->body.begin(), raw->body.end());
}

// Window bits of -15 produce raw DEFLATE with no zlib header. The output is sized by deflateBound,
// so the single Z_FINISH call can finish, and the buffer is then cut to total_out.
ByteBuf raw_deflate(const ByteBuf& data)
{
    z_stream zs{};
    deflateInit2(&zs, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    ByteBuf out(deflateBound(&zs, static_cast<uLong>(data.size())));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Each case mutates its own copy of this one-op change: actor aaaa, seq 1, start op 1, putting
// integer 1 at root key "k".
detail::Change one_op_change()
{
    detail::Change c;
    c.actor = *ActorId::from_hex("aaaa");
    c.seq = 1;
    c.start_op = 1;
    detail::ChangeOp op;
    op.key.map_key = "k";
    op.value = std::int64_t{1};
    c.ops.push_back(op);
    return c;
}

// A document of three ops whose op ids are rewritten to 1, 1, 3: as many ids
// as the range they span, one of them twice.
ByteBuf repeated_op_id()
{
    Document d(*ActorId::from_hex("aaaa"));
    {
        auto tx = *d.transaction();
        for (const char* key : {"a", "b", "c"}) {
            (void)tx.put(ObjId::root(), key, std::int64_t{1});
        }
        tx.commit();
    }
    // The body is read as a count of length-prefixed actors, a count of 32-byte heads, change and
    // op column metadata, then their data, then the rest. Only the bytes up to the column metadata
    // are kept verbatim.
    const ByteBuf body = body_of(d.save_nocompress());
    detail::Reader in(body);
    std::uint64_t n = 0;
    detail::ByteSpan skip;
    in.uleb(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        in.prefixed(skip);
    }
    in.uleb(n);
    in.take(static_cast<std::size_t>(n * 32), skip);
    const ByteBuf prefix(body.data(), in.position());
    auto change_cols = *detail::read_column_meta(in);
    auto op_cols = *detail::read_column_meta(in);
    detail::attach_column_data(in, change_cols);
    detail::attach_column_data(in, op_cols);
    const detail::ByteSpan rest = in.rest();

    // The ids 1, 1, 3 delta-encode as 1, 0, 2. Three ids spanning the range 1..3 keep the count
    // consistent, so only a duplicate check can refuse the document.
    detail::DeltaEncoder ids;
    for (std::int64_t id : {1, 1, 3}) {
        ids.append(id);
    }
    auto columns_of = [](const std::vector<detail::RawColumn>& raw) {
        std::vector<detail::Column> out;
        for (const auto& c : raw) {
            out.push_back({c.spec, ByteBuf(c.data.begin(), c.data.end())});
        }
        return out;
    };
    auto changes = columns_of(change_cols);
    auto op_columns = columns_of(op_cols);
    for (auto& c : op_columns) {
        // Only the op id counter column is replaced; every other column keeps its saved bytes.
        if (c.spec == detail::op_column::id_ctr) {
            c.data = ids.finish();
        }
    }
    ByteBuf change_meta, change_data, op_meta, op_data;
    detail::write_columns(change_meta, change_data, changes, 0);
    detail::write_columns(op_meta, op_data, op_columns, 0);
    ByteBuf out = prefix;
    // Both metadata blocks come before both data blocks, mirroring the order in which they were
    // read above.
    for (const ByteBuf* part : {&change_meta, &op_meta, &change_data, &op_data}) {
        out.insert(out.end(), part->begin(), part->end());
    }
    out.insert(out.end(), rest.begin(), rest.end());
    return rechunk(ChunkType::document, out);
}

TEST(HostileFiles, AreRefusedWithErrorValues)
{
    const auto tiny = test::read_file(test::samples_dir() / "tiny.automerge");
    const auto tiny_change = test::read_file(test::samples_dir() / "tiny.change");

    auto flipped = tiny;
    // Flipping the low bit of the last byte leaves the header intact but breaks the checksum.
    flipped.back() ^= 1;
    ByteBuf truncated(tiny.begin(), tiny.end() - 5);
    ByteBuf bad_magic = tiny;
    bad_magic[0] = 0;

    // The stored head no longer matches the rebuilt change.
    ByteBuf wrong_head = body_of(tiny);
    // With one 16-byte actor, the offset skips the actor count, the length prefix, the actor bytes
    // and the head count, landing on the first byte of the first head.
    wrong_head[1 + 1 + 16 + 1] ^= 0xff;
    wrong_head = rechunk(ChunkType::document, wrong_head);

    auto action48 = one_op_change();
    action48.ops[0].action = static_cast<detail::Action>(48);
    auto huge_counter = one_op_change();
    // A start op of 2^32 is the case the expected message names a counter too large.
    huge_counter.start_op = std::uint64_t{1} << 32;

    // A compressed change whose body inflates past the 16 MiB limit.
    const ByteBuf zeros(std::size_t{17} << 20, 0);
    const ByteBuf bomb_body = raw_deflate(zeros);
    // The checksum is taken over the inflated zeros as a change, so the only ground left for
    // refusal is the 17 MiB size against the 16 MiB limit set below.
    ByteBuf bomb = detail::write_chunk(ChunkType::compressed_change, bomb_body, detail::sha256_chunk(ChunkType::change, zeros));

    // Deflated columns are only allowed in documents.
    ByteBuf deflated_in_change = body_of(tiny_change);
    for (auto& b : deflated_in_change) {
        // The replacement differs from the found byte only in bit 0x08, which the case ties to
        // marking the column compressed.
        if (b == 0x15) { // the key column's spec, first in the metadata
            b = 0x1d;
            break;
        }
    }
    deflated_in_change = rechunk(ChunkType::change, deflated_in_change);

    struct Case {
        const char* name;
        ByteBuf bytes;
        const char* message;
    };
    const Case cases[] = {
        {"bad checksum", flipped, "bad checksum"},
        {"truncated", truncated, "not enough data"},
        {"bad magic", bad_magic, "invalid magic"},
        {"mismatching heads", wrong_head, "mismatching heads"},
        {"repeated op id", repeated_op_id(), "two ops share one op id"},
        {"unknown action", detail::encode_change(action48).chunk, "unknown action 48"},
        {"counter too large", detail::encode_change(huge_counter).chunk, "counter too large"},
        {"deflate bomb", bomb, "size limit"},
        {"compressed column in a change", deflated_in_change, "compressed columns"},
        {"garbage", ByteBuf{0x85, 0x6f, 0x4a, 0x83, 1, 2, 3, 4, 1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}, "leb128 was too large"},
    };
    LoadOptions options;
    // 16 << 20 is 16 MiB, the budget the bomb case exceeds by 1 MiB.
    options.max_inflated_bytes = 16 << 20;
    for (const auto& c : cases) {
        auto doc = Document::load(c.bytes, options);
        // A case passes only if the load fails and its message contains the expected text.
        ASSERT_FALSE(doc) << c.name;
        EXPECT_NE(doc.error().message.find(c.message), std::string::npos) << c.name << ": " << doc.error().message;
    }
}

TEST(HostileFiles, RunLengthsCannotInflateRowCounts)
{
    // More ops than the load allows, in a handful of bytes of runs.
    LoadOptions options;
    // 1001 ops with distinct keys k0 to k1000 exceed a limit of 1000. Run-length encoding keeps
    // the columns small, so the limit has to be checked against decoded row counts.
    options.max_ops = 1000;
    detail::Change c = one_op_change();
    c.ops.assign(1001, c.ops[0]);
    for (std::size_t i = 0; i < c.ops.size(); ++i) {
        c.ops[i].key.map_key = std::to_string(i).insert(0, 1, 'k');
    }
    auto doc = Document::load(detail::encode_change(c).chunk, options);
    ASSERT_FALSE(doc);
    // The refusal must carry the limit code, not just some failure.
    EXPECT_EQ(doc.error().code, ErrorCode::limit);
}

} // namespace
} // namespace automerge
