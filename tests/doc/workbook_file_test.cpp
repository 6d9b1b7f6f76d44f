/*
 * Checks how the workbook file is placed and named on disk, and how an unreadable workbook is
 * moved aside. The store path comes from XDG_DATA_HOME, or from HOME when that variable is empty
 * or unset. Display names, temporary names and timestamped names for a kept copy are pure
 * functions of their inputs. keep_unreadable_workbook renames the file in a DataFolder fixture to
 * the first free name, and kept_workbook_note turns that result into the text appended to a
 * message.
 */
#include "doc/unreadable_workbook.hpp"
#include "doc/workbook_file.hpp"

#include "persistence_test_support.hpp"

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace zellix {
namespace {

namespace fs = std::filesystem;
using persistence_test::ScopedEnv;

TEST(WorkbookStorePath, DataHomeWhenSetAndNotEmptyElseHomeShare)
{
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> expected;
    };
    // An empty XDG_DATA_HOME counts as unset, so both fall back to HOME.
    const Case cases[] = {
        {"/data", "/data/varo/zellix/workbook.automerge"},
        {"", "/home/ana/.local/share/varo/zellix/workbook.automerge"},
        {std::nullopt, "/home/ana/.local/share/varo/zellix/workbook.automerge"},
    };
    // HOME stays fixed for every case; each loop pass sets only XDG_DATA_HOME, with nullopt
    // standing for an unset variable.
    ScopedEnv home("HOME", "/home/ana");
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        const auto path = workbook_store_path();
        ASSERT_TRUE(path.has_value()) << c.xdg.value_or("(unset)");
        EXPECT_EQ(path->string(), c.expected) << c.xdg.value_or("(unset)");
    }
}

TEST(PathDisplayName, LastValidComponentElseWholePathLossy)
{
    // Trailing slashes and a final "." are skipped. "/", "" and a path ending in ".." come back
    // whole. So does a path whose last component is not valid UTF-8, with the bad byte converted
    // lossily. A valid multibyte name is kept as is.
    const std::pair<std::string, std::string> cases[] = {
        {"/tmp/budget.csv", "budget.csv"},
        {"relative/sheet.ods", "sheet.ods"},
        {"/tmp/folder/", "folder"},
        {"/tmp/folder/.", "folder"},
        {"plain", "plain"},
        {"/", "/"},
        {"", ""},
        {"/tmp/..", "/tmp/.."},
        {"/tmp/caf\xc3\xa9.xlsx", "caf\xc3\xa9.xlsx"},
        {"/tmp/bad\xff.csv", "/tmp/bad\xef\xbf\xbd.csv"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(path_display_name(path), expected) << path;
    }
}

TEST(WorkbookFileNames, TemporaryAndUnreadableNames)
{
    // Both numbers are printed in full, the second one at the largest 64-bit value.
    EXPECT_EQ(workbook_temporary_name(4242, 18446744073709551615u),
              ".workbook.automerge-4242-18446744073709551615.tmp");

    using namespace std::chrono;
    const auto moved_at = sys_days{year{2026} / 3 / 4} + hours{9} + minutes{5} + seconds{7} + milliseconds{900};
    // The name uses UTC time to the second, so the 900 milliseconds drop out; attempt 1 adds no
    // suffix, and later attempts add -N.
    EXPECT_EQ(unreadable_workbook_name("/x/workbook.automerge", moved_at, 1),
              "workbook.automerge.unreadable-20260304T090507Z");
    EXPECT_EQ(unreadable_workbook_name("/x/workbook.automerge", moved_at, 12),
              "workbook.automerge.unreadable-20260304T090507Z-12");
}

class KeepUnreadableWorkbook : public persistence_test::DataFolder {};

TEST_F(KeepUnreadableWorkbook, MovesAsideWithoutReplacingAnything)
{
    using namespace std::chrono;
    const auto moved_at = sys_days{year{2026} / 1 / 2} + hours{3};
    const std::string first = "workbook.automerge.unreadable-20260102T030000Z";

    persistence_test::write_file(workbook(), "one");
    KeptUnreadableWorkbook kept = keep_unreadable_workbook(workbook(), moved_at);
    ASSERT_TRUE(kept.kept_as.has_value());
    EXPECT_EQ(*kept.kept_as, folder() / first);
    EXPECT_EQ(kept_workbook_note(kept), "; the file was kept as " + first);

    // The same second again: the name is taken, so the next one is used.
    persistence_test::write_file(workbook(), "two");
    // Same second again: the first name is taken, so attempt 2 is used and neither earlier file is
    // overwritten.
    kept = keep_unreadable_workbook(workbook(), moved_at);
    ASSERT_TRUE(kept.kept_as.has_value());
    EXPECT_EQ(*kept.kept_as, folder() / (first + "-2"));
    EXPECT_EQ(persistence_test::read_file(folder() / first), "one");
    EXPECT_EQ(persistence_test::read_file(folder() / (first + "-2")), "two");
    EXPECT_FALSE(fs::exists(workbook()));

    // Nothing there: nothing to keep, nothing left in place.
    kept = keep_unreadable_workbook(workbook(), moved_at);
    EXPECT_FALSE(kept.kept_as.has_value());
    EXPECT_FALSE(kept.left_in_place);
    EXPECT_EQ(kept_workbook_note(kept), "");
}

TEST_F(KeepUnreadableWorkbook, EveryNameTakenLeavesTheFileInPlaceAndSaysSo)
{
    using namespace std::chrono;
    const auto moved_at = sys_days{year{2026} / 1 / 2};
    persistence_test::write_file(workbook(), "precious");
    // Occupies the names of attempts 1 to 100, so no candidate name is free.
    for (unsigned attempt = 1; attempt <= 100; ++attempt) {
        persistence_test::write_file(folder() / unreadable_workbook_name(workbook(), moved_at, attempt), "other");
    }

    const KeptUnreadableWorkbook kept = keep_unreadable_workbook(workbook(), moved_at);
    EXPECT_FALSE(kept.kept_as.has_value());
    EXPECT_TRUE(kept.left_in_place);
    // The note quotes the rename error and warns that the file will not be saved over.
    EXPECT_EQ(kept_workbook_note(kept), "; the file could not be moved aside (File exists), so Zellix will not "
                                        "save over it");
    EXPECT_EQ(persistence_test::read_file(workbook()), "precious");
    // The copies already there are left untouched too.
    EXPECT_EQ(persistence_test::read_file(folder() / unreadable_workbook_name(workbook(), moved_at, 1)), "other");
}

} // namespace
} // namespace zellix
