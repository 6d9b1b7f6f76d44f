/*
 * Moves an unreadable workbook file aside, beside it, under a name stamped with the UTC second of
 * the move. It tries up to max_move_attempts numbered names, using a rename that never replaces an
 * existing file. Its outcome is turned into the sentence that a load failure's message ends with.
 */
#include "doc/unreadable_workbook.hpp"

#include "doc/workbook_file.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <charconv>

namespace zellix {
namespace {

// Once this many names are all taken, the move gives up with EEXIST and the file stays where it
// is.
constexpr unsigned max_move_attempts = 100;

// Left-pads with zeros up to `width` and never cuts: 7 at width 2 gives "07", and 123 at width 2
// stays "123".
void append_padded(std::string& out, long long value, int width)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto written = end - digits; written < width; ++written) {
        out += '0';
    }
    out.append(digits, end);
}

// Renames `from` to `to` unless `to` exists; returns 0 or the errno.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // With RENAME_NOREPLACE, the kernel refuses an existing target with EEXIST in the same step as
    // the rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    const int err = errno;
    // EINVAL and ENOSYS mean the flag or the call is not supported. Any other error, such as
    // EEXIST or ENOENT, is the answer.
    if (err != EINVAL && err != ENOSYS) {
        return err;
    }
    // File systems without the no-replace flag: look first. The folder is
    // the user's own, so nothing else puts this name there meanwhile.
    std::error_code code;
    // Any status other than not_found counts as taken, including a dangling link or a failed
    // check.
    if (std::filesystem::symlink_status(to, code).type() != std::filesystem::file_type::not_found) {
        return EEXIST;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

std::string unreadable_workbook_name(const std::filesystem::path& workbook,
                                     std::chrono::system_clock::time_point moved_at, unsigned attempt)
{
    using namespace std::chrono;
    // A move at 10:15:00.7 UTC floors to 10:15:00 and gives "T101500Z".
    const auto seconds = floor<std::chrono::seconds>(moved_at);
    const auto day = floor<days>(seconds);
    const year_month_day date(day);
    const hh_mm_ss time(seconds - day);

    std::string name = workbook.filename().string();
    name += ".unreadable-";
    append_padded(name, static_cast<int>(date.year()), 4);
    append_padded(name, static_cast<unsigned>(date.month()), 2);
    append_padded(name, static_cast<unsigned>(date.day()), 2);
    name += 'T';
    append_padded(name, time.hours().count(), 2);
    append_padded(name, time.minutes().count(), 2);
    append_padded(name, time.seconds().count(), 2);
    name += 'Z';
    // The first attempt has no suffix; attempt 2 adds "-2".
    if (attempt > 1) {
        name += '-';
        append_padded(name, attempt, 1);
    }
    return name;
}

KeptUnreadableWorkbook keep_unreadable_workbook(const std::filesystem::path& workbook,
                                                std::chrono::system_clock::time_point moved_at)
{
    int err = EEXIST;
    // Only a taken name moves on to the next number; any other error ends the loop at once.
    for (unsigned attempt = 1; attempt <= max_move_attempts && err == EEXIST; ++attempt) {
        const std::filesystem::path aside = workbook.parent_path() / unreadable_workbook_name(workbook, moved_at, attempt);
        err = rename_no_replace(workbook, aside);
        if (err == 0) {
            return {aside, {}, false};
        }
    }
    // Gone meanwhile, or never there: nothing is left to protect.
    const bool gone = err == ENOENT || err == ENOTDIR;
    // The file is counted as left in place unless it is gone, which also covers running out of
    // names.
    return {std::nullopt, std::error_code(err, std::system_category()), !gone};
}

std::string kept_workbook_note(const KeptUnreadableWorkbook& kept)
{
    // There are three outcomes: kept under a new name, still in place and so protected, or gone,
    // which adds nothing.
    if (kept.kept_as) {
        return "; the file was kept as " + path_display_name(*kept.kept_as);
    }
    if (kept.left_in_place) {
        return "; the file could not be moved aside (" + kept.move_error.message()
               + "), so Zellix will not save over it";
    }
    return {};
}

} // namespace zellix
