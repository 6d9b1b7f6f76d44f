/*
 * Detects whether a byte source is an OLE compound file, and whether its directory holds the two
 * streams of an encrypted package. CompoundFile reads the fixed header and derives the sector size
 * from it. It then gathers FAT sector numbers from the header's own list and from the DIFAT chain.
 * next() looks up chain links through those FAT sectors, and walk_directory follows the directory
 * chain, passing each 128-byte entry's name and type to a callback. load_header must succeed
 * before next() or walk_directory is used, because both rely on the sector size and FAT list it
 * fills.
 */
#include "spreadsheet_reader/compound_file.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace spreadsheet_reader::detail {

namespace {

constexpr std::array<std::uint8_t, 8> signature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t end_of_chain = 0xFFFFFFFE;
constexpr std::uint32_t last_regular_sector = 0xFFFFFFFA;
constexpr std::size_t header_difat_entries = 109;

// Little-endian reads: le32 joins two le16 halves, so bytes 01 02 03 04 give 0x04030201.
std::uint32_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t le32(const std::uint8_t* p)
{
    return le16(p) | le16(p + 2) << 16;
}

class CompoundFile {
public:
    // The source is held by reference and must outlive the object.
    explicit CompoundFile(const ByteSource& source) : source_(source) {}

    bool load_header()
    {
        if (source_.read_at(0, header_) != header_.size()) {
            return false;
        }
        // The header field at 0x1E is a power of two: 9 gives 512-byte sectors and 12 gives 4096;
        // any other value rejects the file.
        const std::uint32_t shift = le16(&header_[0x1E]);
        if (shift != 9 && shift != 12) {
            return false;
        }
        sector_size_ = std::size_t{1} << shift;
        // Ceiling division: a 1000-byte file with 512-byte sectors counts 2.
        sector_count_ = (source_.size() + sector_size_ - 1) / sector_size_; // bounds every chain walk
        return load_fat_sectors();
    }

    // The sector after `sector` in its chain.
    std::uint32_t next(std::uint32_t sector) const
    {
        // Each FAT sector holds sector_size_/4 four-byte links. With 512-byte sectors that is 128,
        // so sector 300 is found in FAT sector index 2 at byte (300 % 128) * 4 = 176. A sector
        // beyond the known FAT sectors, or an unreadable entry, ends the chain.
        const std::size_t per_sector = sector_size_ / 4;
        const std::size_t which = sector / per_sector;
        if (which >= fat_sectors_.size()) {
            return end_of_chain;
        }
        std::array<std::uint8_t, 4> entry{};
        if (!read_sector_bytes(fat_sectors_[which], (sector % per_sector) * 4, entry)) {
            return end_of_chain;
        }
        return le32(entry.data());
    }

    bool read_sector_bytes(std::uint32_t sector, std::size_t offset, std::span<std::uint8_t> out) const
    {
        // Sector n starts one sector past the start of the file, because the header fills the
        // first sector-sized span; 64-bit arithmetic keeps large sector numbers from wrapping.
        const std::uint64_t at = (static_cast<std::uint64_t>(sector) + 1) * sector_size_ + offset;
        return source_.read_at(at, out) == out.size();
    }

    // Calls `visit` with each directory entry's name (UTF-16LE bytes decoded
    // as ASCII) and object type.
    template <typename Visit>
    void walk_directory(Visit visit) const
    {
        // The directory chain starts at the sector in header field 0x30. Any value above
        // last_regular_sector ends the walk, and the step count, capped by sector_count_, ends a
        // chain that loops back on itself.
        std::uint32_t sector = le32(&header_[0x30]);
        std::vector<std::uint8_t> bytes(sector_size_);
        for (std::uint64_t steps = 0; sector <= last_regular_sector && steps < sector_count_; ++steps) {
            if (!read_sector_bytes(sector, 0, bytes)) {
                return;
            }
            for (std::size_t e = 0; e + 128 <= bytes.size(); e += 128) {
                const std::uint8_t* entry = &bytes[e];
                // Field 0x40 gives the name length in bytes, capped at 64. Code units are read in
                // pairs, the name stops early at a zero unit, and units of 0x80 and above become
                // '?'.
                const std::uint32_t name_bytes = std::min<std::uint32_t>(le16(entry + 0x40), 64);
                std::string name;
                for (std::uint32_t i = 0; i + 1 < name_bytes; i += 2) {
                    const std::uint32_t unit = le16(entry + i);
                    if (unit == 0) {
                        break;
                    }
                    name.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
                }
                // The byte at 0x42 is passed as the object type.
                visit(std::string_view(name), entry[0x42]);
            }
            sector = next(sector);
        }
    }

private:
    bool load_fat_sectors()
    {
        // The FAT sector count from header field 0x2C is capped by sector_count_, since a file
        // cannot have more FAT sectors than sectors.
        const std::uint64_t fat_count = std::min<std::uint64_t>(le32(&header_[0x2C]), sector_count_);
        // The header lists up to 109 FAT sector numbers starting at 0x4C; any more come from the
        // DIFAT chain starting at the sector in field 0x44.
        for (std::size_t i = 0; i < header_difat_entries && fat_sectors_.size() < fat_count; ++i) {
            fat_sectors_.push_back(le32(&header_[0x4C + i * 4]));
        }
        std::uint32_t difat = le32(&header_[0x44]);
        std::vector<std::uint8_t> bytes(sector_size_);
        for (std::uint64_t steps = 0; fat_sectors_.size() < fat_count && difat <= last_regular_sector &&
                                      steps < sector_count_;
             ++steps) {
            if (!read_sector_bytes(difat, 0, bytes)) {
                break;
            }
            // With 512-byte sectors this gives 127 entries, and the 128th holds the link to the
            // next DIFAT sector.
            const std::size_t per_sector = sector_size_ / 4 - 1; // the last entry chains on
            for (std::size_t i = 0; i < per_sector && fat_sectors_.size() < fat_count; ++i) {
                fat_sectors_.push_back(le32(&bytes[i * 4]));
            }
            difat = le32(&bytes[per_sector * 4]);
        }
        // An unreadable DIFAT sector only stops collection; chains that need the missing FAT
        // sectors then end early in next().
        return true;
    }

    const ByteSource& source_;
    std::array<std::uint8_t, 512> header_{};
    std::size_t sector_size_ = 512;
    std::uint64_t sector_count_ = 0;
    std::vector<std::uint32_t> fat_sectors_;
};

} // namespace

bool is_compound_file(const ByteSource& source)
{
    std::array<std::uint8_t, 8> head{};
    // A source shorter than 8 bytes reads as not a compound file.
    return source.read_at(0, head) == head.size() && head == signature;
}

bool is_encrypted_package(const ByteSource& source)
{
    if (!is_compound_file(source)) {
        return false;
    }
    CompoundFile file(source);
    if (!file.load_header()) {
        return false;
    }
    // Only entries of type 2 count, so a storage with either name is ignored; both names must
    // appear for the result to be true.
    constexpr std::uint8_t stream_type = 2;
    bool info = false;
    bool package = false;
    file.walk_directory([&](std::string_view name, std::uint8_t type) {
        if (type == stream_type) {
            info = info || name == "EncryptionInfo";
            package = package || name == "EncryptedPackage";
        }
    });
    return info && package;
}

} // namespace spreadsheet_reader::detail
