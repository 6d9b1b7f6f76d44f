// Temporary files that killed saves left beside the workbook are removed by
// the next save, and nothing else is.

#include "doc/stale_temporaries.hpp"
#include "doc/workbook_file.hpp"

#include "persistence_test_support.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zellix {
namespace {

namespace fs = std::filesystem;
using persistence_test::entries;
using persistence_test::save_now;
using persistence_test::save_text;
using persistence_test::write_file;
using ::testing::UnorderedElementsAreArray;

std::uint32_t own_process() { return static_cast<std::uint32_t>(::getpid()); }

// The id of a process that has run and is gone: a child that exits at once,
// waited for.
std::uint32_t dead_process()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    EXPECT_GT(child, 0);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return static_cast<std::uint32_t>(child);
}

std::string temporary(std::uint32_t process_id, std::uint64_t generation)
{
    return workbook_temporary_name(process_id, generation);
}

TEST(WorkbookTemporaryNames, OnlyTheExactNameASaveWritesIsRead)
{
    const auto read = parse_workbook_temporary_name(".workbook.automerge-4294967295-18446744073709551615.tmp");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->process_id, 4294967295u);
    EXPECT_EQ(read->generation, 18446744073709551615u);
    const auto zero = parse_workbook_temporary_name(".workbook.automerge-12-0.tmp");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->process_id, 12u);
    EXPECT_EQ(zero->generation, 0u);

    for (const char* other : {"workbook.automerge", "workbook.automerge-12-3.tmp", ".workbook.automerge-012-3.tmp",
                              ".workbook.automerge-12-03.tmp", ".workbook.automerge-+12-3.tmp",
                              ".workbook.automerge--12-3.tmp", ".workbook.automerge-12-3.tmp~",
                              ".workbook.automerge-12-3.TMP", ".workbook.automerge-12.tmp",
                              ".workbook.automerge-1-2-3.tmp", ".workbook.automerge-4294967296-3.tmp",
                              ".workbook.automerge-12-18446744073709551616.tmp", ".workbook.automerge- 12-3.tmp",
                              ".other.automerge-12-3.tmp", ".workbook.automerge-12-3.tmp.tmp", "-12-3.tmp"}) {
        EXPECT_FALSE(parse_workbook_temporary_name(other)) << other;
    }
}

// Whether, to a process of another user, this process runs: kill() is
// refused there with EPERM. Run in a child that gives up root first when
// the test runs as root.
bool runs_as_seen_by_another_user()
{
    const auto target = own_process();
    if (::geteuid() != 0) {
        return process_may_be_running(1); // init, under root
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const bool other_user = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        const bool refused = ::kill(static_cast<pid_t>(target), 0) != 0 && errno == EPERM;
        ::_exit(other_user && refused && process_may_be_running(target) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ProcessIds, DeadLiveAndNoProcessAtAll)
{
    EXPECT_FALSE(process_may_be_running(dead_process()));
    EXPECT_TRUE(process_may_be_running(own_process()));
    EXPECT_TRUE(runs_as_seen_by_another_user());
    // 0 and ids past pid_t would name process groups: left alone.
    EXPECT_TRUE(process_may_be_running(0));
    EXPECT_TRUE(process_may_be_running(4294967295u));
}

class StaleTemporaries : public persistence_test::DataFolder {};

TEST_F(StaleTemporaries, TheNextSaveRemovesWhatKilledSavesLeft)
{
    const std::uint32_t dead = dead_process();
    const std::string dead_digits = std::to_string(dead);
    const std::vector<std::string> removed = {
        temporary(dead, 3),          // saves killed with their process
        temporary(dead, 0),
        temporary(own_process(), 4), // ours, older, and no other save of ours runs
    };
    const std::vector<std::string> kept = {
        temporary(static_cast<std::uint32_t>(::getppid()), 3), // its process runs
        temporary(1, 3),                                       // runs, maybe under another user
        temporary(own_process(), 9),                           // ours, newer than this save
        ".workbook.automerge-0" + dead_digits + "-3.tmp",      // not the exact name a save writes
        ".workbook.automerge-" + dead_digits + "-3.tmp.keep",
        "workbook.automerge-" + dead_digits + "-3.tmp",
        "workbook.automerge.unreadable-20240101T000000Z",
    };
    for (const std::vector<std::string>* names : {&removed, &kept}) {
        for (const std::string& name : *names) {
            write_file(folder() / name, "left behind");
        }
    }
    fs::create_directory(folder() / temporary(dead, 7)); // not a file: unlink leaves it

    const automerge::Document doc = persistence_test::document_with(2);
    EXPECT_EQ(save_text(save_now(doc, workbook(), 5)), "saved");

    std::vector<std::string> expected = kept;
    expected.push_back(temporary(dead, 7));
    expected.push_back("workbook.automerge");
    EXPECT_THAT(entries(folder()), UnorderedElementsAreArray(expected));
}

TEST_F(StaleTemporaries, OurOlderFilesStayWhileAnotherSaveOfOursRuns)
{
    const std::uint32_t dead = dead_process();
    write_file(folder() / temporary(own_process(), 4), "another save of ours, writing");
    write_file(folder() / temporary(dead, 3), "killed");

    remove_stale_temporaries(folder(), own_process(), 5, /*other_saves_running=*/true);
    EXPECT_THAT(entries(folder()), UnorderedElementsAreArray({temporary(own_process(), 4)}));

    remove_stale_temporaries(folder(), own_process(), 5, /*other_saves_running=*/false);
    EXPECT_TRUE(entries(folder()).empty());
}

} // namespace
} // namespace zellix
