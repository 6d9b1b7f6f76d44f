// Deflate bombs under a 512 MiB address-space limit: a workbook file of a few
// hundred kilobytes whose one deflated column, or compressed change, holds
// about 256 MiB of zeros is refused with an error value, inflated once and
// never held twice; and memory running out is an error value too, never an
// exception out of the store.
#include "automerge/change.hpp"
#include "automerge/chunk.hpp"
#include "automerge/document.hpp"
#include "test_support/scratch_folder.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace automerge {
namespace {

using detail::ByteBuf;
using detail::ChunkType;

constexpr std::size_t mib = std::size_t{1} << 20;

// Raw DEFLATE of `n` mebibytes of zeros: one mebibyte deflated with a full
// flush (which starts afresh, so the block may repeat) n times, then an
// empty final block.
ByteBuf deflated_zeros(std::size_t n)
{
    auto deflate_once = [](const ByteBuf& data, int flush) {
        z_stream zs{};
        deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        ByteBuf out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16);
        zs.next_in = const_cast<Bytef*>(data.data());
        zs.avail_in = static_cast<uInt>(data.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, flush);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(zs.total_out), out.end()); // what was written
        deflateEnd(&zs);
        return out;
    };
    const ByteBuf block = deflate_once(ByteBuf(mib, 0), Z_FULL_FLUSH);
    const ByteBuf end = deflate_once(ByteBuf{}, Z_FINISH);
    ByteBuf out;
    for (std::size_t i = 0; i < n; ++i) {
        out.insert(out.end(), block.begin(), block.end());
    }
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

// A workbook of `n` cells.
Document workbook(int n)
{
    Document doc(*ActorId::from_hex("aaaa"));
    auto tx = *doc.transaction();
    const ObjId cells = *tx.put_object(ObjId::root(), "cells", ObjType::map);
    for (int i = 0; i < n; ++i) {
        const ObjId cell = *tx.put_object(cells, std::to_string(i), ObjType::map);
        (void)tx.put(cell, "raw", "v" + std::to_string(i));
    }
    tx.commit();
    return doc;
}

// A small workbook whose raw value column is replaced by `deflated`.
ByteBuf workbook_with_column(const ByteBuf& deflated)
{
    const ByteBuf saved = workbook(20).save_nocompress();
    detail::Reader in(saved);
    const auto raw = detail::read_chunk(in);
    const ByteBuf body(raw->body.begin(), raw->body.end());
    detail::Reader b(body);
    std::uint64_t n = 0;
    detail::ByteSpan skip;
    b.uleb(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        b.prefixed(skip);
    }
    b.uleb(n);
    b.take(static_cast<std::size_t>(n * 32), skip);
    const ByteBuf prefix(body.data(), b.position());
    auto change_cols = *detail::read_column_meta(b);
    auto op_cols = *detail::read_column_meta(b);
    detail::attach_column_data(b, change_cols);
    detail::attach_column_data(b, op_cols);
    const detail::ByteSpan rest = b.rest();

    ByteBuf out = prefix;
    ByteBuf change_data;
    detail::put_uleb(out, change_cols.size());
    for (const auto& c : change_cols) {
        detail::put_uleb(out, c.spec.encode());
        detail::put_uleb(out, c.data.size());
        change_data.insert(change_data.end(), c.data.begin(), c.data.end());
    }
    ByteBuf op_data;
    detail::put_uleb(out, op_cols.size());
    for (const auto& c : op_cols) {
        const bool bomb = c.spec == detail::op_column::value_raw;
        const detail::ByteSpan data = bomb ? detail::ByteSpan(deflated) : c.data;
        detail::put_uleb(out, c.spec.encode(bomb));
        detail::put_uleb(out, data.size());
        op_data.insert(op_data.end(), data.begin(), data.end());
    }
    out.insert(out.end(), change_data.begin(), change_data.end());
    out.insert(out.end(), op_data.begin(), op_data.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return detail::write_chunk(ChunkType::document, out, detail::sha256_chunk(ChunkType::document, out));
}

// A compressed change chunk whose body inflates to `n` zero bytes.
ByteBuf compressed_change_of_zeros(std::size_t n)
{
    const ByteBuf body = deflated_zeros(n / mib);
    return detail::write_chunk(ChunkType::compressed_change, body, ChangeHash{});
}

struct Probe {
    int status = -1;
    std::string output;
};

// Runs the probe on `file` in a child process limited to `limit_mib` of
// address space.
Probe probe(const std::filesystem::path& file, std::size_t limit_mib, const std::string& max_inflated)
{
    const std::filesystem::path out = file.string() + ".out";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit limit{limit_mib * mib, limit_mib * mib};
        if (::setrlimit(RLIMIT_AS, &limit) != 0 || std::freopen(out.c_str(), "w", stdout) == nullptr) {
            ::_exit(3);
        }
        const std::string path = file.string();
        if (max_inflated.empty()) {
            ::execl(AUTOMERGE_MEMORY_PROBE, AUTOMERGE_MEMORY_PROBE, path.c_str(), static_cast<char*>(nullptr));
        } else {
            ::execl(AUTOMERGE_MEMORY_PROBE, AUTOMERGE_MEMORY_PROBE, path.c_str(), max_inflated.c_str(),
                    static_cast<char*>(nullptr));
        }
        ::_exit(4);
    }
    Probe result;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        result.status = status;
    }
    std::ifstream in(out);
    std::getline(in, result.output);
    return result;
}

class MemoryLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch_.path().empty());
        folder_ = scratch_.path();
    }

    std::filesystem::path write(const std::string& name, const ByteBuf& bytes)
    {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    test_support::ScratchFolder scratch_;
    std::filesystem::path folder_;
};

TEST_F(MemoryLimit, DeflateBombsAreRefusedCleanly)
{
    struct Case {
        const char* name;
        ByteBuf file;
        std::size_t limit_mib;
        std::string max_inflated; // the load's budget; empty: the default 256 MiB
        const char* refusal;
    };
    const Case cases[] = {
        // The budget is kept and never held twice: 256 MiB in a 512 MiB space.
        {"column past the budget", workbook_with_column(deflated_zeros(257)), 512, "", "exceeds the size limit"},
        {"change past the budget", compressed_change_of_zeros(17 * mib), 512, "16777216", "exceeds the size limit"},
        // Within the budget: inflated once, then refused as malformed.
        {"change within the budget", compressed_change_of_zeros(15 * mib), 512, "16777216", "bad checksum"},
        // A budget past the address space: the allocation fails, cleanly.
        {"column past the memory", workbook_with_column(deflated_zeros(257)), 192, "1073741824", "out of memory"},
    };
    for (const auto& c : cases) {
        EXPECT_LT(c.file.size(), mib) << c.name;
        const auto result = probe(write("bomb.workbook", c.file), c.limit_mib, c.max_inflated);
        ASSERT_TRUE(WIFEXITED(result.status)) << c.name << ": the probe died (" << result.status << ")";
        EXPECT_EQ(WEXITSTATUS(result.status), 0) << c.name << ": " << result.output;
        EXPECT_NE(result.output.find(c.refusal), std::string::npos) << c.name << ": " << result.output;
    }
}

// A sound document too large for the space left runs out at some stage of
// its load (on the load's helper threads too, at the larger limits): each
// is a refusal, never an exception that ends the program.
TEST_F(MemoryLimit, RunningOutWhileLoadingIsAnError)
{
    const auto file = write("large.workbook", workbook(250000).save());
    for (const std::size_t limit_mib : {16, 24, 32, 40}) {
        const auto result = probe(file, limit_mib, "");
        ASSERT_TRUE(WIFEXITED(result.status)) << limit_mib << " MiB: the probe died (" << result.status << ")";
        EXPECT_EQ(WEXITSTATUS(result.status), 0) << limit_mib << " MiB: " << result.output;
        EXPECT_NE(result.output.find("out of memory"), std::string::npos) << limit_mib << " MiB: " << result.output;
    }
}

} // namespace
} // namespace automerge
