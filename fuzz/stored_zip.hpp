/*
 * Builds an uncompressed ZIP image in memory from (name, data) pairs, in the order given. Each
 * entry appends a local header, its name and its bytes to `out`, while a central record that
 * carries the header's offset collects in `central`. After the last entry the central records are
 * appended, then an end record giving the entry count, the central records' size and their offset.
 */
#pragma once
// A ZIP archive of stored (uncompressed) entries, so that a fuzzer's bytes
// reach the XML parts of a workbook unchanged.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <zlib.h>

namespace fuzz_support {

// Appends the low `bytes` bytes of `value`, least significant first: put_le(out, 0x1234, 2) pushes
// 0x34 then 0x12, and any higher bytes are dropped.
inline void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

inline std::vector<std::uint8_t> stored_zip(const std::vector<std::pair<std::string, std::string_view>>& entries)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> central;
    for (const auto& [name, data] : entries) {
        // zlib's crc32 started from 0 gives the checksum of `data` alone, which both headers
        // carry.
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const auto size = static_cast<std::uint32_t>(data.size());
        // Taken before the local header is written, so the central record points back at where
        // this entry starts.
        const auto offset = static_cast<std::uint32_t>(out.size());
        put_le(out, 0x04034b50, 4);
        put_le(out, 20, 2);
        put_le(out, 0, 2);
        put_le(out, 0, 2);
        put_le(out, 0, 4);
        put_le(out, crc, 4);
        // Compressed and uncompressed sizes are both `size`, since the bytes are stored as they
        // are.
        put_le(out, size, 4);
        put_le(out, size, 4);
        put_le(out, static_cast<std::uint32_t>(name.size()), 2);
        put_le(out, 0, 2);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
        put_le(central, 0x02014b50, 4);
        put_le(central, 20, 2);
        put_le(central, 20, 2);
        put_le(central, 0, 2);
        put_le(central, 0, 2);
        put_le(central, 0, 4);
        put_le(central, crc, 4);
        put_le(central, size, 4);
        put_le(central, size, 4);
        put_le(central, static_cast<std::uint32_t>(name.size()), 2);
        put_le(central, 0, 2);
        put_le(central, 0, 2);
        put_le(central, 0, 2);
        put_le(central, 0, 2);
        put_le(central, 0, 4);
        put_le(central, offset, 4);
        central.insert(central.end(), name.begin(), name.end());
    }
    // Every local entry is written by now, so the central records start at the current end of
    // `out`.
    const auto central_offset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    put_le(out, 0x06054b50, 4);
    put_le(out, 0, 4);
    put_le(out, static_cast<std::uint32_t>(entries.size()), 2);
    put_le(out, static_cast<std::uint32_t>(entries.size()), 2);
    put_le(out, static_cast<std::uint32_t>(central.size()), 4);
    put_le(out, central_offset, 4);
    put_le(out, 0, 2);
    return out;
}

} // namespace fuzz_support
