/*
 * Exercises the atomic_file functions in a fresh scratch folder for each test. It covers
 * whole-file writes that create missing parent folders and replace the target by renaming a
 * temporary file over it, and exclusive creation that refuses existing paths. It also covers the
 * separate steps a caller strings together when it picks its own temporary name. A failing call
 * returns a Status whose error holds a std::error_code and a message, and the tests check both as
 * well as what is left on disk afterwards. Process-wide settings such as the umask and the
 * file-size limit are changed around single calls and restored before the results are asserted.
 */
#include "atomic_file/atomic_file.hpp"
#include "test_support/scratch_folder.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace atomic_file {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
protected:
    // The empty-path check runs first because an empty root would turn every later `root_ /
    // "name"` into a path relative to the working directory.
    void SetUp() override
    {
        ASSERT_FALSE(scratch_.path().empty());
        root_ = scratch_.path();
    }

    static std::string read(const fs::path& path)
    {
        // Binary mode keeps bytes such as 0 and 255 intact. A path that cannot be opened yields an
        // empty string rather than an error.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Directory order is unspecified, but the tests compare the result only with one-element
    // vectors, where order cannot matter.
    static std::vector<std::string> entries(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    test_support::ScratchFolder scratch_;
    fs::path root_;
};

TEST_F(AtomicFile, WritesThroughMissingFoldersAndReplacesAtomically)
{
    // Both "a" and "b" are missing, so the call has to create two folder levels before it can
    // place its temporary file.
    const fs::path target = root_ / "a" / "b" / "data.bin";
    const std::vector<std::uint8_t> first{0, 1, 2, 255};
    ASSERT_TRUE(write_creating_parent(target, first).ok());
    // The explicit length 4 keeps the embedded zero byte in the expected string; without it the
    // literal would stop at the first byte.
    EXPECT_EQ(read(target), std::string("\0\1\2\xff", 4));

    // The second write goes over an existing file, which exercises the replace path rather than
    // first creation.
    ASSERT_TRUE(write_creating_parent(target, std::string_view("second")).ok());
    EXPECT_EQ(read(target), "second");
    // Only the destination is left behind: no temporary file.
    EXPECT_EQ(entries(target.parent_path()), std::vector<std::string>{"data.bin"});
}

TEST_F(AtomicFile, NewFilesGetMode0666LessTheUmask)
{
    // With a mask of 022 the group and other write bits are cleared, so 0666 & ~022 = 0644 for
    // both the renamed file and the exclusively created one. The old mask is put back before any
    // assertion can end the test early.
    const mode_t previous = ::umask(022);
    const Status written = write_creating_parent(root_ / "f", std::string_view("x"));
    const Status exclusive = write_exclusive(root_ / "g", std::string_view("y"));
    ::umask(previous);
    ASSERT_TRUE(written.ok());
    ASSERT_TRUE(exclusive.ok());
    EXPECT_EQ(fs::status(root_ / "f").permissions(), fs::perms(0644));
    EXPECT_EQ(fs::status(root_ / "g").permissions(), fs::perms(0644));
}

TEST_F(AtomicFile, FailedRenameRemovesTheTemporaryFileAndNamesTheCause)
{
    // A folder at the destination makes the final rename fail.
    const fs::path target = root_ / "taken";
    fs::create_directory(target);
    const Status status = write_creating_parent(target, std::string_view("data"));
    ASSERT_FALSE(status.ok());
    // On POSIX, renaming a file onto an existing directory fails with EISDIR, which compares equal
    // to std::errc::is_a_directory.
    EXPECT_EQ(status.error().code, std::errc::is_a_directory);
    // The message must contain both the target path and the error code's own text.
    EXPECT_NE(status.error().message.find(target.string()), std::string::npos);
    EXPECT_NE(status.error().message.find(status.error().code.message()), std::string::npos);
    // Only the directory remains, so the temporary file written before the failed rename was
    // removed.
    EXPECT_EQ(entries(root_), std::vector<std::string>{"taken"});
}

TEST_F(AtomicFile, ParentThatIsAFileOrMissingNameFails)
{
    // A regular file sits where a folder is needed, so creating the parent of "child" fails.
    std::ofstream(root_ / "plain") << "x";
    const Status under_file = write_creating_parent(root_ / "plain" / "child", std::string_view("d"));
    ASSERT_FALSE(under_file.ok());
    EXPECT_NE(under_file.error().message.find("could not create folder"), std::string::npos);

    // A trailing empty component leaves the path with no file name; the call fails, and the check
    // below shows it did so before creating "dir".
    const Status no_name = write_creating_parent(root_ / "dir" / "", std::string_view("d"));
    ASSERT_FALSE(no_name.ok());
    EXPECT_FALSE(fs::exists(root_ / "dir"));
}

TEST_F(AtomicFile, ExclusiveCreationRefusesAnExistingFile)
{
    const fs::path path = root_ / "one";
    // create_exclusive makes an empty file, and a second call on the same path fails with
    // file_exists.
    ASSERT_TRUE(create_exclusive(path).ok());
    EXPECT_EQ(read(path), "");

    const Status again = create_exclusive(path);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, std::errc::file_exists);

    // write_creating_parent replaces even a file made exclusively. write_exclusive then refuses to
    // overwrite it.
    ASSERT_TRUE(write_creating_parent(path, std::string_view("kept")).ok());
    const Status overwrite = write_exclusive(path, std::string_view("lost"));
    ASSERT_FALSE(overwrite.ok());
    EXPECT_EQ(overwrite.error().code, std::errc::file_exists);
    // The existing file is neither changed nor removed by the refusal.
    EXPECT_EQ(read(path), "kept");
}

TEST_F(AtomicFile, FailedWriteAfterAShortWriteRemovesTheFile)
{
    // A file-size limit makes the kernel accept only part of the bytes and
    // then refuse the rest with EFBIG.
    rlimit previous{};
    // The old limit is saved whole so that both the soft and the hard values can be restored.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Ignoring SIGXFSZ matters because the default action of that signal ends the process. With it
    // ignored, the write returns EFBIG instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered, to 10 bytes, so writing 100 bytes gets a short write and
    // then EFBIG. The untouched hard limit lets the old soft value be set back without privilege.
    small.rlim_cur = 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status status = write_exclusive(root_ / "big", std::string(100, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, std::errc::file_too_large);
    EXPECT_NE(status.error().message.find("could not write"), std::string::npos);
    // The partly written 10-byte file must not survive the failure.
    EXPECT_FALSE(fs::exists(root_ / "big"));
}

TEST_F(AtomicFile, StepsForCallerChosenTemporaryNames)
{
    const fs::path folder = root_ / "x" / "y";
    ASSERT_TRUE(create_folders(folder).ok());
    // Calling create_folders on a folder that already exists succeeds.
    ASSERT_TRUE(create_folders(folder).ok()); // already there

    const fs::path temporary = folder / ".book.tmp";
    ASSERT_TRUE(create_exclusive(temporary).ok());
    // The ofstream truncates the empty file that create_exclusive made and writes "body" into it.
    // sync_file then works by path, not on this stream.
    std::ofstream(temporary) << "body";
    ASSERT_TRUE(sync_file(temporary).ok());
    // The temporary file is complete and synced before rename_onto moves it over "book". The
    // folder holding the new name is synced after the rename.
    ASSERT_TRUE(rename_onto(temporary, folder / "book").ok());
    ASSERT_TRUE(sync_directory(folder).ok());
    EXPECT_EQ(read(folder / "book"), "body");
    EXPECT_FALSE(fs::exists(temporary));

    // Syncing never creates a file; missing things are errors.
    const Status missing_file = sync_file(folder / "missing");
    ASSERT_FALSE(missing_file.ok());
    EXPECT_EQ(missing_file.error().code, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_FALSE(sync_directory(root_ / "missing").ok());
    // A rename from a missing source fails and leaves the existing destination's content as it
    // was.
    EXPECT_FALSE(rename_onto(folder / "missing", folder / "book").ok());
    EXPECT_EQ(read(folder / "book"), "body");

    remove_quietly(folder / "book");
    // remove_quietly returns nothing; removing a file that is already gone must not throw.
    remove_quietly(folder / "book"); // a second removal is no error
    EXPECT_FALSE(fs::exists(folder / "book"));
}

} // namespace
} // namespace atomic_file
