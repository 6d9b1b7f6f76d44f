/*
 * Drives the workbook load and save workers on the test thread through load_now and save_now,
 * inside a data folder that XDG_DATA_HOME points at, and checks each reply's outcome, generation
 * and heads. Loads cover a missing file, a good file, an undecodable file and anything that is not
 * a non-empty regular file; unreadable ones are moved aside under a timestamped name. Saves cover
 * creating folders, replacing the workbook, a leftover temporary file, and failures from
 * permissions, a file-size limit, a rename and a blocked folder. Every failed save must leave the
 * old workbook byte for byte and no temporary file.
 */
#include "doc/persistence_workers.hpp"
#include "doc/workbook_file.hpp"

#include "persistence_test_support.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zellix {
namespace {

namespace fs = std::filesystem;
using persistence_test::entries;
using persistence_test::load_now;
using persistence_test::read_file;
using persistence_test::save_now;
using persistence_test::save_text;
using persistence_test::write_file;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

class PersistenceWorkers : public persistence_test::DataFolder {
protected:
    // Writes a first workbook and returns its bytes.
    std::string saved_workbook()
    {
        // Saved at generation 1, so the tests below use later generations for their own saves.
        const automerge::Document doc = persistence_test::document_with(3, "old");
        EXPECT_EQ(save_text(save_now(doc, workbook(), 1)), "saved");
        return read_file(workbook());
    }

    std::string temporary_name(std::uint64_t generation) const
    {
        // Builds the same temporary name a save from this process at this generation uses, so a
        // test can put a file there first.
        return workbook_temporary_name(static_cast<std::uint32_t>(::getpid()), generation);
    }
};

TEST_F(PersistenceWorkers, MissingFileIsNoSavedWorkbook)
{
    const WorkbookLoadReply reply = load_now(workbook(), 7);
    EXPECT_EQ(reply.generation, 7u);
    EXPECT_TRUE(std::holds_alternative<NoSavedWorkbook>(reply.outcome));
    // A load of a missing file creates no folders.
    EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(PersistenceWorkers, SaveCreatesTheFoldersAndLoadGivesTheDocumentBack)
{
    const automerge::Document doc = persistence_test::document_with(5);
    const WorkbookSaveReply saved = save_now(doc, workbook(), 3);
    EXPECT_EQ(save_text(saved), "saved");
    EXPECT_EQ(saved.generation, 3u);
    // The reply carries the generation and heads it was given, so the caller can tell which save
    // finished.
    EXPECT_EQ(saved.heads, doc.heads());
    // Only the workbook is left: no temporary file.
    EXPECT_THAT(entries(folder()), ElementsAre("workbook.automerge"));

    const WorkbookLoadReply loaded = load_now(workbook(), 4);
    EXPECT_EQ(loaded.generation, 4u);
    const auto* document = std::get_if<WorkbookLoaded>(&loaded.outcome);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->heads, doc.heads());
    EXPECT_EQ(document->document.heads(), doc.heads());
    // The loaded document has the same root keys as the saved one, beyond matching heads.
    EXPECT_EQ(document->document.keys(automerge::ObjId::root()), doc.keys(automerge::ObjId::root()));

    // A later save replaces the file with the newer document.
    const automerge::Document newer = persistence_test::document_with(2, "new");
    EXPECT_EQ(save_text(save_now(newer, workbook(), 5)), "saved");
    const auto reloaded = load_now(workbook(), 6);
    ASSERT_TRUE(std::holds_alternative<WorkbookLoaded>(reloaded.outcome));
    EXPECT_EQ(std::get<WorkbookLoaded>(reloaded.outcome).heads, newer.heads());
}

TEST_F(PersistenceWorkers, GarbageFileFailsToDecodeAndIsKeptAsideBeforeAnySave)
{
    const std::string garbage = "this is no automerge document\n";
    write_file(workbook(), garbage);

    const WorkbookLoadReply reply = load_now(workbook(), 1);
    const auto* failed = std::get_if<WorkbookLoadFailed>(&reply.outcome);
    ASSERT_NE(failed, nullptr);
    const std::vector<std::uint8_t> bytes(garbage.begin(), garbage.end());
    // The expected text embeds the store's own error for these bytes, so the check holds whatever
    // that message says.
    const std::string store_error = automerge::Document::load(bytes).error().message;
    EXPECT_THAT(failed->text, StartsWith("could not decode saved workbook: " + store_error + "; the file was kept as "
                                         "workbook.automerge.unreadable-"));
    // The unreadable file was moved away, so nothing unreadable stands at the workbook path.
    EXPECT_FALSE(failed->unreadable_workbook_in_place);

    // The garbage survives beside the workbook under the name given, and the
    // next save writes a new workbook without touching it.
    const std::string kept_name = failed->text.substr(failed->text.rfind(' ') + 1);
    // The kept name is the last word of the failure text and ends in a UTC timestamp of the form 8
    // digits, T, 6 digits, Z.
    EXPECT_THAT(kept_name, MatchesRegex("workbook\\.automerge\\.unreadable-[0-9]{8}T[0-9]{6}Z"));
    EXPECT_FALSE(fs::exists(workbook()));
    EXPECT_EQ(save_text(save_now(persistence_test::document_with(1), workbook(), 2)), "saved");
    EXPECT_EQ(read_file(folder() / kept_name), garbage);
    EXPECT_THAT(entries(folder()), ElementsAre("workbook.automerge", kept_name));
}

// Whatever stands where the workbook file should be and is not a readable
// regular file with content is refused without blocking or reading it
// endlessly, kept aside as it is, and never replaced by the next save.
TEST_F(PersistenceWorkers, AnythingButANonEmptyRegularFileIsUnreadableAndKeptAside)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> kept_intact;
        const char* reason;
    };
    const Case cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directories(p / "inner"); },
         [](const fs::path& p) { return fs::is_directory(p / "inner"); }, "it is not a regular file"},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }, "it is not a regular file"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         [](const fs::path& p) { return fs::read_symlink(p) == "/dev/zero"; }, "it is not a regular file"},
        {"empty file", [](const fs::path& p) { write_file(p, ""); },
         [](const fs::path& p) { return fs::is_regular_file(p) && fs::file_size(p) == 0; }, "the file is empty"},
    };
    // SCOPED_TRACE names the case in any failure; the folder is rebuilt each time, so one case's
    // leftovers cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        fs::create_directories(folder());
        c.make(workbook());
        const WorkbookLoadReply reply = load_now(workbook(), 1);
        const auto* failed = std::get_if<WorkbookLoadFailed>(&reply.outcome);
        ASSERT_NE(failed, nullptr);
        EXPECT_THAT(failed->text, StartsWith(std::string("could not read saved workbook: ") + c.reason
                                             + "; the file was kept as workbook.automerge.unreadable-"));
        EXPECT_FALSE(failed->unreadable_workbook_in_place);
        const std::string kept_name = failed->text.substr(failed->text.rfind(' ') + 1);
        // symlink_status also catches a link that is left behind, which exists would follow.
        EXPECT_FALSE(fs::exists(fs::symlink_status(workbook())));
        EXPECT_EQ(save_text(save_now(persistence_test::document_with(1), workbook(), 2)), "saved");
        // The kept entry is checked without reading it, so the fifo and the link to /dev/zero are
        // never opened.
        EXPECT_TRUE(c.kept_intact(folder() / kept_name));
        EXPECT_THAT(entries(folder()), ElementsAre("workbook.automerge", kept_name));
    }
}

TEST_F(PersistenceWorkers, LeftoverTemporaryFileIsReplaced)
{
    // Matches the name a save at generation 9 uses, so the save must write over it.
    write_file(folder() / temporary_name(9), "crashed half-written save");
    const automerge::Document doc = persistence_test::document_with(2);
    EXPECT_EQ(save_text(save_now(doc, workbook(), 9)), "saved");
    EXPECT_THAT(entries(folder()), ElementsAre("workbook.automerge"));
    EXPECT_EQ(std::get<WorkbookLoaded>(load_now(workbook(), 10).outcome).heads, doc.heads());
}

// Each failure keeps the old workbook byte for byte and leaves no temporary
// file behind.
TEST_F(PersistenceWorkers, ReadOnlyFolderFailsAndKeepsTheOldWorkbook)
{
    // Root is not stopped by folder permissions, so the expected failure would not happen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, where folder permissions do not stop writes; "
                        "WriteFailureRemovesTheTemporaryFile covers a failing save instead";
    }
    const std::string old = saved_workbook();
    // Owner read and execute only: the folder can be listed but no file in it can be created.
    fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec);
    const WorkbookSaveReply reply = save_now(persistence_test::document_with(4, "new"), workbook(), 2);
    // Permissions come back before any check, so a failed expectation cannot leave the folder
    // unwritable.
    fs::permissions(folder(), fs::perms::owner_all);
    // The reply text is the system's error text for the refused write.
    EXPECT_EQ(save_text(reply), "Permission denied");
    EXPECT_EQ(read_file(workbook()), old);
    EXPECT_THAT(entries(folder()), ElementsAre("workbook.automerge"));
}

TEST_F(PersistenceWorkers, WriteFailureRemovesTheTemporaryFile)
{
    const std::string old = saved_workbook();
    const automerge::Document bigger = persistence_test::document_with(50, "bigger");
    ASSERT_GT(bigger.save().size(), 64u);

    // A file-size limit makes the write itself fail, for root as well.
    rlimit saved_limit{};
    // The limit applies to the whole test process, so it is restored right after the save.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    rlimit small = saved_limit;
    small.rlim_cur = 64;
    // With SIGXFSZ ignored, writing past the limit fails with an error instead of killing the
    // process.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const WorkbookSaveReply reply = save_now(bigger, workbook(), 2);
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, old_handler);

    // The failed save still reports the heads and generation it was asked to save.
    EXPECT_EQ(save_text(reply), "File too large");
    EXPECT_EQ(reply.heads, bigger.heads());
    EXPECT_EQ(reply.generation, 2u);
    EXPECT_EQ(read_file(workbook()), old);
    EXPECT_THAT(entries(folder()), ElementsAre("workbook.automerge"));
}

TEST_F(PersistenceWorkers, RenameAndFolderFailuresLeaveNoTemporaryFile)
{
    const automerge::Document doc = persistence_test::document_with(1);

    // A non-empty folder where the workbook should go: the rename fails.
    fs::create_directories(workbook() / "inner");
    // Renaming a file over a non-empty directory fails, and the directory survives untouched.
    EXPECT_EQ(save_text(save_now(doc, workbook(), 1)), "Is a directory");
    EXPECT_THAT(entries(folder()), ElementsAre("workbook.automerge"));
    EXPECT_TRUE(fs::is_directory(workbook() / "inner"));

    // A file where a folder should be: the folder cannot be created.
    write_file(root_ / "blocked", "file");
    // "blocked" is a file, so no folder can be created beneath it.
    EXPECT_EQ(save_text(save_now(doc, root_ / "blocked" / "zellix" / "workbook.automerge", 1)), "Not a directory");

    // A path with no parent folder gets its own message instead of a system error text.
    EXPECT_EQ(save_text(save_now(doc, "/", 1)), "workbook path has no parent directory");
}

} // namespace
} // namespace zellix
