#include "doc/persistence_workers.hpp"
#include "doc/unreadable_workbook.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zellix {
namespace {

struct FileRead {
    std::vector<std::uint8_t> bytes;
    int error = 0; // errno of the failed step, or 0
};

FileRead read_whole_file(const std::filesystem::path& path)
{
    FileRead result;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        result.bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::uint8_t block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        result.bytes.insert(result.bytes.end(), block, block + got);
    }
    ::close(fd);
    return result;
}

std::string system_text(int err)
{
    return std::error_code(err, std::system_category()).message();
}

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
    FileRead read;
    try {
        read = read_whole_file(path);
    } catch (const std::exception& error) {
        return unreadable(path, "could not read saved workbook: " + exception_text(error));
    }
    if (read.error == ENOENT) {
        return NoSavedWorkbook{};
    }
    if (read.error != 0) {
        return unreadable(path, "could not read saved workbook: " + system_text(read.error));
    }

    std::string failure;
    try {
        auto loaded = automerge::Document::load(read.bytes);
        if (loaded) {
            Heads heads = loaded->heads();
            return WorkbookLoaded{std::move(loaded).value(), std::move(heads)};
        }
        failure = loaded.error().message;
    } catch (const std::exception& error) {
        failure = exception_text(error);
    }
    read.bytes = {};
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
