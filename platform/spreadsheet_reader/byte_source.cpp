/*
 * Gives the workbook reader one way to read bytes, whether they come from an open regular file or
 * a span in memory. open_file and over check the size limit first, then build a source. read_at
 * either copies from the span or uses pread at an offset, and zip_source_for hands libzip a source
 * over the same bytes. Only one source holds a given descriptor: a move passes it on and leaves -1
 * behind, so exactly one destructor closes it. A span source owns nothing, so its bytes must
 * outlive it and any zip source made from it.
 */
#include "spreadsheet_reader/byte_source.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace spreadsheet_reader::detail {

namespace {

std::string too_large(std::uint64_t max_bytes)
{
    // Whole mebibytes, rounded down: a limit of 104857600 bytes reads "100 MiB".
    return "the workbook is larger than the " + std::to_string(max_bytes >> 20) + " MiB import limit";
}

} // namespace

Result<ByteSource> ByteSource::open_file(const std::filesystem::path& path, std::uint64_t max_bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return ReadError{"cannot open the workbook: " + std::string(std::strerror(errno))};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // errno is saved first because close may overwrite it before the message is built.
        const int e = errno;
        ::close(fd);
        return ReadError{"cannot inspect the workbook: " + std::string(std::strerror(e))};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadError{"the workbook is not a regular file"};
    }
    // A negative size is refused before the cast, which would otherwise turn it into a huge
    // unsigned value.
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return ReadError{too_large(max_bytes)};
    }
    ByteSource source;
    source.fd_ = fd;
    // The size is taken once at open, and read_at never reads past it, even if the file grows
    // later.
    source.size_ = static_cast<std::uint64_t>(st.st_size);
    return source;
}

Result<ByteSource> ByteSource::over(std::span<const std::uint8_t> bytes, std::uint64_t max_bytes)
{
    if (bytes.size() > max_bytes) {
        return ReadError{too_large(max_bytes)};
    }
    ByteSource source;
    source.bytes_ = bytes;
    source.size_ = bytes.size();
    return source;
}

ByteSource::ByteSource(ByteSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), bytes_(other.bytes_), size_(other.size_)
{
}

ByteSource& ByteSource::operator=(ByteSource&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        bytes_ = other.bytes_;
        size_ = other.size_;
    }
    return *this;
}

ByteSource::~ByteSource()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::size_t ByteSource::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    if (offset >= size_) {
        return 0;
    }
    // For example, size 100, offset 90 and a 64-byte buffer give want = 10.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
    if (fd_ < 0) {
        std::memcpy(out.data(), bytes_.data() + offset, want);
        return want;
    }
    std::size_t done = 0;
    while (done < want) {
        const ssize_t n = ::pread(fd_, out.data() + done, want - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means end of file, for instance when the file shrank after open; the count read so
        // far is returned as a short read.
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

zip_source* ByteSource::zip_source_for(std::string& error) const
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* source = nullptr;
    if (fd_ < 0) {
        source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &err);
    } else {
        // libzip reads through a stream of its own, on a duplicate of our
        // descriptor, and closes it with the source.
        const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        FILE* stream = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
        if (stream == nullptr) {
            if (copy >= 0) {
                ::close(copy);
            }
            zip_error_fini(&err);
            error = std::strerror(errno);
            return nullptr;
        }
        // size_ bounds the zip source to the length checked at open.
        source = zip_source_filep_create(stream, 0, static_cast<zip_int64_t>(size_), &err);
        if (source == nullptr) {
            // When no source was made, the stream is closed here so the duplicate descriptor is
            // released.
            std::fclose(stream);
        }
    }
    if (source == nullptr) {
        // The message is copied into the string before zip_error_fini releases err.
        error = zip_error_strerror(&err);
    }
    zip_error_fini(&err);
    return source;
}

} // namespace spreadsheet_reader::detail
