/*
 * Writes a SheetTable as comma-separated text, quoting a field that holds a comma, quote, CR or LF
 * and doubling the quotes inside it. stream_csv walks the stored rows in order, writing skipped
 * rows through EmptyRows and skipped cells as commas. All output passes through CsvStream, which
 * gathers small pieces in a 64 KiB buffer and hands them to the sink. Once the sink returns false,
 * no further pieces reach it. export_csv_text collects the pieces into a string, and
 * write_csv_file writes them to a file and returns the byte count or the system error text.
 */
#include "interchange/csv_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

namespace zellix {

namespace {

constexpr std::size_t buffer_bytes = 64 * 1024;
// Rows without stored cells are written from a block of about this size.
constexpr std::uint64_t empty_rows_block_bytes = 1024 * 1024;

bool needs_quotes(std::string_view field) noexcept
{
    return field.find_first_of(",\"\n\r") != std::string_view::npos;
}

// Readers skip a byte-order mark at the very start of a text, so a first
// field that starts with U+FEFF is quoted to keep it.
bool needs_quotes_first(std::string_view field) noexcept
{
    return needs_quotes(field) || field.starts_with("\xEF\xBB\xBF");
}

void append_quoted(std::string& out, std::string_view field, bool first_in_text = false)
{
    if (!(first_in_text ? needs_quotes_first(field) : needs_quotes(field))) {
        out.append(field);
        return;
    }
    out.push_back('"');
    // Each quote is copied and then doubled. For example, a"b becomes "a""b".
    for (;;) {
        const std::size_t quote = field.find('"');
        if (quote == std::string_view::npos) {
            out.append(field);
            break;
        }
        out.append(field.substr(0, quote + 1));
        out.push_back('"');
        field.remove_prefix(quote + 1);
    }
    out.push_back('"');
}

// Gathers small pieces into a buffer and hands large ones straight on.
class CsvStream {
public:
    explicit CsvStream(const CsvSink& sink) : sink_(sink) { buffer_.reserve(buffer_bytes); }

    bool ok() const noexcept { return ok_; }

    void put(std::string_view piece)
    {
        // Pieces of a quarter buffer (16 KiB) or more flush the buffer first, so the sink still
        // receives bytes in order.
        if (piece.size() >= buffer_bytes / 4) {
            flush();
            // Once ok_ is false it stays false, and the sink is not called again.
            ok_ = ok_ && sink_(piece);
            return;
        }
        if (buffer_.size() + piece.size() > buffer_bytes) {
            flush();
        }
        buffer_.append(piece);
    }

    void put_quoted(std::string_view field, bool first_in_text)
    {
        if (field.size() >= buffer_bytes / 8) {
            std::string quoted;
            append_quoted(quoted, field, first_in_text);
            put(quoted);
            return;
        }
        // Twice the field plus two is the longest its quoted form can be: every byte a doubled
        // quote, plus the two outer quotes. The append therefore stays within the buffer's size.
        if (buffer_.size() + 2 * field.size() + 2 > buffer_bytes) {
            flush();
        }
        append_quoted(buffer_, field, first_in_text);
    }

    // `count` commas.
    void put_commas(std::uint64_t count)
    {
        // Long runs go out in slices. For example, a count of 10000 is written as 4096, 4096 and
        // 1808 commas.
        static const std::string commas(4096, ',');
        while (count > 0 && ok_) {
            const std::size_t n = count < commas.size() ? static_cast<std::size_t>(count) : commas.size();
            put(std::string_view(commas).substr(0, n));
            count -= n;
        }
    }

    void flush()
    {
        if (!buffer_.empty()) {
            ok_ = ok_ && sink_(buffer_);
            buffer_.clear();
        }
    }

private:
    const CsvSink& sink_;
    std::string buffer_;
    bool ok_ = true;
};

} // namespace

std::string quote_csv_field(std::string_view field)
{
    std::string out;
    append_quoted(out, field);
    return out;
}

std::string export_csv_text(const std::vector<std::vector<std::string>>& rows)
{
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) {
                out.push_back(',');
            }
            append_quoted(out, row[i], out.empty());
        }
        out.push_back('\n');
    }
    return out;
}

namespace {

// Writes runs of rows without stored cells: each is one separator fewer than
// the row's fields, then a line feed. Rows of up to 1 MiB go out many at a
// time from one block of copies.
class EmptyRows {
public:
    // For a table of `rows` rows, none more copies than that.
    EmptyRows(std::uint64_t separators, std::uint64_t rows) : separators_(separators)
    {
        // A row of 1 MiB or more gets no block; put then writes it one row at a time with
        // put_commas.
        if (separators_ < empty_rows_block_bytes) {
            std::string row(static_cast<std::size_t>(separators_), ',');
            row.push_back('\n');
            const std::size_t copies = static_cast<std::size_t>(
                std::clamp<std::uint64_t>(empty_rows_block_bytes / row.size(), 1, std::max<std::uint64_t>(rows, 1)));
            row_bytes_ = row.size();
            block_.reserve(copies * row_bytes_);
            for (std::size_t i = 0; i < copies; ++i) {
                block_.append(row);
            }
        }
    }

    void put(CsvStream& out, std::uint64_t rows) const
    {
        if (block_.empty()) {
            for (; rows > 0 && out.ok(); --rows) {
                out.put_commas(separators_);
                out.put("\n");
            }
            return;
        }
        const std::uint64_t per_block = block_.size() / row_bytes_;
        while (rows > 0 && out.ok()) {
            const std::uint64_t now = std::min(rows, per_block);
            out.put(std::string_view(block_).substr(0, static_cast<std::size_t>(now * row_bytes_)));
            rows -= now;
        }
    }

private:
    std::uint64_t separators_;
    std::size_t row_bytes_ = 0;
    std::string block_;
};

} // namespace

bool stream_csv(const SheetTable& table, const CsvSink& sink)
{
    CsvStream out(sink);
    const std::uint64_t width = table.column_count();
    // The separators of a row: one fewer than its fields.
    const std::uint64_t separators = width > 0 ? width - 1 : 0;
    const EmptyRows empty_rows(separators, table.row_count());
    std::uint64_t next_row = 0;
    for (const TableRow& row : table.stored_rows()) {
        // The subtraction needs stored rows in ascending index order. Rows between the previous
        // stored row and this one are written empty.
        empty_rows.put(out, row.index() - next_row);
        next_row = std::uint64_t{row.index()} + 1;
        // Before the field of column c stand c separators.
        std::uint64_t written = 0;
        for (const TableEntry& entry : row.stored()) {
            // Entries must come in ascending column order. For example, col 3 after written 0 puts
            // 3 commas before the field.
            out.put_commas(entry.col - written);
            written = entry.col;
            if (entry.cell.text) {
                // Only the table's A1 field gets the byte-order-mark check.
                out.put_quoted(*entry.cell.text, entry.row == 0 && entry.col == 0);
            }
        }
        // The row is padded with commas up to the table's full width.
        out.put_commas(separators - written);
        out.put("\n");
        if (!out.ok()) {
            return false;
        }
    }
    // Rows after the last stored one, up to row_count, are written empty.
    empty_rows.put(out, table.row_count() - next_row);
    out.flush();
    return out.ok();
}

std::string export_csv_text(const SheetTable& table)
{
    std::string text;
    // This sink always accepts, so the result is not needed.
    stream_csv(table, [&](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}

Expected<std::uint64_t, std::string> write_csv_file(const SheetTable& table, const std::filesystem::path& path)
{
    // Without O_CREAT the file must already exist; O_TRUNC empties it first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return unexpected(std::system_category().message(errno));
    }
    std::uint64_t total = 0;
    int write_error = 0;
    const bool written = stream_csv(table, [&](std::string_view piece) {
        while (!piece.empty()) {
            // Short writes loop until the piece is done, and EINTR retries.
            const ssize_t n = ::write(fd, piece.data(), piece.size());
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                write_error = errno;
                return false;
            }
            piece.remove_prefix(static_cast<std::size_t>(n));
            total += static_cast<std::uint64_t>(n);
        }
        return true;
    });
    // A close error is reported only when the writes succeeded; otherwise the write error is
    // returned instead.
    if (::close(fd) != 0 && written) {
        return unexpected(std::system_category().message(errno));
    }
    if (!written) {
        return unexpected(std::system_category().message(write_error));
    }
    return total;
}

} // namespace zellix
