#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

// A ZIP archive written straight into one file, entry after entry, with
// nothing created beside it. Entries are stored or deflated (zlib's default
// level), carry the DOS time 1980-01-01 00:00:00 and no permissions, so the
// same entries always give the same bytes. A deflated entry is streamed:
// its sizes and checksum are written into its local header when it ends.
// Sizes and offsets must fit the classic 32-bit fields; an archive that
// would need ZIP64 is refused.
namespace zellix {

enum class ZipMethod : std::uint16_t {
    stored = 0,
    deflated = 8,
};

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates or truncates the file (mode 0666 before the umask). Every call
    // returns the failure's text, or nothing on success; after a failure the
    // archive is unusable and only close() may follow.
    std::optional<std::string> open(const std::filesystem::path& path);

    std::optional<std::string> begin_entry(std::string_view name, ZipMethod method);
    std::optional<std::string> write(std::string_view bytes);
    std::optional<std::string> end_entry();

    // Writes the central directory and closes the file.
    std::optional<std::string> finish();

    // Closes the file without finishing the archive (after a failure).
    void close() noexcept;

private:
    struct Entry {
        std::string name;
        ZipMethod method = ZipMethod::stored;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0;
        std::uint64_t uncompressed = 0;
        std::uint64_t header_offset = 0;
    };

    std::optional<std::string> fail(std::string text);
    std::optional<std::string> put(std::string_view bytes);
    std::optional<std::string> flush();
    std::optional<std::string> deflate_input(std::string_view bytes, int flush_mode);

    int fd_ = -1;
    std::vector<Entry> entries_;
    bool in_entry_ = false;
    bool failed_ = false;
    bool deflating_ = false;
    z_stream stream_{};
    std::uint64_t offset_ = 0; // bytes of the archive so far, buffered ones included
    std::string buffer_;       // bytes not yet written to the file
    std::vector<unsigned char> deflated_;
};

} // namespace zellix
