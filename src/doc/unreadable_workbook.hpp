#pragma once
// A workbook file that exists but cannot be read or decoded is the user's
// only copy of their work. Before a new workbook can be saved over it, the
// load worker moves it aside, to a name beside it that says what it is:
// "workbook.automerge.unreadable-20260314T101500Z" (the UTC time of the
// move), with "-2", "-3", ... added when that name is taken. Nothing is ever
// replaced by the move.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace zellix {

struct KeptUnreadableWorkbook {
    // Where the file now lies; absent when it could not be moved.
    std::optional<std::filesystem::path> kept_as;
    // Why it could not be moved.
    std::error_code move_error;
    // It could not be moved and is still at the workbook's path.
    bool left_in_place = false;
};

// "{file name}.unreadable-{yyyymmdd}T{hhmmss}Z", then "-{attempt}" from the
// second attempt on.
std::string unreadable_workbook_name(const std::filesystem::path& workbook,
                                     std::chrono::system_clock::time_point moved_at, unsigned attempt);

// Moves the workbook file aside without replacing anything.
KeptUnreadableWorkbook keep_unreadable_workbook(const std::filesystem::path& workbook,
                                                std::chrono::system_clock::time_point moved_at);

// The sentence added to a load failure's text: where the file was kept, or
// that it could not be moved and will not be saved over. Empty when the
// file is gone.
std::string kept_workbook_note(const KeptUnreadableWorkbook& kept);

} // namespace zellix
