#include "automerge/document.hpp"
#include "../../interop/typed_dump.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace automerge {
namespace {

nlohmann::json sample_json(const std::string& name)
{
    std::ifstream in(test::samples_dir() / (name + ".json"));
    return nlohmann::json::parse(in);
}

const char* const documents[] = {"empty", "tiny", "scalars", "nested", "deletes", "conflict", "conflict-b",
                                 "history", "large", "large-nocompress", "incremental"};

TEST(DocumentChunk, SamplesLoadWithThePackagesHeadsAndTree)
{
    for (std::string name : documents) {
        name += ".automerge";
        auto doc = Document::load(test::read_file(test::samples_dir() / name));
        ASSERT_TRUE(doc) << name << ": " << doc.error().message;
        const auto want = sample_json(name);
        const auto got = test::typed_dump(*doc);
        EXPECT_EQ(got["heads"], want["heads"]) << name;
        EXPECT_EQ(got["actors"], want["actors"]) << name;
        EXPECT_EQ(got["typed"], want["typed"]) << name;
    }
}

TEST(DocumentChunk, SaveReproducesThePackagesBytes)
{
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
    EXPECT_EQ(from_changes->change_chunks(), from_doc->change_chunks());
    EXPECT_EQ(from_changes->save(), from_doc->save());
    auto empty = Document::load({});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->is_empty());
    EXPECT_TRUE(empty->heads().empty());
}

} // namespace
} // namespace automerge
