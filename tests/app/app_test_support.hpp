#pragma once
// Helpers for the application's tests: private data and configuration
// folders, documents built in memory, and updates run until a condition.

#include "app/zellix_app.hpp"
#include "automerge/document.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_file.hpp"
#include "tests/doc/doc_test_support.hpp"
#include "tests/doc/persistence_test_support.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zellix::app_test {

namespace fs = std::filesystem;

// A test with its own XDG_DATA_HOME (the persistence tests' folder) and
// XDG_CONFIG_HOME.
class PrivateFolders : public persistence_test::DataFolder {
protected:
    void SetUp() override
    {
        DataFolder::SetUp();
        config_.emplace("XDG_CONFIG_HOME", (root_ / "config").string());
    }
    void TearDown() override
    {
        config_.reset();
        DataFolder::TearDown();
    }

    fs::path workbook_path() const { return workbook(); }
    fs::path workbook_folder() const { return folder(); }
    fs::path settings_path() const { return root_ / "config" / "varo" / "settings.json"; }

    std::optional<persistence_test::ScopedEnv> config_;
};

inline std::vector<std::uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The files of a folder whose names start with `prefix`.
inline std::vector<fs::path> files_starting(const fs::path& folder, const std::string& prefix)
{
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// One committed change to a document, and writes that must succeed.
using test::edit;
using test::written;

// Updates until `done` holds (or about five seconds pass).
inline bool poll_until(ZellixApp& app, automerge::Document& doc, const std::function<bool()>& done)
{
    for (int i = 0; i < 5000; ++i) {
        app.poll(doc);
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Updates until the workbook is open and no persistence job runs.
inline bool poll_until_settled(ZellixApp& app, automerge::Document& doc)
{
    return poll_until(app, doc, [&] {
        return app.persistence.workbook_open && !app.persistence.persistence_receiver && app.persistence.persistence_job.kind == PersistenceJobKind::none;
    });
}

// The active sheet's value of a cell, shown as text.
std::string shown(const ZellixApp& app, const std::string& a1);

} // namespace zellix::app_test
