#pragma once

#include "result/result.hpp"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

// Reading a whole file that somebody else may have put there: a FIFO, a
// device or a file that keeps growing must neither block the reader nor
// fill its memory.
namespace atomic_file {

enum class BoundedReadFailure {
    cannot_open,      // open or fstat failed; `code` says why
    not_regular_file, // the descriptor is a FIFO, device, folder, socket...
    too_large,        // more than the limit, by its size or by what was read
    cannot_read,      // read failed; `code` says why
};

struct BoundedReadError {
    BoundedReadFailure failure = BoundedReadFailure::cannot_open;
    std::error_code code; // the system's error for cannot_open and cannot_read
};

using BoundedRead = platform_result::Result<std::vector<std::uint8_t>, BoundedReadError>;

// The whole file, read through one descriptor opened without blocking and
// checked on that descriptor: a regular file of at most `max_bytes`. Reads at
// most one byte more than the limit, so a file that grows meanwhile is
// refused too.
BoundedRead read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes);

} // namespace atomic_file
