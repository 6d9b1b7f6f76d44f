#pragma once
// File descriptors for the file steps: closed with their owner, opened
// again when a signal interrupts the open.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace atomic_file {

// An open file descriptor, closed when it goes out of scope unless closed
// explicitly first.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    int get() const noexcept { return fd_; }

    // Closes the descriptor and returns errno of a failed close, else 0.
    // Linux releases the descriptor even when close reports EINTR, and the
    // data was flushed before, so EINTR counts as success.
    int close() noexcept
    {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 && errno != EINTR) {
            return errno;
        }
        return 0;
    }

private:
    int fd_;
};

// Opens `path`, again as long as a signal interrupts the call: the
// descriptor, or -1 with errno set.
inline int open_retrying(const std::filesystem::path& path, int flags, mode_t mode = 0) noexcept
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace atomic_file
