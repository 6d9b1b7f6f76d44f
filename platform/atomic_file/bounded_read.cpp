#include "atomic_file/bounded_read.hpp"
#include "atomic_file/descriptor.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace atomic_file {
namespace {

BoundedReadError failed(BoundedReadFailure failure, int error = 0)
{
    return {failure, error == 0 ? std::error_code() : std::error_code(error, std::system_category())};
}

} // namespace

BoundedRead read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes)
{
    // Without blocking: a FIFO opens at once instead of waiting for a
    // writer, and no terminal becomes the controlling one. Nothing is read
    // before the descriptor is known to be a regular file.
    const Descriptor file(open_retrying(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        return failed(BoundedReadFailure::cannot_open, errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return failed(BoundedReadFailure::cannot_open, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return failed(BoundedReadFailure::not_regular_file);
    }
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    if (size > max_bytes) {
        return failed(BoundedReadFailure::too_large);
    }
    // At most one byte past the limit, which shows a file that grew since.
    const std::uint64_t cap = max_bytes + 1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(size + 1, cap)));
    std::uint64_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= cap) {
                break;
            }
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(cap, filled + (filled / 2) + 65536)));
        }
        const ssize_t n = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed(BoundedReadFailure::cannot_read, errno);
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::uint64_t>(n);
    }
    if (filled > max_bytes) {
        return failed(BoundedReadFailure::too_large);
    }
    bytes.resize(static_cast<std::size_t>(filled));
    return bytes;
}

} // namespace atomic_file
