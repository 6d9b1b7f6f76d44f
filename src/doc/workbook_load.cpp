#include "atomic_file/bounded_read.hpp"
#include "doc/persistence_workers.hpp"
#include "doc/unreadable_workbook.hpp"

#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zellix {
namespace {

// The largest workbook file read: as much as one load may inflate, which a
// compressed save never exceeds.
constexpr std::uint64_t most_workbook_file_bytes = std::uint64_t{1} << 28;

std::string exception_text(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return "out of memory";
    }
    return error.what();
}

// The file is there but unusable: keep it out of the way of the next save.
WorkbookLoadFailed unreadable(const std::filesystem::path& path, std::string text)
{
    const KeptUnreadableWorkbook kept = keep_unreadable_workbook(path, std::chrono::system_clock::now());
    text += kept_workbook_note(kept);
    return {std::move(text), kept.left_in_place};
}

WorkbookLoadOutcome load_outcome(const std::filesystem::path& path)
{
    std::optional<atomic_file::BoundedRead> read;
    try {
        read.emplace(atomic_file::read_regular_file(path, most_workbook_file_bytes));
    } catch (const std::exception& error) {
        return unreadable(path, "could not read saved workbook: " + exception_text(error));
    }
    if (!*read) {
        const atomic_file::BoundedReadError& error = read->error();
        switch (error.failure) {
        case atomic_file::BoundedReadFailure::cannot_open:
            if (error.code == std::errc::no_such_file_or_directory) {
                return NoSavedWorkbook{};
            }
            break;
        case atomic_file::BoundedReadFailure::not_regular_file:
            return unreadable(path, "could not read saved workbook: it is not a regular file");
        case atomic_file::BoundedReadFailure::too_large:
            return unreadable(path, "could not read saved workbook: it is larger than "
                                        + std::to_string(most_workbook_file_bytes >> 20) + " MiB");
        case atomic_file::BoundedReadFailure::cannot_read:
            break;
        }
        return unreadable(path, "could not read saved workbook: " + error.code.message());
    }
    std::vector<std::uint8_t> bytes = std::move(*read).value();
    if (bytes.empty()) {
        // A save never writes an empty file: this one is not ours to replace.
        return unreadable(path, "could not read saved workbook: the file is empty");
    }

    std::string failure;
    try {
        auto loaded = automerge::Document::load(bytes);
        if (loaded) {
            Heads heads = loaded->heads();
            return WorkbookLoaded{std::move(loaded).value(), std::move(heads)};
        }
        failure = loaded.error().message;
    } catch (const std::exception& error) {
        failure = exception_text(error);
    }
    bytes = {};
    return unreadable(path, "could not decode saved workbook: " + failure);
}

} // namespace

void run_workbook_load(PersistenceSender reply, std::filesystem::path path, std::uint64_t generation) noexcept
{
    try {
        WorkbookLoadOutcome outcome = load_outcome(path);
        (void)reply.send(WorkbookLoadReply{generation, std::move(outcome)});
    } catch (...) {
        // Nothing was sent, and the receiver will see the disconnection and
        // open a new workbook, whose first save would replace the file. Keep
        // whatever is there out of its way.
        try {
            (void)keep_unreadable_workbook(path, std::chrono::system_clock::now());
        } catch (...) {
        }
    }
}

} // namespace zellix
