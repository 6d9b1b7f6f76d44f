#pragma once
// Writing comma-separated text: fields joined by commas, a line feed after
// every row, the last one included, and no byte-order mark.

#include "base/expected.hpp"
#include "interchange/sheet_table.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zellix {

// A field as written: between double quotes, with each double quote
// doubled, when it holds a comma, a double quote, a line feed or a carriage
// return; otherwise unchanged (blanks at either end do not quote).
std::string quote_csv_field(std::string_view field);

// The text of rows of field texts: each row's quoted fields joined by ",",
// then a line feed. No rows give the empty text. The first field of the text
// is also quoted when it starts with U+FEFF, which a reader would otherwise
// skip as a byte-order mark.
std::string export_csv_text(const std::vector<std::vector<std::string>>& rows);

// A table's text: every row of the rectangle, an empty cell as the empty
// field and any other cell as its text. So numbers come in their general
// text, formulas as their values and booleans as "TRUE" and "FALSE".
std::string export_csv_text(const SheetTable& table);

// Receives the text in pieces, in order; returns false to stop the writing.
using CsvSink = std::function<bool(std::string_view)>;

// The same text handed to `sink` piece by piece as the rows are walked: the
// rectangle is never built and the pieces stay small (about 1 MiB at most,
// unless one field or one row of empty cells is longer), so memory does not
// grow with the table's area. Runs of empty rows go out many rows a piece.
// False when the sink stopped it.
bool stream_csv(const SheetTable& table, const CsvSink& sink);

// Replaces the contents of an existing file with the table's text, streamed
// (stream_csv); the file is not created. The number of bytes written, or the
// system error's text.
Expected<std::uint64_t, std::string> write_csv_file(const SheetTable& table, const std::filesystem::path& path);

} // namespace zellix
