/*
 * Carries out the single file-system steps: creating folders, exclusive creation and writing,
 * flushing, renaming, folder syncing and quiet removal. Every failure becomes an Error from
 * system_error that names the step and path and ends with the system's text. Descriptor owns each
 * open descriptor, so early returns close it, while sync_open_file closes explicitly to report a
 * failed close. A file created by create_exclusive or write_exclusive is unlinked again when a
 * later step fails.
 */
#include "atomic_file/atomic_file.hpp"
#include "atomic_file/descriptor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace atomic_file {
namespace {

// For ENOENT, "could not open" and path a/b, the message reads "could not open a/b: " followed by
// the system's text for ENOENT.
Error system_error(int err, std::string_view what, const std::filesystem::path& path)
{
    std::error_code code(err, std::system_category());
    std::string message(what);
    message += ' ';
    message += path.string();
    message += ": ";
    message += code.message();
    return Error{code, std::move(message)};
}

// Returns 0 or the errno of the failed write.
int write_all(int fd, Bytes bytes) noexcept
{
    // One write call may move at most about 2 GiB on Linux; ask for less.
    constexpr std::size_t max_chunk = std::size_t{1} << 30;
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    // A short write only advances the pointer, so the loop asks again for the rest.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, std::min(left, max_chunk));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO; // a write that moves nothing would loop for ever
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

int fsync_retrying(int fd) noexcept
{
    // Retries while a signal interrupts the flush; any other failure returns its errno.
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

Status sync_open_file(Descriptor& file, const std::filesystem::path& path)
{
    // Flushes before closing; if the flush fails, the descriptor stays open and is closed by its
    // owner without reporting the result.
    if (const int err = fsync_retrying(file.get())) {
        return system_error(err, "could not flush", path);
    }
    if (const int err = file.close()) {
        return system_error(err, "could not close", path);
    }
    return {};
}

// A view over the text's own characters; the text must outlive the span.
Bytes as_bytes(std::string_view text) noexcept
{
    return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

} // namespace

Status create_folders(const std::filesystem::path& folder)
{
    // A path without folder part means the current folder, which exists already.
    if (folder.empty()) {
        return {};
    }
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        return system_error(code.value(), "could not create folder", folder);
    }
    // An existing file of that name is no folder to write into.
    if (!std::filesystem::is_directory(folder, code)) {
        // When is_directory found the path but not as a folder, `code` is clear, so ENOTDIR is
        // reported.
        return system_error(code ? code.value() : ENOTDIR, "could not create folder", folder);
    }
    return {};
}

Status create_exclusive(const std::filesystem::path& path)
{
    // O_EXCL makes an existing file fail with EEXIST, which write_creating_parent matches against
    // std::errc::file_exists.
    Descriptor file(open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        return system_error(errno, "could not create", path);
    }
    if (const int err = file.close()) {
        remove_quietly(path);
        return system_error(err, "could not close", path);
    }
    return {};
}

Status write_exclusive(const std::filesystem::path& path, Bytes bytes)
{
    Descriptor file(open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        return system_error(errno, "could not create", path);
    }
    Status status;
    if (const int err = write_all(file.get(), bytes)) {
        status = system_error(err, "could not write", path);
    } else {
        status = sync_open_file(file, path);
    }
    // Covers failed writes, flushes and closes; a failed open returned above, so a file already at
    // `path` is never removed.
    if (!status.ok()) {
        remove_quietly(path);
    }
    return status;
}

Status write_exclusive(const std::filesystem::path& path, std::string_view text)
{
    return write_exclusive(path, as_bytes(text));
}

Status sync_file(const std::filesystem::path& path)
{
    // Without O_CREAT, a path that does not exist fails here instead of becoming an empty file.
    Descriptor file(open_retrying(path, O_WRONLY | O_CLOEXEC, 0));
    if (file.get() < 0) {
        return system_error(errno, "could not open", path);
    }
    return sync_open_file(file, path);
}

Status rename_onto(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // errno is saved before the message is built, whose allocations may change it.
        const int err = errno;
        return system_error(err, "could not rename " + from.string() + " onto", to);
    }
    return {};
}

Status sync_directory(const std::filesystem::path& folder)
{
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    Descriptor dir(open_retrying(target, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (dir.get() < 0) {
        return system_error(errno, "could not open folder", target);
    }
    const int err = fsync_retrying(dir.get());
    // Some file systems have no way to sync a folder and say so; there is
    // nothing more to be done there, and the rename has been made.
    if (err != 0 && err != EINVAL && err != ENOTSUP) {
        return system_error(err, "could not sync folder", target);
    }
    // Also reached when the sync was refused with EINVAL or ENOTSUP, so the folder is closed and
    // its close checked either way.
    if (const int close_err = dir.close()) {
        return system_error(close_err, "could not close folder", target);
    }
    return {};
}

void remove_quietly(const std::filesystem::path& path) noexcept
{
    ::unlink(path.c_str());
}

} // namespace atomic_file
