/*
 * Opens a workbook's ZIP archive with libzip and streams its entries out under the byte budgets in
 * Limits. open first scans the end of the source for the end-of-central-directory record, so an
 * archive declaring too many entries is refused before libzip reads its central directory; it then
 * checks libzip's own count. read inflates one entry into a buffer the object keeps, counting each
 * chunk against the per-entry and whole-archive budgets before handing it to the sink. read_text
 * builds on read. The running total lives in the object, so it grows across every read on the same
 * archive.
 */
#include "spreadsheet_reader/zip_archive.hpp"

#include <algorithm>
#include <array>
#include <vector>
#include <zip.h>

namespace spreadsheet_reader::detail {

namespace {

// Reads four bytes as a little-endian unsigned value; bytes 01 02 00 00 give 0x0201, which is 513.
std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t le64(const std::uint8_t* p)
{
    // The low four bytes come first, then the high four shifted up by 32.
    return static_cast<std::uint64_t>(le32(p)) | static_cast<std::uint64_t>(le32(p + 4)) << 32;
}

// The entry count the end-of-central-directory record declares (its ZIP64
// form when the short one is saturated); nothing when there is no such
// record, which libzip then reports itself.
std::optional<std::uint64_t> declared_entry_count(const ByteSource& source)
{
    constexpr std::size_t eocd_size = 22;
    // The record's fixed part is 22 bytes and its comment is at most 65535, so the record must
    // start within the last 65557 bytes.
    constexpr std::size_t max_comment = 65535;
    if (source.size() < eocd_size) {
        return std::nullopt;
    }
    // A 100-byte file is read whole; anything larger is read only for its last 65557 bytes.
    const std::uint64_t tail_size = std::min<std::uint64_t>(source.size(), eocd_size + max_comment);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(tail_size));
    const std::uint64_t tail_start = source.size() - tail_size;
    if (source.read_at(tail_start, tail) != tail.size()) {
        return std::nullopt;
    }
    // Walks backwards from the last offset where a whole record fits, so the signature nearest the
    // end wins; the `i-- > 0` form stops at 0 without unsigned wrap-around. A 22-byte tail checks
    // only offset 0.
    for (std::size_t i = tail.size() - eocd_size + 1; i-- > 0;) {
        if (le32(&tail[i]) != 0x06054b50) {
            continue;
        }
        // The total entry count is the two bytes at offset 10 of the record.
        const std::uint64_t count = static_cast<std::uint64_t>(tail[i + 10]) | static_cast<std::uint64_t>(tail[i + 11]) << 8;
        if (count != 0xffff) {
            return count;
        }
        // ZIP64: the locator stands just before the record and points at the
        // ZIP64 end record, which holds the 64-bit count.
        const std::uint64_t eocd_at = tail_start + i;
        // The 20-byte locator cannot precede a record that starts fewer than 20 bytes in, so the
        // short count stands.
        if (eocd_at < 20) {
            return count;
        }
        std::array<std::uint8_t, 20> locator{};
        // Any short read or wrong signature here falls back to the saturated short count.
        if (source.read_at(eocd_at - 20, locator) != locator.size() || le32(locator.data()) != 0x07064b50) {
            return count;
        }
        std::array<std::uint8_t, 56> record{};
        // Locator offset 8 holds where the ZIP64 end record starts; the 64-bit count sits at
        // offset 32 of that record.
        if (source.read_at(le64(&locator[8]), record) != record.size() || le32(record.data()) != 0x06064b50) {
            return count;
        }
        // Taking the larger value keeps a smaller ZIP64 count from lowering the saturated one.
        return std::max(count, le64(&record[32]));
    }
    return std::nullopt;
}

std::string mib(std::uint64_t bytes)
{
    // Whole mebibytes rounded down: 3 MiB plus one byte prints as "3 MiB".
    return std::to_string(bytes >> 20) + " MiB";
}

} // namespace

Result<ZipArchive> ZipArchive::open(const ByteSource& source, const Limits& limits, std::string_view kind_name)
{
    // When no count is found, this early check is skipped and libzip's own errors decide.
    if (const auto count = declared_entry_count(source); count && *count > limits.max_entries) {
        return ReadError{"the archive holds " + std::to_string(*count) + " entries, more than the " +
                         std::to_string(limits.max_entries) + " a workbook may have"};
    }
    std::string source_error;
    zip_source_t* zsource = source.zip_source_for(source_error);
    if (zsource == nullptr) {
        return ReadError{"cannot read the workbook: " + source_error};
    }
    zip_error_t err;
    zip_error_init(&err);
    zip_t* archive = zip_open_from_source(zsource, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (archive == nullptr) {
        std::string message = "the file is not a valid " + std::string(kind_name) + " archive: ";
        message += zip_error_strerror(&err);
        zip_error_fini(&err);
        // The source is freed here only because opening failed; an opened archive keeps it.
        zip_source_free(zsource);
        return ReadError{std::move(message)};
    }
    zip_error_fini(&err);
    ZipArchive out;
    out.archive_ = archive;
    out.limits_ = limits;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    // An early return here destroys `out`, whose destructor discards the archive already opened.
    if (entries < 0 || static_cast<std::uint64_t>(entries) > limits.max_entries) {
        return ReadError{"the archive holds " + std::to_string(entries) + " entries, more than the " +
                         std::to_string(limits.max_entries) + " a workbook may have"};
    }
    return out;
}

// Leaves the other object with a null archive, so its destructor discards nothing.
ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)), limits_(other.limits_), inflated_total_(other.inflated_total_),
      buffer_(std::move(other.buffer_))
{
}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept
{
    if (this != &other) {
        // The archive held before is discarded before this object takes over the other's.
        if (archive_ != nullptr) {
            zip_discard(archive_);
        }
        archive_ = std::exchange(other.archive_, nullptr);
        limits_ = other.limits_;
        inflated_total_ = other.inflated_total_;
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

ZipArchive::~ZipArchive()
{
    if (archive_ != nullptr) {
        zip_discard(archive_);
    }
}

std::optional<std::uint64_t> ZipArchive::find(std::string_view name) const
{
    const std::string key(name);
    // The exact match is tried first; the case-blind lookup runs only when that finds nothing.
    zip_int64_t index = zip_name_locate(archive_, key.c_str(), 0);
    if (index < 0) {
        index = zip_name_locate(archive_, key.c_str(), ZIP_FL_NOCASE);
    }
    if (index < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(index);
}

std::string ZipArchive::name_of(std::uint64_t index) const
{
    const char* name = zip_get_name(archive_, index, 0);
    // "?" stands in for a missing name in error messages.
    return name != nullptr ? std::string(name) : std::string("?");
}

std::uint64_t ZipArchive::entry_count() const
{
    const zip_int64_t entries = zip_get_num_entries(archive_, 0);
    // A negative result from libzip counts as no entries.
    return entries > 0 ? static_cast<std::uint64_t>(entries) : 0;
}

Status ZipArchive::read(std::uint64_t index, const ChunkSink& sink)
{
    const std::string name = name_of(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, index, 0, &st) != 0) {
        return ReadError{"cannot read the part " + name + " of the workbook"};
    }
    // A declared size past the budget is refused before anything inflates;
    // a size that lies is caught by the count below.
    if ((st.valid & ZIP_STAT_SIZE) != 0 && st.size > limits_.max_entry_bytes) {
        return ReadError{"the part " + name + " inflates to more than " + mib(limits_.max_entry_bytes) +
                         ", the limit for one part"};
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE) {
        return ReadError{std::string(password_protected_message)};
    }
    zip_file_t* file = zip_fopen_index(archive_, index, 0);
    if (file == nullptr) {
        const zip_error_t* err = zip_get_error(archive_);
        const int code = zip_error_code_zip(err);
        // Password errors get the same message as an encryption method found in the stat.
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD) {
            return ReadError{std::string(password_protected_message)};
        }
        return ReadError{"cannot read the part " + name + " of the workbook: " + zip_strerror(archive_)};
    }
    if (!buffer_) {
        // Allocated once without zeroing, since each zip_fread writes over it; every later entry
        // reuses it.
        buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
    }
    std::uint64_t inflated = 0;
    Status status;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer_.get(), buffer_size);
        if (n < 0) {
            status = ReadError{"the part " + name + " of the workbook is damaged: " + zip_file_strerror(file)};
            break;
        }
        if (n == 0) {
            break;
        }
        // Both counters grow before the checks, so the chunk that crosses a budget never reaches
        // the sink. With a 1 MiB entry budget, sixteen 64 KiB chunks reach exactly 1 MiB and pass;
        // the seventeenth stops the read.
        inflated += static_cast<std::uint64_t>(n);
        inflated_total_ += static_cast<std::uint64_t>(n);
        if (inflated > limits_.max_entry_bytes) {
            status = ReadError{"the part " + name + " inflates to more than " + mib(limits_.max_entry_bytes) +
                               ", the limit for one part"};
            break;
        }
        if (inflated_total_ > limits_.max_total_bytes) {
            status = ReadError{"the workbook inflates to more than " + mib(limits_.max_total_bytes) +
                               ", the limit for a whole workbook"};
            break;
        }
        status = sink(std::span<const char>(buffer_.get(), static_cast<std::size_t>(n)));
        if (!status) {
            break;
        }
    }
    // Reached on every path once the file was opened.
    zip_fclose(file);
    return status;
}

Result<std::string> ZipArchive::read_text(std::uint64_t index, std::uint64_t max_bytes)
{
    std::string text;
    const std::string name = name_of(index);
    Status status = read(index, [&](std::span<const char> chunk) -> Status {
        // With max_bytes 100 and 90 bytes gathered, a 20-byte chunk is refused; read's own budgets
        // still apply on top.
        if (text.size() + chunk.size() > max_bytes) {
            return ReadError{"the part " + name + " is larger than " + std::to_string(max_bytes) + " bytes"};
        }
        text.append(chunk.data(), chunk.size());
        return {};
    });
    if (!status) {
        return status.error();
    }
    return text;
}

} // namespace spreadsheet_reader::detail
