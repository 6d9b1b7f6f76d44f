#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "spreadsheet_reader/result.hpp"

struct zip_source;

namespace spreadsheet_reader::detail {

// The workbook's bytes: an open regular file or a span in memory, read at
// any offset.
class ByteSource {
public:
    // Opens without blocking (a FIFO is refused, not waited on) and takes
    // only a regular file no larger than `max_bytes`.
    static Result<ByteSource> open_file(const std::filesystem::path& path, std::uint64_t max_bytes);
    static Result<ByteSource> over(std::span<const std::uint8_t> bytes, std::uint64_t max_bytes);

    ByteSource(ByteSource&& other) noexcept;
    ByteSource& operator=(ByteSource&& other) noexcept;
    ~ByteSource();

    std::uint64_t size() const noexcept { return size_; }
    // Reads up to out.size() bytes at `offset`; the count read (short at the end).
    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out) const;
    // A libzip source over the same bytes; the caller owns it.
    zip_source* zip_source_for(std::string& error) const;

private:
    ByteSource() = default;
    int fd_ = -1;
    std::span<const std::uint8_t> bytes_;
    std::uint64_t size_ = 0;
};

} // namespace spreadsheet_reader::detail
