#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "spreadsheet_reader/byte_source.hpp"
#include "spreadsheet_reader/result.hpp"
#include "spreadsheet_reader/spreadsheet_reader.hpp"

struct zip;

namespace spreadsheet_reader::detail {

// Receives an entry's inflated bytes chunk by chunk; a failed status stops
// the reading.
using ChunkSink = std::function<Status(std::span<const char> chunk)>;

// A ZIP archive read through libzip, with the entry count checked before
// libzip reads the central directory and every inflated byte counted
// against the per-entry and the total budgets while it is produced.
class ZipArchive {
public:
    static Result<ZipArchive> open(const ByteSource& source, const Limits& limits, std::string_view kind_name);

    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ~ZipArchive();

    // The entry of that name, compared exactly, else without regard to
    // ASCII case (part names of Office files are case-insensitive).
    std::optional<std::uint64_t> find(std::string_view name) const;
    std::string name_of(std::uint64_t index) const;
    // The number of entries; indexes run from 0 below it.
    std::uint64_t entry_count() const;

    // Streams one entry through `sink`.
    Status read(std::uint64_t index, const ChunkSink& sink);
    // What the entries read so far inflated to in all; an entry read a
    // second time sets it back first, so that it counts once.
    std::uint64_t inflated_total() const { return inflated_total_; }
    void set_inflated_total(std::uint64_t total) { inflated_total_ = total; }
    // A small entry whole, refused beyond `max_bytes`.
    Result<std::string> read_text(std::uint64_t index, std::uint64_t max_bytes);

private:
    ZipArchive() = default;
    zip* archive_ = nullptr;
    Limits limits_;
    std::uint64_t inflated_total_ = 0;
    static constexpr std::size_t buffer_size = 64 * 1024;
    std::unique_ptr<char[]> buffer_; // one inflation buffer for every entry
};

} // namespace spreadsheet_reader::detail
