/*
 * Builds the text of an OpenDocument spreadsheet package: the fixed manifest, the head of
 * content.xml with its fixed styles, and the markup of tables, rows and cells, each appended to a
 * caller's string. The head is built once, on first use, and kept in a function-local static. A
 * caller appends a table start, then rows of value cells and runs of empty cells or rows, then the
 * table end and the tail. A numeric cell is given a cell style chosen from its number format, and
 * each such style name is declared in the head. Numbers are written in fixed notation, and times
 * of day as durations.
 */
#include "interchange/ods_document.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/unicode_text.hpp"
#include "cell_text/value_display.hpp"
#include "formula/date_serial.hpp"
#include "formula/number_text.hpp"
#include "interchange/ods_formula.hpp"
#include "interchange/xml_text.hpp"

namespace zellix {

namespace {

// Lists only the package root, with the spreadsheet media type, and content.xml, the one other
// entry the package holds besides the mimetype.
constexpr std::string_view manifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>";

// Formula attributes use the "of" prefix, so the root declares it too.
constexpr std::string_view root_start =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
    "office:version=\"1.2\">";

// Two decimals with grouping, used by every currency but JPY; for example 1234.5 shows as
// "1,234.50".
constexpr std::string_view number_two_decimals =
    "<number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>";
constexpr std::string_view number_no_decimals =
    "<number:number number:decimal-places=\"0\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>";

// The symbol is inserted unescaped, so it must hold no markup characters; the callers pass only
// fixed currency signs.
std::string symbol(std::string_view s)
{
    return "<number:currency-symbol>" + std::string(s) + "</number:currency-symbol>";
}

std::string text_child(std::string_view s) { return "<number:text>" + std::string(s) + "</number:text>"; }

// Declares the data style "ce" + code; the matching cell style "co" + code, built in
// build_content_head, refers to it by that name.
std::string currency_style(std::string_view code, const std::string& children)
{
    return "<number:currency-style style:name=\"ce" + std::string(code) + "\">" + children
           + "</number:currency-style>";
}

// The suffixes of the fixed styles, in the order they are declared.
constexpr std::array<std::string_view, 13> style_suffixes{
    "USD", "EUR", "GBP", "JPY", "CNY", "CHF", "INR", "CAD", "AUD", "Pct", "Date", "Time", "Time12"};

// Declares the data styles first, then one table-cell style per suffix that points at its data
// style by name. Each suffix must therefore name a data style declared above.
std::string build_content_head()
{
    const std::string two(number_two_decimals);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += root_start;
    out += "<office:automatic-styles>";
    out += currency_style("USD", symbol("$") + two);
    // The euro sign follows the number after a space ("1,234.50 €"), and CHF below has no symbol
    // element, only the code written as text after the number.
    out += currency_style("EUR", two + text_child(" ") + symbol("€"));
    out += currency_style("GBP", symbol("£") + two);
    // Yen has no decimals, so 1234.5 shows as "1,235" under this style.
    out += currency_style("JPY", symbol("¥") + std::string(number_no_decimals));
    out += currency_style("CNY", symbol("¥") + two);
    out += currency_style("CHF", two + text_child(" CHF"));
    out += currency_style("INR", symbol("₹") + two);
    out += currency_style("CAD", symbol("$") + two);
    out += currency_style("AUD", symbol("$") + two);
    out += "<number:percentage-style style:name=\"cePct\"><number:number number:decimal-places=\"2\" "
           "number:min-integer-digits=\"1\"/>"
           + text_child("%") + "</number:percentage-style>";
    out += "<number:date-style style:name=\"ceDate\"><number:year number:style=\"long\"/>" + text_child("-")
           + "<number:month number:style=\"long\"/>" + text_child("-")
           + "<number:day number:style=\"long\"/></number:date-style>";
    out += "<number:time-style style:name=\"ceTime\"><number:hours number:style=\"long\"/>" + text_child(":")
           + "<number:minutes number:style=\"long\"/></number:time-style>";
    out += "<number:time-style style:name=\"ceTime12\"><number:hours/>" + text_child(":")
           + "<number:minutes number:style=\"long\"/>" + text_child(" ") + "<number:am-pm/></number:time-style>";
    for (const std::string_view suffix : style_suffixes) {
        out += "<style:style style:name=\"co" + std::string(suffix)
               + "\" style:family=\"table-cell\" style:data-style-name=\"ce" + std::string(suffix) + "\"/>";
    }
    out += "</office:automatic-styles>";
    out += "<office:body><office:spreadsheet>";
    return out;
}

// 24 bytes is enough for any 64-bit value, which has at most 20 digits.
void append_decimal(std::string& out, std::uint64_t n)
{
    std::array<char, 24> buf{};
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), n).ptr;
    out.append(buf.data(), end);
}

struct NumberCellKind {
    std::string_view style; // empty for none
    std::string_view value_type;
};

// Chooses the cell style and value type for a finite number. Dates and times keep the value type
// "float": the serial number is the value and the style alone shows it as a date or time. Formats
// with no fixed style get no style attribute.
NumberCellKind number_cell_kind(NumberFormat format)
{
    // Indexed by the currency parameter's numeric value, so this order has to follow that
    // enumeration, not the order of style_suffixes.
    static constexpr std::array<std::string_view, 9> currency_styles{
        "coUSD", "coEUR", "coGBP", "coJPY", "coCHF", "coCAD", "coAUD", "coCNY", "coINR"};
    switch (format.kind) {
    case NumberFormatKind::Currency:
        return {currency_styles[static_cast<std::size_t>(format.currency_parameter())], "currency"};
    case NumberFormatKind::Percent:
        return {"coPct", "percentage"};
    case NumberFormatKind::Date:
        return {"coDate", "float"};
    case NumberFormatKind::Time:
        return {format.time_parameter() == TimeFormat::H12 ? "coTime12" : "coTime", "float"};
    case NumberFormatKind::General:
    case NumberFormatKind::Number:
    case NumberFormatKind::Boolean:
    case NumberFormatKind::Text:
    case NumberFormatKind::None:
        break;
    }
    return {"", "float"};
}

// An empty formula writes no attribute. Otherwise the formula is converted to the "of:=" notation
// and escaped as attribute text.
void append_formula_attribute(std::string& out, std::string_view formula)
{
    if (formula.empty()) {
        return;
    }
    out += " table:formula=\"";
    append_xml_attribute(out, ods_formula(formula));
    out += '"';
}

void append_string_cell(std::string& out, std::string_view text, std::string_view formula)
{
    out += "<table:table-cell";
    append_formula_attribute(out, formula);
    out += " office:value-type=\"string\"><text:p>";
    append_xml_text(out, text);
    out += "</text:p></table:table-cell>";
}

} // namespace

std::string_view ods_manifest() { return manifest; }

// The static is initialised once, even when first reached from several threads at the same time,
// as the language guarantees for function-local statics.
std::string_view ods_content_head()
{
    static const std::string head = build_content_head();
    return head;
}

void append_ods_table_start(std::string& out, std::string_view name, std::uint64_t width)
{
    out += "<table:table table:name=\"";
    append_xml_attribute(out, name);
    out += "\"><table:table-column table:number-columns-repeated=\"";
    // A table needs at least one column element, so a width of 0 is written as 1.
    append_decimal(out, width == 0 ? 1 : width);
    out += "\"/>";
}

std::string ods_number_value(double x)
{
    // The longest fixed form of a finite double (the smallest subnormal)
    // has 327 characters.
    std::array<char, 400> buf{};
    // Fixed format with no precision gives the shortest text that reads back as the same double,
    // without an exponent. For example, 1e20 gives "100000000000000000000".
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed);
    return std::string(buf.data(), result.ptr);
}

std::string ods_time_value(double day_fraction)
{
    // Expects a fraction from 0 to 1. For example, 0.5208333 rounds to 45,000,000 ms, which
    // becomes 12 h, 30 min and 0 s, giving "PT12H30M00S". A fraction of 1 gives "PT24H00M00S".
    const auto milliseconds = static_cast<std::int64_t>(std::llround(day_fraction * 86'400'000.0));
    std::string out = "PT";
    const auto two_digits = [&out](std::int64_t n) {
        out += static_cast<char>('0' + n / 10);
        out += static_cast<char>('0' + n % 10);
    };
    two_digits(milliseconds / 3'600'000);
    out += 'H';
    two_digits(milliseconds / 60'000 % 60);
    out += 'M';
    two_digits(milliseconds / 1000 % 60);
    // Fractional seconds are written only when nonzero, as three digits. For example, a remainder
    // of 500 ms gives ".500", so 1.5 s reads "01.500S".
    if (const std::int64_t rest = milliseconds % 1000; rest != 0) {
        out += '.';
        out += static_cast<char>('0' + rest / 100);
        two_digits(rest % 100);
    }
    out += 'S';
    return out;
}

void append_ods_cell(std::string& out, std::string_view text, std::string_view formula, NumberFormat format)
{
    std::optional<double> number = number_from_text(text);
    // A text that is no number, and a number the value attribute cannot
    // carry (an infinity or NaN), are written as their text.
    if (!number || !std::isfinite(*number)) {
        // The boolean form is used only when the text is not a number. Any text other than "true",
        // compared without case, is written as false.
        if (format.kind == NumberFormatKind::Boolean && !number) {
            const bool value = text::ascii_iequals(text, "true");
            out += "<table:table-cell";
            append_formula_attribute(out, formula);
            out += value ? " office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>TRUE"
                         : " office:value-type=\"boolean\" office:boolean-value=\"false\"><text:p>FALSE";
            out += "</text:p></table:table-cell>";
            return;
        }
        append_string_cell(out, text, formula);
        return;
    }
    // Under a Text format, numeric text stays a string cell and is not turned into a number.
    if (format.kind == NumberFormatKind::Text) {
        append_string_cell(out, text, formula);
        return;
    }
    if (format.is_date_or_time()) {
        // Rounding first means the value attribute, the time value and the displayed text all
        // describe the same millisecond.
        number = round_serial_to_millisecond(*number);
    }
    const NumberCellKind kind = number_cell_kind(format);
    out += "<table:table-cell";
    if (!kind.style.empty()) {
        out += " table:style-name=\"";
        out += kind.style;
        out += '"';
    }
    append_formula_attribute(out, formula);
    // Only a value from 0 to 1 can be a duration of one day or less. For example, 1.5 is written
    // as the float 1.5 under the time style.
    if (format.kind == NumberFormatKind::Time && *number >= 0 && *number <= 1) {
        // A time of day is a time value, which peers read as a time.
        out += " office:value-type=\"time\" office:time-value=\"";
        out += ods_time_value(*number);
    } else {
        out += " office:value-type=\"";
        out += kind.value_type;
        out += "\" office:value=\"";
        out += ods_number_value(*number);
    }
    out += "\"><text:p>";
    // The shown text is formatted again from the number, not copied from the given text, so it
    // matches the style and the rounded value.
    append_xml_text(out, format_value(CellValue::number(*number), format));
    out += "</text:p></table:table-cell>";
}

void append_ods_empty_cells(std::string& out, std::uint64_t count)
{
    // A count of 0 also writes one cell; callers pass at least 1.
    if (count <= 1) {
        out += "<table:table-cell/>";
        return;
    }
    out += "<table:table-cell table:number-columns-repeated=\"";
    append_decimal(out, count);
    out += "\"/>";
}

void append_ods_empty_rows(std::string& out, std::uint64_t count, std::uint64_t width)
{
    if (count <= 1) {
        out += ods_row_start;
    } else {
        out += "<table:table-row table:number-rows-repeated=\"";
        append_decimal(out, count);
        out += "\">";
    }
    append_ods_empty_cells(out, width);
    out += ods_row_end;
}

} // namespace zellix
