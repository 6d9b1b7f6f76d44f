/*
 * Sends everything written to file descriptor 2 into an anonymous memory file while a
 * StandardErrorCapture lives, then reads it back. The constructor holds a process-wide mutex for
 * the object's whole life, so captures run one after another. If any setup step fails, capture_
 * stays -1 and take gives empty text. The destructor calls take, so standard error is restored
 * even when take was not called.
 */
#include "interchange/standard_error_capture.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace zellix {

namespace {

std::mutex& capture_mutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

StandardErrorCapture::StandardErrorCapture() : lock_(capture_mutex())
{
    // Flushes stdio first so earlier buffered output is not caught in the capture.
    std::fflush(stderr);
    capture_ = memfd_create("zellix-library-messages", MFD_CLOEXEC);
    if (capture_ < 0) {
        return;
    }
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0 || dup2(capture_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) {
            close(saved_);
            saved_ = -1;
        }
        close(capture_);
        capture_ = -1;
    }
}

StandardErrorCapture::~StandardErrorCapture() { take(); }

std::string StandardErrorCapture::take()
{
    std::string text;
    if (capture_ < 0) {
        return text;
    }
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    char buffer[4096];
    off_t at = 0;
    // A library's complaint is a line or two; more is not kept.
    while (text.size() < 65536) {
        // pread with an explicit offset reads from the start, because writes through descriptor 2
        // moved the shared offset to the end.
        const ssize_t n = pread(capture_, buffer, sizeof buffer, at);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    close(capture_);
    capture_ = -1;
    return text;
}

} // namespace zellix
