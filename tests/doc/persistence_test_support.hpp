#pragma once
// Helpers for the persistence tests: a temporary data folder that
// XDG_DATA_HOME points at, small documents, and running a worker body on
// the test's own thread to take its one reply.

#include "automerge/document.hpp"
#include "doc/persistence_workers.hpp"
#include "test_support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zellix::persistence_test {

namespace fs = std::filesystem;

// Sets an environment variable (or unsets it, for nullopt) until the end of
// the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = ::getenv(name)) {
            old_ = old;
        }
        apply(value);
    }
    ~ScopedEnv() { apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void apply(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<std::string> old_;
};

// A fresh folder under the system's temporary folder, removed afterwards;
// XDG_DATA_HOME points at it meanwhile.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch_.path().empty());
        root_ = scratch_.path();
        xdg_.emplace("XDG_DATA_HOME", root_.string());
    }
    void TearDown() override
    {
        xdg_.reset();
        std::error_code ignored;
        // Tests take the folder's permissions away; the scratch folder must
        // be removable.
        fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    fs::path folder() const { return root_ / "varo" / "zellix"; }
    fs::path workbook() const { return folder() / "workbook.automerge"; }

    test_support::ScratchFolder scratch_;
    fs::path root_;
    std::optional<ScopedEnv> xdg_;
};

inline std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A document with `count` committed changes, each putting one root key.
inline automerge::Document document_with(int count, const std::string& prefix = "key")
{
    automerge::Document doc;
    for (int i = 0; i < count; ++i) {
        auto tx = doc.transaction();
        EXPECT_TRUE(tx.has_value());
        EXPECT_TRUE(tx->put(automerge::ObjId::root(), prefix + std::to_string(i), std::int64_t{i}).ok());
        (void)tx->commit();
    }
    return doc;
}

inline WorkbookLoadReply load_now(const fs::path& path, std::uint64_t generation)
{
    auto [sender, receiver] = platform_threads::channel<PersistenceResult>();
    run_workbook_load(std::move(sender), path, generation);
    auto received = receiver.try_receive();
    EXPECT_EQ(received.state, platform_threads::ReceiveState::value);
    return std::get<WorkbookLoadReply>(std::move(*received.value));
}

inline WorkbookSaveReply save_now(const automerge::Document& doc, const fs::path& path, std::uint64_t generation)
{
    auto [sender, receiver] = platform_threads::channel<PersistenceResult>();
    run_workbook_save(std::move(sender), doc.fork(), doc.heads(), path, generation);
    auto received = receiver.try_receive();
    EXPECT_EQ(received.state, platform_threads::ReceiveState::value);
    return std::get<WorkbookSaveReply>(std::move(*received.value));
}

// The failure text of a save reply, or "saved".
inline std::string save_text(const WorkbookSaveReply& reply)
{
    if (const auto* failed = std::get_if<WorkbookSaveFailed>(&reply.outcome)) {
        return failed->text;
    }
    return "saved";
}

} // namespace zellix::persistence_test
