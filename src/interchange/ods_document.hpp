#pragma once

#include <string>
#include <string_view>

#include "cell_text/number_format.hpp"

// The fixed parts of an OpenDocument spreadsheet package and the markup of
// its tables, written as text.
namespace zellix {

// The "mimetype" entry: 46 bytes, no line feed.
inline constexpr std::string_view ods_mimetype = "application/vnd.oasis.opendocument.spreadsheet";

// The "META-INF/manifest.xml" entry, listing the package root and content.xml.
std::string_view ods_manifest();

// content.xml up to the first table: the XML declaration, the root start tag
// with its namespaces, the fixed automatic styles (a data style and a cell
// style for each currency, the percent and the date) and the body's start.
std::string_view ods_content_head();

// What closes content.xml after the last table.
inline constexpr std::string_view ods_content_tail = "</office:spreadsheet></office:body></office:document-content>";

// A table's start: its escaped name and one column element repeated `width`
// times (at least 1).
void append_ods_table_start(std::string& out, std::string_view name, std::uint64_t width);
inline constexpr std::string_view ods_table_end = "</table:table>";

// One cell that holds a value: its text as the sheet table carries it, its
// formula when it has one ("=" included, empty for none) and its format.
// A number under a date or time format is rounded to the millisecond; a
// time of day is written as a time value with the time style.
void append_ods_cell(std::string& out, std::string_view text, std::string_view formula, NumberFormat format);

// `count` empty cells (at least 1): "<table:table-cell/>" for one, one
// element with table:number-columns-repeated for more.
void append_ods_empty_cells(std::string& out, std::uint64_t count);

// `count` rows (at least 1) of `width` empty cells each, as one element.
void append_ods_empty_rows(std::string& out, std::uint64_t count, std::uint64_t width);

inline constexpr std::string_view ods_row_start = "<table:table-row>";
inline constexpr std::string_view ods_row_end = "</table:table-row>";

// A number's value attribute: the shortest decimal text that reads back as
// the same double, never with an exponent ("100000000000000000000", "0.1").
std::string ods_number_value(double x);

// A time of day's time value, to the millisecond, for a fraction of a day
// from 0 to 1: "PT12H30M00S", "PT00H00M01.500S".
std::string ods_time_value(double day_fraction);

} // namespace zellix
