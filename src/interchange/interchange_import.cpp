// The import direction of an interchange job: the file read once through
// one descriptor and checked on it, then parsed within the import's limits.

#include "doc/workbook_file.hpp"
#include "formula/unicode_text.hpp"
#include "interchange/interchange_job.hpp"
#include "interchange/spreadsheet_import.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace zellix {

namespace {

namespace fs = std::filesystem;

std::string errno_text(int error) { return std::system_category().message(error); }

class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

std::string too_large(const fs::path& path, std::uint64_t max_file_bytes)
{
    return path_display_name(path) + " is larger than the " + std::to_string(max_file_bytes >> 20)
        + " MiB import limit";
}

} // namespace

Expected<std::vector<std::uint8_t>, std::string> read_import_file(const fs::path& path, std::uint64_t max_file_bytes)
{
    // Without blocking: a FIFO opens at once instead of waiting for a
    // writer, and no terminal becomes the controlling one. Nothing is read
    // before the descriptor is known to be a regular file.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        return unexpected("cannot inspect " + path_display_name(path) + ": " + errno_text(errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return unexpected("cannot inspect " + path_display_name(path) + ": " + errno_text(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return unexpected(std::string("the selected path is not a regular file"));
    }
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    if (size > max_file_bytes) {
        return unexpected(too_large(path, max_file_bytes));
    }
    // At most one byte past the limit, which shows a file that grew since.
    const std::uint64_t cap = max_file_bytes + 1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(size + 1, cap)));
    std::uint64_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= cap) {
                break;
            }
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(cap, filled + (filled / 2) + 65536)));
        }
        const ssize_t n = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return unexpected(errno_text(errno));
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::uint64_t>(n);
    }
    if (filled > max_file_bytes) {
        return unexpected(too_large(path, max_file_bytes));
    }
    bytes.resize(static_cast<std::size_t>(filled));
    return bytes;
}

std::string csv_sheet_name(const fs::path& path)
{
    const std::string stem = path.filename().stem().native();
    if (stem.empty() || !text::is_valid_utf8(stem)) {
        return "Imported";
    }
    return stem;
}

Expected<std::vector<SheetTable>, std::string> import_workbook(const fs::path& path, SpreadsheetFormat format,
                                                               const ImportLimits& limits)
{
    auto bytes = read_import_file(path, limits.max_file_bytes);
    if (!bytes) {
        return unexpected(std::move(bytes.error()));
    }
    switch (format) {
    case SpreadsheetFormat::Csv: {
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (!text::is_valid_utf8(text)) {
            return unexpected(std::string("stream did not contain valid UTF-8"));
        }
        auto fields = parse_csv_bounded(text, limits.csv);
        if (!fields) {
            return unexpected(std::move(fields.error()));
        }
        std::vector<SheetTable> tables;
        tables.push_back(csv_import_table(csv_sheet_name(path), *fields));
        return tables;
    }
    case SpreadsheetFormat::Xlsx:
        return import_xlsx_bytes(*bytes);
    case SpreadsheetFormat::Ods:
        return import_ods_bytes(*bytes);
    }
    return unexpected(std::string("unknown spreadsheet format"));
}

} // namespace zellix
