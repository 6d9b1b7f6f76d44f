/*
 * Writes a ZIP archive straight to a file descriptor, each entry either stored or raw-deflated
 * with zlib. The call order is open, then begin_entry, write and end_entry for each entry, then
 * finish. entries_ keeps each entry's name, method, header offset, checksum and sizes for the
 * central directory that finish appends. Output passes through a 64 KiB buffer while offset_
 * counts every byte handed to put. Local headers go out with zero checksum and sizes, which
 * end_entry patches in place. No ZIP64 records are written, so every 32-bit and 16-bit field limit
 * is checked before it could overflow.
 */
#include "interchange/zip_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

namespace zellix {

namespace {

// Every entry gets the same fixed time and date, so the archive's bytes do not depend on when it
// is made.
constexpr std::uint16_t dos_time = 0;                               // 00:00:00
constexpr std::uint16_t dos_date = (0 << 9) | (1 << 5) | 1;         // 1980-01-01
constexpr std::uint16_t version_stored = 10;                        // 1.0
constexpr std::uint16_t version_deflated = 20;                      // 2.0
// The largest value a 32-bit size or offset field can hold, 4294967295; anything past it would
// need ZIP64.
constexpr std::uint64_t classic_limit = std::numeric_limits<std::uint32_t>::max();
// The write buffer is flushed at this size, and the deflate output buffer has this size too.
constexpr std::size_t buffer_limit = 1 << 16;
// zlib counts its input and output in unsigned ints; larger spans go in pieces.
constexpr std::size_t zlib_chunk = 1 << 30;

// ZIP fields are little-endian: put16(out, 0x0403) appends 0x03 then 0x04.
void put16(std::string& out, std::uint64_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint64_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}

std::uint16_t version_needed(ZipMethod method)
{
    return method == ZipMethod::deflated ? version_deflated : version_stored;
}

std::string system_text(int error) { return std::error_code(error, std::system_category()).message(); }

} // namespace

ZipWriter::~ZipWriter() { close(); }

// close resets deflating_ and fd_, so a second call or the destructor after finish does nothing.
// It writes no central directory.
void ZipWriter::close() noexcept
{
    if (deflating_) {
        deflateEnd(&stream_);
        deflating_ = false;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Sets failed_, so every later call that checks it refuses to go on.
std::optional<std::string> ZipWriter::fail(std::string text)
{
    failed_ = true;
    return text;
}

std::optional<std::string> ZipWriter::open(const std::filesystem::path& path)
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        return fail("cannot create the file: " + system_text(errno));
    }
    return std::nullopt;
}

// write may take fewer bytes than asked, so the loop continues from where it stopped; an
// interrupted call is retried.
std::optional<std::string> ZipWriter::flush()
{
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail("cannot write the file: " + system_text(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return std::nullopt;
}

// offset_ grows when bytes are buffered, not when they reach the file, so it is always the archive
// position of the next byte.
std::optional<std::string> ZipWriter::put(std::string_view bytes)
{
    buffer_.append(bytes);
    offset_ += bytes.size();
    if (buffer_.size() >= buffer_limit) {
        return flush();
    }
    return std::nullopt;
}

std::optional<std::string> ZipWriter::begin_entry(std::string_view name, ZipMethod method)
{
    if (failed_ || fd_ < 0 || in_entry_) {
        return fail("the archive cannot take another entry");
    }
    // The header offset and the name length must fit the 32-bit and 16-bit fields that record
    // them.
    if (offset_ > classic_limit || name.size() > std::numeric_limits<std::uint16_t>::max()) {
        return fail("the archive is too large for a ZIP file");
    }
    Entry entry;
    entry.name = std::string(name);
    entry.method = method;
    entry.header_offset = offset_;
    std::string header;
    put32(header, 0x04034b50);
    put16(header, version_needed(method));
    put16(header, 0); // flags
    put16(header, static_cast<std::uint16_t>(method));
    put16(header, dos_time);
    put16(header, dos_date);
    // These three fields start at byte 14 of the header (4 signature + 2 version + 2 flags + 2
    // method + 2 time + 2 date), where end_entry rewrites them.
    put32(header, 0); // checksum and sizes: filled in when the entry ends
    put32(header, 0);
    put32(header, 0);
    put16(header, name.size());
    put16(header, 0); // no extra field
    header.append(name);
    if (method == ZipMethod::deflated) {
        stream_ = z_stream{};
        // Negative window bits make zlib write raw deflate data with no zlib header or trailer,
        // which is what a ZIP entry holds.
        if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            return fail("cannot start compressing " + entry.name);
        }
        deflating_ = true;
        deflated_.resize(buffer_limit);
    }
    entries_.push_back(std::move(entry));
    in_entry_ = true;
    return put(header);
}

std::optional<std::string> ZipWriter::deflate_input(std::string_view bytes, int flush_mode)
{
    Entry& entry = entries_.back();
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream_.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
        stream_.next_out = deflated_.data();
        stream_.avail_out = static_cast<uInt>(deflated_.size());
        const int status = deflate(&stream_, flush_mode);
        if (status == Z_STREAM_ERROR) {
            return fail("cannot compress " + entry.name);
        }
        const std::size_t produced = deflated_.size() - stream_.avail_out;
        entry.compressed += produced;
        if (auto error = put(std::string_view(reinterpret_cast<const char*>(deflated_.data()), produced))) {
            return error;
        }
        // With Z_NO_FLUSH, space left in the output buffer means deflate took all the input; a
        // full buffer may hide more pending output, so the loop runs again. With Z_FINISH it runs
        // until the stream ends.
        if (flush_mode == Z_FINISH ? status == Z_STREAM_END : stream_.avail_out != 0) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> ZipWriter::write(std::string_view bytes)
{
    if (failed_ || !in_entry_) {
        return fail("the archive has no open entry");
    }
    Entry& entry = entries_.back();
    while (!bytes.empty()) {
        // zlib takes lengths as unsigned int, so a 3 GiB span goes in as three 1 GiB pieces, each
        // updating the checksum and sizes.
        const std::string_view piece = bytes.substr(0, zlib_chunk);
        bytes.remove_prefix(piece.size());
        entry.crc = static_cast<std::uint32_t>(
            crc32(entry.crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size())));
        entry.uncompressed += piece.size();
        if (entry.method == ZipMethod::stored) {
            entry.compressed += piece.size();
            if (auto error = put(piece)) {
                return error;
            }
        } else if (auto error = deflate_input(piece, Z_NO_FLUSH)) {
            return error;
        }
        // The limits are checked after each piece, so an oversized entry fails as soon as it
        // passes 32 bits.
        if (entry.uncompressed > classic_limit || offset_ > classic_limit) {
            return fail("the archive is too large for a ZIP file");
        }
    }
    return std::nullopt;
}

std::optional<std::string> ZipWriter::end_entry()
{
    if (failed_ || !in_entry_) {
        return fail("the archive has no open entry");
    }
    Entry& entry = entries_.back();
    if (entry.method == ZipMethod::deflated) {
        // Z_FINISH drains what deflate still holds before the stream is released; only then is
        // entry.compressed final.
        if (auto error = deflate_input({}, Z_FINISH)) {
            return error;
        }
        deflateEnd(&stream_);
        deflating_ = false;
    }
    in_entry_ = false;
    if (entry.compressed > classic_limit || offset_ > classic_limit) {
        return fail("the archive is too large for a ZIP file");
    }
    // The header may still sit in buffer_. A pwrite past the file's end would be overwritten by
    // the later flush, so the buffer goes out first.
    if (auto error = flush()) {
        return error;
    }
    std::string sizes;
    put32(sizes, entry.crc);
    put32(sizes, entry.compressed);
    put32(sizes, entry.uncompressed);
    const auto at = static_cast<off_t>(entry.header_offset + 14);
    std::size_t done = 0;
    while (done < sizes.size()) {
        const ssize_t n = ::pwrite(fd_, sizes.data() + done, sizes.size() - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail("cannot write the file: " + system_text(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

std::optional<std::string> ZipWriter::finish()
{
    if (failed_ || fd_ < 0 || in_entry_) {
        return fail("the archive cannot be finished");
    }
    // No entry is open here, so offset_ is the byte just after the last entry, where the directory
    // begins.
    const std::uint64_t directory_offset = offset_;
    std::string directory;
    for (const Entry& entry : entries_) {
        put32(directory, 0x02014b50);
        put16(directory, version_needed(entry.method)); // made by: MS-DOS, so no permissions
        put16(directory, version_needed(entry.method));
        put16(directory, 0);
        put16(directory, static_cast<std::uint16_t>(entry.method));
        put16(directory, dos_time);
        put16(directory, dos_date);
        put32(directory, entry.crc);
        put32(directory, entry.compressed);
        put32(directory, entry.uncompressed);
        put16(directory, entry.name.size());
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, entry.header_offset);
        directory.append(entry.name);
    }
    // The end record counts entries in 16-bit fields and stores the directory's offset in 32 bits.
    if (entries_.size() > std::numeric_limits<std::uint16_t>::max()
        || directory_offset + directory.size() > classic_limit) {
        return fail("the archive is too large for a ZIP file");
    }
    // The size is taken before the end record is appended to the same string.
    const std::size_t directory_size = directory.size();
    // End record: disk numbers 0, the entry count twice (this disk and total), the directory's
    // size and offset, and an empty comment.
    put32(directory, 0x06054b50);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, entries_.size());
    put16(directory, entries_.size());
    put32(directory, directory_size);
    put32(directory, directory_offset);
    put16(directory, 0);
    if (auto error = put(directory)) {
        return error;
    }
    if (auto error = flush()) {
        return error;
    }
    // fd_ is cleared before close so the destructor never closes it again. A failing close is
    // reported, since close can report write errors that were deferred.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        return fail("cannot write the file: " + system_text(errno));
    }
    return std::nullopt;
}

} // namespace zellix
