/*
 * Rewrites an XLSX file so that chosen cells whose formula results are stored as strings are
 * marked as error results instead. mark_error_results opens the archive and copies every entry,
 * through copy_entries, into a sibling file ending in ".marked", which then replaces the original;
 * on failure the copy is removed and the original stays untouched. Worksheet entries that have
 * cells listed pass through an ErrorResultMarker, which edits the cell start tags chunk by chunk,
 * holding back a tag cut off at a chunk's end.
 */
#include "interchange/xlsx_error_results.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <system_error>
#include <utility>

#include "interchange/zip_writer.hpp"
#include "spreadsheet_reader/byte_source.hpp"
#include "spreadsheet_reader/zip_archive.hpp"

namespace zellix {

namespace sr = spreadsheet_reader;

namespace {

// The trailing space keeps tags that only begin with "<c", such as "<cols>", from matching.
constexpr std::string_view cell_start = "<c ";

// The value of the attribute `name` in a start tag, or nothing.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name)
{
    // The leading space and the opening quote keep a name like "r" from matching inside " ref=\"";
    // only double-quoted values are found.
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t begin = at + key.size();
    const std::size_t end = tag.find('"', begin);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return tag.substr(begin, end - begin);
}

// The worksheet (zero-based) an entry holds, for "xl/worksheets/sheet<n>.xml".
std::optional<std::size_t> worksheet_index(std::string_view name)
{
    constexpr std::string_view prefix = "xl/worksheets/sheet";
    constexpr std::string_view suffix = ".xml";
    // The size check rejects "xl/worksheets/sheet.xml", which has no digits.
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size()) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    std::size_t n = 0;
    for (const char c : digits) {
        // Stopping above a million keeps n far from overflow; "sheet3.xml" gives 2, and
        // "sheet0.xml" gives nothing below.
        if (c < '0' || c > '9' || n > 1'000'000) {
            return std::nullopt;
        }
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (n == 0) {
        return std::nullopt;
    }
    return n - 1;
}

std::optional<std::string> copy_entries(sr::detail::ZipArchive& archive, ZipWriter& zip, const ErrorResultCells& cells)
{
    for (std::uint64_t i = 0; i < archive.entry_count(); ++i) {
        const std::string name = archive.name_of(i);
        // Every entry is written deflated, whatever method it had.
        if (auto failure = zip.begin_entry(name, ZipMethod::deflated)) {
            return failure;
        }
        const auto sheet = worksheet_index(name);
        std::optional<ErrorResultMarker> marker;
        if (sheet && *sheet < cells.size() && !cells[*sheet].empty()) {
            marker.emplace(cells[*sheet]);
        }
        std::optional<std::string> write_failure;
        // A write failure is stored and returned as a ReadError to stop the read; it is checked
        // before the read status, so the writer's message is the one returned.
        const sr::Status read = archive.read(i, [&](std::span<const char> chunk) -> sr::Status {
            const std::string_view bytes(chunk.data(), chunk.size());
            write_failure = marker ? zip.write(marker->feed(bytes)) : zip.write(bytes);
            if (write_failure) {
                return sr::ReadError{*write_failure};
            }
            return {};
        });
        if (write_failure) {
            return write_failure;
        }
        if (!read) {
            return read.error().message;
        }
        if (marker) {
            // Writes the bytes held back for a possible split tag.
            if (auto failure = zip.write(marker->finish())) {
                return failure;
            }
        }
        if (auto failure = zip.end_entry()) {
            return failure;
        }
    }
    return zip.finish();
}

} // namespace

// An exact, case-sensitive match against seven texts.
bool is_xlsx_error_value(std::string_view text) noexcept
{
    static constexpr std::array<std::string_view, 7> errors{"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                                            "#NAME?", "#NUM!",   "#N/A"};
    for (const std::string_view error : errors) {
        if (text == error) {
            return true;
        }
    }
    return false;
}

std::string ErrorResultMarker::feed(std::string_view piece)
{
    held_.append(piece);
    std::string out;
    out.reserve(held_.size());
    std::size_t done = 0;
    while (true) {
        const std::size_t at = held_.find(cell_start, done);
        if (at == std::string::npos) {
            // Keep what could be the start of "<c " cut by the piece's end.
            std::size_t keep = 0;
            // Tries the longest proper prefix first: "<c", then "<".
            for (std::size_t n = std::min(cell_start.size() - 1, held_.size() - done); n > 0; --n) {
                if (std::string_view(held_).substr(held_.size() - n) == cell_start.substr(0, n)) {
                    keep = n;
                    break;
                }
            }
            out.append(held_, done, held_.size() - keep - done);
            done = held_.size() - keep;
            break;
        }
        const std::size_t close = held_.find('>', at);
        // A cell tag with no ">" yet stays held from "<c " on and is finished by the next piece.
        if (close == std::string::npos) {
            out.append(held_, done, at - done);
            done = at;
            break;
        }
        out.append(held_, done, at - done);
        std::string tag = held_.substr(at, close + 1 - at);
        const auto ref = attribute(tag, "r");
        if (ref && cells_.contains(std::string(*ref))) {
            // Only the first " t=\"str\"" in the tag is changed; 8 is its length.
            if (const std::size_t type = tag.find(" t=\"str\""); type != std::string::npos) {
                tag.replace(type, 8, " t=\"e\"");
            }
        }
        out += tag;
        done = close + 1;
    }
    held_.erase(0, done);
    return out;
}

std::string ErrorResultMarker::finish()
{
    // Returns what is still held unchanged, such as an unfinished tag at the end of the entry.
    return std::exchange(held_, std::string());
}

std::optional<std::string> mark_error_results(const std::filesystem::path& path, const ErrorResultCells& cells)
{
    sr::Limits limits;
    // Raising every limit to the maximum keeps the reader's size limits from rejecting the file.
    limits.max_file_bytes = UINT64_MAX;
    limits.max_entry_bytes = UINT64_MAX;
    limits.max_total_bytes = UINT64_MAX;
    auto source = sr::detail::ByteSource::open_file(path, limits.max_file_bytes);
    if (!source) {
        return source.error().message;
    }
    auto archive = sr::detail::ZipArchive::open(*source, limits, "XLSX");
    if (!archive) {
        return archive.error().message;
    }
    std::filesystem::path marked = path;
    marked += ".marked";
    ZipWriter zip;
    if (auto failure = zip.open(marked)) {
        return failure;
    }
    auto failure = copy_entries(*archive, zip, cells);
    if (failure) {
        // The writer is closed before the partial file is removed below.
        zip.close();
    }
    std::error_code error;
    if (!failure) {
        // The original is replaced only after copy_entries, including zip.finish, has succeeded.
        std::filesystem::rename(marked, path, error);
        if (error) {
            failure = "cannot replace the file: " + error.message();
        }
    }
    if (failure) {
        // A failure to remove is ignored; the first failure is what is returned.
        std::filesystem::remove(marked, error);
    }
    return failure;
}

} // namespace zellix
